#pragma once

// Decides which PIDs a carousel needs: its own PID and every PID a tap points to, through the
// tap's association tag and the stream_identifier descriptors (component_tag) of the program's PMT.
// Each PID is opened once; a tap that leads nowhere is reported as "Carousel.TapError" each time a
// message that carries it is processed. A PID the carousel is refused (a limit of the carousels or
// of the section filters) is reported once per PID and reason, as "Carousel.FilterRefused", and the
// first refusal is kept for the carousel's row; a later request tries again.
//
// While the program does not list the carousel (leaveAll to rejoinAll), the carousel holds no PID,
// so that another program's carousel may have its place.
//
// Threads: the PMT, setPid, requestAssociationTag, leaveAll and rejoinAll come from the thread
// that delivers the PMT; taps are requested on the carousel's worker. A PID asked for from both at
// once is opened once.

#include <array>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/handlers/carousel/CarouselDispatch.h"
#include "engine/handlers/carousel/TapRequester.h"

namespace orv {

class CarouselOutputSink;
class CarouselSectionWorker;
class PmtTable;

// component_tag -> elementary_PID of the program's stream_identifier descriptors.
class AssociationTagMap {
public:
    // Adds the pairs of every stream_identifier descriptor of the PMT, replacing an older pair of
    // the same tag; pairs whose tag the PMT no longer lists remain. 0.
    int onPmt(PmtTable* pmt);
    // The PID of the tag; 0 when the map does not hold it.
    uint16_t lookup(uint16_t tag) const;
    size_t size() const;

private:
    mutable std::mutex mutex_;
    std::unordered_map<uint16_t, uint16_t> pids_;
};

class CarouselPidRequester final : public TapRequester {
public:
    static constexpr uint16_t kNullPid = 0x1FFF;

    CarouselPidRequester(AssociationTagMap* tags, CarouselSectionWorker* worker, CarouselOutputSink* sink)
        : tags_(tags), worker_(worker), sink_(sink)
    {
    }

    // 0 when the PID is open (now or before); -1 for PID 0x1FFF and above, without a worker, or
    // when its filter cannot be opened (a later request tries again).
    int requestPid(uint16_t pid);
    // 0 when the tap's association tag resolves to a PID that is open; otherwise one
    // "Carousel.TapError" and -1.
    int requestTap(const DsmccTap& tap) override;

    // Leaves every open PID (after the sections delivered so far were handed on) and remembers it.
    void leaveAll();
    // Requests every PID remembered by leaveAll again, in PID order.
    void rejoinAll();
    // Why the carousel was first refused a PID ("more than 16 carousels on PID 0x0101"); "" when
    // it never was.
    std::string refusal() const;

private:
    // Under mutex_.
    void noteRefusal(uint16_t pid, FilterRefusal why);

    AssociationTagMap* tags_;
    CarouselSectionWorker* worker_;
    CarouselOutputSink* sink_;
    mutable std::mutex mutex_;
    std::array<bool, kNullPid> requested_{};
    std::vector<uint16_t> left_;          // PIDs left by leaveAll
    std::set<uint32_t> refusalsReported_;  // PID << 8 | reason
    std::string refusal_;
};

}  // namespace orv
