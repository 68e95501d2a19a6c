/*
 * Keeps a table of PCR trackers indexed by PID and turns what they measured into summaries, totals
 * and histograms. A packet that passes the checks goes to its PID's tracker, and the trackers
 * share one dump writer for their rows. activePids_ names the filled slots of the table, so the
 * walks over all PIDs visit only those, in ascending order. collect copies the figures of that
 * moment, and later packets do not change summaries already held. Nothing here locks the trackers
 * or summaries, so the callers must keep packets and reads apart.
 */
#include "engine/model/timing/PcrAnalyser.h"

#include <algorithm>
#include <array>
#include <new>
#include <vector>

#include "engine/core/demux/TsPacketView.h"
#include "engine/model/timing/PcrDumpWriter.h"
#include "engine/model/timing/PcrTracker.h"

namespace orv {

namespace {

class PcrAnalyserImpl final : public PcrAnalyser {
public:
    explicit PcrAnalyserImpl(OutputFolders* folders) : dumps_(folders)
    {
        // Room for every PID and every summary at once: neither vector grows later, so a pointer
        // from getRecord stays valid while collect appends, until reset.
        activePids_.reserve(8192);
        summaries_.reserve(kMaxSummaries);
    }

    int reset() override
    {
        // Frees the trackers themselves. activePids_ has to be cleared along with them, because
        // the walks follow trackers_[pid] without a null check. The dump writer is left as it is.
        for (auto& tracker : trackers_)
            tracker.reset();
        activePids_.clear();
        summaries_.clear();
        return 0;
    }

    int beginDump(const char* name) override
    {
        dumps_.begin(name);
        return 0;
    }

    int endDump() override
    {
        dumps_.closeAll();
        return 0;
    }

    int onPacket(uint64_t bytePosition, uint16_t pid, const uint8_t* packet, uint32_t length) override
    {
        // The order matters: the null and length tests come before the calls that read the packet.
        // The tracker reads up to packet[11], hence at least 12 bytes, and the PID bound protects
        // the table index.
        if (packet == nullptr || length < 12 || pid >= 8192 || packetTransportError(packet) ||
            !packetCarriesPcr(packet))
            return -1;
        PcrTracker* tracker = trackers_[pid].get();
        if (tracker == nullptr) {
            tracker = makeTracker(pid);
            if (tracker == nullptr)
                return -1;
        }
        tracker->onPcr(bytePosition, packet);
        return 0;
    }

    bool hasPcrs(uint16_t pid) override
    {
        const PcrTracker* tracker = find(pid);
        return tracker != nullptr && tracker->getPcrCount() >= kMinPcrs;
    }

    std::unique_ptr<PcrHistogram> getIntervalHistogram(uint16_t pid) override
    {
        const PcrTracker* tracker = find(pid);
        // After a single PCR there is a tracker but no interval yet: the histogram is then not
        // null, and its bins are all 0.
        return tracker != nullptr ? tracker->statistics().makeHistogram() : nullptr;
    }

    // Summaries add up over calls: a second collect without a reset appends the same PIDs again.
    int collect() override
    {
        int appended = 0;
        for (uint16_t pid : activePids_) {
            if (summaries_.size() >= size_t(kMaxSummaries))
                break;
            const PcrTracker& tracker = *trackers_[pid];
            if (tracker.getPcrCount() < kMinPcrs)
                continue;
            summaries_.push_back(summaryOf(tracker));
            ++appended;
        }
        return appended;
    }

    std::optional<PcrSummary> summarize(uint16_t pid) override
    {
        const PcrTracker* tracker = find(pid);
        if (tracker == nullptr || tracker->getPcrCount() == 0)
            return std::nullopt;
        return summaryOf(*tracker);
    }

    uint32_t getTotalRepetitionErrors() override
    {
        uint32_t total = 0;
        for (uint16_t pid : activePids_)
            total += trackers_[pid]->getRepetitionErrors();
        return total;
    }

    uint32_t getRepetitionErrors(uint16_t pid) override
    {
        const PcrTracker* tracker = find(pid);
        return tracker != nullptr ? tracker->getRepetitionErrors() : 0;
    }

    const PcrSummary* getRecord(int index) override
    {
        return index >= 0 && size_t(index) < summaries_.size() ? &summaries_[size_t(index)] : nullptr;
    }

    uint32_t getTotalIntervalErrors() override
    {
        uint32_t total = 0;
        for (uint16_t pid : activePids_)
            total += trackers_[pid]->getIntervalErrors();
        return total;
    }

    uint32_t getIntervalErrors(uint16_t pid) override
    {
        const PcrTracker* tracker = find(pid);
        return tracker != nullptr ? tracker->getIntervalErrors() : 0;
    }

private:
    static PcrSummary summaryOf(const PcrTracker& tracker)
    {
        const PcrStatistics& statistics = tracker.statistics();
        PcrSummary summary;
        summary.pid = tracker.getPid();
        summary.pcrCount = tracker.getPcrCount();
        summary.averageBytes = tracker.getAverageBytes();
        summary.modalIntervalMs = statistics.getMode();
        // Needs the mode set just above: with a mode of 30 ms it counts the intervals of 29 to 31
        // ms.
        summary.percentNearMode = statistics.percentNear(summary.modalIntervalMs, 1);
        summary.minIntervalMs = statistics.getMin();
        summary.maxIntervalMs = statistics.getMax();
        summary.deviationMs = statistics.getStandardDeviation();
        summary.percentWithinDeviation = statistics.percentWithinDeviation();
        summary.intervalErrors = tracker.getIntervalErrors();
        summary.repetitionErrors = tracker.getRepetitionErrors();
        summary.soundSteps = tracker.getSoundSteps();
        return summary;
    }

    const PcrTracker* find(uint16_t pid) const { return pid < 8192 ? trackers_[pid].get() : nullptr; }

    // Trackers are made on a PID's first PCR: a stream uses a handful of the 8192 PIDs.
    PcrTracker* makeTracker(uint16_t pid)
    {
        // When memory runs out the slot stays null and the PID is not listed, so activePids_ never
        // names an empty slot, and the PID's next PCR tries again.
        trackers_[pid].reset(new (std::nothrow) PcrTracker(pid, &dumps_));
        if (trackers_[pid])
            activePids_.insert(std::lower_bound(activePids_.begin(), activePids_.end(), pid), pid);
        return trackers_[pid].get();
    }

    // Declared before trackers_ and so destroyed after them: each tracker holds a pointer to it.
    PcrDumpWriter dumps_;
    std::array<std::unique_ptr<PcrTracker>, 8192> trackers_{};
    std::vector<uint16_t> activePids_;  // PIDs with a tracker, ascending
    std::vector<PcrSummary> summaries_;
};

} // namespace

// Null when there is no memory for the object. The folders are used whenever a dump file is made,
// so they must outlive the dumps.
std::unique_ptr<PcrAnalyser> newPcrAnalyser(OutputFolders* folders)
{
    return std::unique_ptr<PcrAnalyser>(new (std::nothrow) PcrAnalyserImpl(folders));
}

} // namespace orv
