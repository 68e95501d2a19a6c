#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <span>
#include <vector>

#include "engine/core/demux/ContinuityChecker.h"
#include "engine/core/demux/DemuxPorts.h"
#include "engine/core/demux/PidHandler.h"
#include "engine/core/sicache/ProgramListing.h"

namespace orv {

class PacketRouter;

// What came of one program's PMT on one PID before the input's first whole PAT, handed to the SI
// cache once that PAT lists the program there.
struct EarlyPmt {
    uint16_t programNumber = 0;
    uint16_t pid = 0;
    // The whole current sections of its last version whose CRC checked, in section_number order
    // (empty: none kept).
    std::vector<std::vector<uint8_t>> sections;
    bool read = false;     // a whole current section of it with a sound CRC came
    bool notKept = false;  // the bound turned a section of it away (or what came was not noted)
    bool damaged = false;  // a section of it whose CRC failed came
};

// The PMT sections a receiver tuned a moment earlier would already hold: the one home of what came
// of the PMTs before the input's first whole PAT. Until that PAT lists the PMT PIDs the router does
// not read them, so what they carry before it never reaches the SI cache, and a PMT that does not
// come again before the capture ends would be lost. While armed, this handler is the packet
// router's fallback (it sees the packets of the PIDs that have no handler of their own): it
// rebuilds every section that begins as a PMT, one at a time per PID, and keeps, per (PID,
// program), the whole current sections of the last version whose CRC checks; of every (PID,
// program) it notes what came (a sound section, one the bound turned away, a damaged one). Every
// PMT section it completes is timed like the sections the router reads (the repetition monitor
// counts it as it came, and the first whole PAT says whether its program is due): a PMT sent before
// the first PAT and again after it is a repetition like any other, and in an input whose PAT never
// comes whole the PMTs are timed to its end.
//
// The first whole PAT judges what came (judge): what came of each program it lists, on the PID it
// names, waits for the SI cache (takeDue); the rest is forgotten. It then hands over: it finishes
// the sections under way (those of a listed program wait for the cache too), then leaves the
// router, which reads the PMT PIDs from their next section on.
//
// Bounded: the sections kept weigh at most keptBytes (the PMT store's bound: each section its bytes
// and PmtStore::kSectionShare more), past which a section is read and not kept; at most
// kMaxPairs (PID, program) pairs are noted, past which a listed program of which nothing was
// noted counts as read and not kept (its PMT may have been among those), never as not sent. One
// section under way per PID, each of at most kMaxSectionLength bytes; handed over, it finishes
// what it rebuilds within kFinishPackets packets. A packet of a PID without a section under way
// and without a unit start costs a look at two header bytes.
//
// onPacket runs on the demux read thread under the router lock; arm, disarm, judge and takeDue
// come from the SI cache. What is kept and noted has a mutex of its own; what is being rebuilt is
// the read thread's alone (arm resets it only once the router no longer calls the handler).
class EarlyPmtSections final : public PidHandler {
public:
    // A PMT section holds at most 1021 bytes after its section_length field.
    static constexpr size_t kMaxSectionLength = 1024;
    static constexpr uint32_t kFinishPackets = 1u << 16;
    static constexpr size_t kMaxPairs = size_t(1) << 17;

    // router may be null: nothing is ever watched. monitor (may be null) times the sections.
    explicit EarlyPmtSections(PacketRouter* router, TableRepetitionMonitorPort* monitor = nullptr);
    ~EarlyPmtSections() override;
    EarlyPmtSections(const EarlyPmtSections&) = delete;
    EarlyPmtSections& operator=(const EarlyPmtSections&) = delete;

    // The bytes the kept sections weigh at most, from the next section on.
    void setKeptBytes(uint64_t bytes);
    // The (PID, program) pairs noted at most (kMaxPairs; a test reaches a smaller bound sooner),
    // from the next section on.
    void setPairBound(size_t pairs);

    // Forgets everything and watches from the next packet routed (a new input).
    void arm();
    // Stops watching; what is kept stays until judged or armed again.
    void disarm();
    // The first whole PAT of the input lists these programs (once armed; later calls change
    // nothing): what came of each on the PID it names waits for takeDue; the rest is forgotten. It
    // stops watching for new sections (the router reads the PMT PIDs from their next section on),
    // but finishes and times the sections under way, so that a PMT section begun before the PAT and
    // ending after it is timed like every other (and waits for takeDue, of a listed program); then
    // the router takes it off.
    void judge(std::span<const ListedProgram> listed);
    // Whether what came of a listed program waits for takeDue (cheap).
    bool anyDue() const { return due_.load(std::memory_order_acquire); }
    // What waits, by program_number (each once; what a section finished later adds comes again).
    std::vector<EarlyPmt> takeDue();
    // (PID, program) pairs of which something is noted, before judge (tests).
    size_t notedCount() const;

    // Handed over, 1 once nothing it rebuilds is left (or kFinishPackets packets went by): the
    // router then takes it off. Else 0.
    int onPacket(uint64_t bytePosition, uint16_t pid, const uint8_t* packet, uint32_t length) override;

private:
    // A PMT section being rebuilt on one PID.
    struct Assembly {
        uint16_t pid = 0;
        ContinuityChecker continuity;  // of the packets since the section began
        size_t expected = 0;  // whole length, once the first three bytes are in
        std::vector<uint8_t> bytes;
    };
    // What came of one (PID, program).
    struct Noted {
        uint8_t version = 0xFF;                             // of the sections kept
        std::map<uint8_t, std::vector<uint8_t>> sections;   // by section_number
        bool read = false;
        bool notKept = false;
        bool damaged = false;
    };
    enum class Stage : uint8_t { Watching, Judged };

    static uint32_t keyOf(uint16_t pid, uint16_t programNumber) { return uint32_t(pid) << 16 | programNumber; }

    Assembly* find(uint16_t pid);
    void drop(uint16_t pid);
    // Starts a section at data with what this packet holds of it.
    void start(uint16_t pid, const TsPacketView& view, const uint8_t* data, size_t n);
    // Adds bytes to the section being rebuilt; it is noted and ended when complete, dropped when
    // its length is impossible.
    void append(Assembly& assembly, const uint8_t* data, size_t n);
    // Notes a whole section (crcOk: its CRC checked): kept while watching and within the bound;
    // once judged, it waits for takeDue when its program is listed on its PID.
    void note(uint16_t pid, std::vector<uint8_t> section, uint8_t crcOk);
    // Under mutex_: keeps a sound current section (section_number `number`) in what is noted of
    // its pair, within the bound.
    void keep(Noted& noted, uint8_t number, std::vector<uint8_t> section);
    void forget(Noted& noted);
    // Under mutex_: what is noted of the pair handed to the due list.
    void makeDue(uint32_t key, Noted& noted);

    PacketRouter* router_;
    TableRepetitionMonitorPort* monitor_;
    // Handed over: set while the read thread waits for the SI cache, read by it under the router's
    // mutex.
    std::atomic<bool> finishing_{false};
    uint32_t finishPackets_ = 0;
    uint64_t position_ = 0;  // of the packet being read
    // The sections under way, and where each PID's is among them (kNone: none).
    static constexpr uint16_t kNone = 0xFFFF;
    std::vector<Assembly> assembling_;
    std::array<uint16_t, 8192> slotOf_{};

    mutable std::mutex mutex_;
    Stage stage_ = Stage::Watching;
    uint64_t keptBytes_;
    uint64_t kept_ = 0;  // what the kept sections weigh
    std::map<uint32_t, Noted> noted_;  // by (PID, program)
    size_t pairBound_ = kMaxPairs;
    bool notedFull_ = false;  // a pair came past the bound
    // Judged: the pairs the PAT lists, sorted, and what waits for takeDue.
    std::vector<uint32_t> listed_;
    std::vector<EarlyPmt> dueList_;
    std::atomic<bool> due_{false};
};

}  // namespace orv
