#include "engine/model/timing/TableRepetitionMonitor.h"

#include <array>
#include <atomic>
#include <deque>
#include <limits>
#include <new>
#include <optional>
#include <vector>

#include "engine/core/common/StreamClock.h"
#include "engine/core/demux/PidStatistics.h"

namespace orv {

namespace {

using Counter = uint32_t RepetitionCounters::*;

// The repetition limits of the DVB measurement guidelines, by table_id.
struct LimitRow {
    uint8_t first;
    uint8_t last;
    uint32_t limitMs;
    Counter counter;
};
constexpr LimitRow kLimits[] = {
    {0x00, 0x02, 500, &RepetitionCounters::over500ms},      // PAT, CAT, PMT
    {0x74, 0x74, 500, &RepetitionCounters::over500ms},      // application information
    {0x42, 0x42, 2000, &RepetitionCounters::over2s},        // SDT actual
    {0x4E, 0x4E, 2000, &RepetitionCounters::over2s},        // EIT present/following actual
    {0x40, 0x41, 10000, &RepetitionCounters::over10s},      // NIT actual, NIT other
    {0x46, 0x46, 10000, &RepetitionCounters::over10s},      // SDT other
    {0x4A, 0x4A, 10000, &RepetitionCounters::over10s},      // BAT
    {0x4F, 0x4F, 20000, &RepetitionCounters::over20s},      // EIT present/following other
    {0x70, 0x70, 30000, &RepetitionCounters::over30s},      // TDT
    {0x73, 0x73, 30000, &RepetitionCounters::over30s},      // TOT
    {0x50, 0x5F, 30000, &RepetitionCounters::over30s},      // EIT schedule actual
    {0x60, 0x6F, 300000, &RepetitionCounters::over300s},    // EIT schedule other
};

const LimitRow* limitOf(uint8_t tableId)
{
    for (const LimitRow& row : kLimits)
        if (tableId >= row.first && tableId <= row.last)
            return &row;
    return nullptr;
}

uint32_t toU32(uint64_t value)
{
    return value > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                        : static_cast<uint32_t>(value);
}

uint32_t ticksToMs(uint64_t ticks)
{
    return toU32(ticks / StreamClock::kTicksPerMs);
}

// Holds one interval against the table's limit: an interval strictly longer counts once in the
// total and once in its class.
void checkRepetition(RepetitionCounters& counters, uint8_t tableId, uint64_t intervalTicks)
{
    const LimitRow* row = limitOf(tableId);
    if (row == nullptr || intervalTicks <= uint64_t(row->limitMs) * StreamClock::kTicksPerMs)
        return;
    ++counters.total;
    ++(counters.*(row->counter));
}

// What a section is to its item's timing, decided when it arrives.
enum class SectionRole : uint8_t {
    Reference,  // the first of the item: intervals start from it
    Repeat,     // a repeat of the reference section: an interval
    Other,      // another section of the item: only its gap to the one before counts
};

// The statistics of one (PID, table_id) pair. Times in 27 MHz ticks of the stream clock.
struct Item {
    uint16_t pid = 0;
    uint8_t tableId = 0;
    bool referenceSet = false;
    uint16_t referenceExtension = 0;
    uint8_t referenceSectionNumber = 0;
    uint32_t sections = 0;
    uint32_t crcErrors = 0;
    // Filled as the clock times the item's sections, in the order they came.
    bool timed = false;
    bool referenceTimed = false;
    int64_t referenceTicks = 0;
    int64_t lastTicks = 0;
    uint64_t maxInterval = 0;
    uint64_t intervalTotal = 0;
    uint32_t intervalCount = 0;
    uint64_t minGap = std::numeric_limits<uint64_t>::max();
    RepetitionCounters counters;

    // Counts the section and says what it is to the timing (a long-form section too short to hold
    // its key is no reference nor a repeat).
    SectionRole onSection(const uint8_t* section, uint32_t length, uint8_t crcOk)
    {
        if (crcOk == 0)
            ++crcErrors;
        if (sections < std::numeric_limits<uint32_t>::max())
            ++sections;
        // Long form: the reference is the first (table_id_extension, section_number) seen. Short
        // form (TDT, TOT): every section after the first is a repeat.
        const bool longForm = length >= 2 && (section[1] & 0x80) != 0;
        uint16_t extension = 0;
        uint8_t sectionNumber = 0;
        if (longForm) {
            if (length < 8)
                return SectionRole::Other;
            extension = uint16_t((section[3] << 8) | section[4]);
            sectionNumber = section[6];
        }
        if (!referenceSet) {
            referenceSet = true;
            referenceExtension = extension;
            referenceSectionNumber = sectionNumber;
            return SectionRole::Reference;
        }
        if (longForm && (extension != referenceExtension || sectionNumber != referenceSectionNumber))
            return SectionRole::Other;
        return SectionRole::Repeat;
    }

    // The stream time of a section the item counted, in the order the sections came.
    void onTime(SectionRole role, int64_t ticks)
    {
        if (timed) {
            const uint64_t gap = ticks > lastTicks ? uint64_t(ticks - lastTicks) : 0;
            if (gap < minGap)
                minGap = gap;
        }
        timed = true;
        lastTicks = ticks;
        if (role == SectionRole::Other)
            return;
        if (role == SectionRole::Repeat && referenceTimed) {
            const uint64_t interval = ticks > referenceTicks ? uint64_t(ticks - referenceTicks) : 0;
            intervalTotal += interval;
            if (intervalCount < std::numeric_limits<uint32_t>::max())
                ++intervalCount;
            if (interval > maxInterval)
                maxInterval = interval;
            checkRepetition(counters, tableId, interval);
        }
        // A repeat whose reference went untimed starts the intervals afresh.
        referenceTicks = ticks;
        referenceTimed = true;
    }
};

// A counted section waiting for the clock to time it.
struct WaitingSection {
    uint64_t position;
    uint32_t item;
    SectionRole role;
};

class TableRepetitionMonitorImpl final : public TableRepetitionMonitor {
public:
    TableRepetitionMonitorImpl(PidStatistics* pidStatistics, const StreamClock* clock)
        : pidStatistics_(pidStatistics), clock_(clock)
    {
        items_.reserve(512);
        records_.reserve(kMaxSnapshotRecords);
        reset();
    }

    void reset() override
    {
        packetSize_ = 188;
        syncLoss_ = 0;
        bytesWithoutSync_ = 0;
        streamFound_ = false;
        crcErrors_ = 0;
        ptsErrors_.store(0, std::memory_order_relaxed);
        pointerFieldErrors_ = 0;
        eitPfErrors_.store(0, std::memory_order_relaxed);
        inputSize_.store(0, std::memory_order_relaxed);
        pcrPidNamedAt_.fill(kNever);
        partial_.fill(0);
        partialTotal_ = 0;
        maxSections_.fill(0);
        items_.clear();
        pidSlot_.fill(-1);
        tableIndex_.clear();
        waiting_.clear();
        records_.clear();
    }

    void setStreamClock(const StreamClock* clock) override { clock_ = clock; }

    int onSection(uint16_t pid, uint64_t position, uint32_t /*packetCount*/, const uint8_t* section,
                  uint32_t length, uint8_t crcOk) override
    {
        if (section == nullptr || length == 0 || pid >= 8192)
            return -1;
        Item* item = findOrMake(pid, section[0]);
        if (item == nullptr)
            return -1;
        if (crcOk == 0)
            ++crcErrors_;
        wait(position, item->onSection(section, length, crcOk), item);
        if (section[0] == kPmtTableId && crcOk != 0)
            notePcrPid(position, section, length);
        return 0;
    }

    std::optional<uint64_t> getPcrPidNamedAt(uint16_t pid) override
    {
        if (pid >= 8192 || pcrPidNamedAt_[pid] == kNever)
            return std::nullopt;
        return pcrPidNamedAt_[pid];
    }

    int takeSnapshot() override
    {
        timeAll();
        int visited = 0;
        for (const Item& item : items_) {
            ++visited;
            if (item.sections == 0 || records_.size() >= size_t(kMaxSnapshotRecords))
                continue;
            RepetitionSnapshotRecord record;
            record.pid = item.pid;
            record.tableId = item.tableId;
            record.referenceExtension = item.referenceExtension;
            record.sections = item.sections;
            record.crcErrors = item.crcErrors;
            record.timed = item.timed;
            record.intervals = item.intervalCount;
            record.averageMs = item.intervalCount != 0 ? ticksToMs(item.intervalTotal / item.intervalCount) : 0;
            record.maxMs = ticksToMs(item.maxInterval);
            // Fewer than two sections timed: no gap, shown as the largest 32-bit value.
            record.minMs = item.minGap == std::numeric_limits<uint64_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                                                : ticksToMs(item.minGap);
            record.counters = item.counters;
            records_.push_back(record);
        }
        return visited;
    }

    const RepetitionSnapshotRecord* getSnapshotRecord(int index) override
    {
        return index >= 0 && size_t(index) < records_.size() ? &records_[size_t(index)] : nullptr;
    }

    void setInputFileSize(uint64_t bytes) override { inputSize_.store(bytes, std::memory_order_relaxed); }
    void setPacketSize(uint8_t stride) override { packetSize_ = stride; }
    void countSyncLoss() override { ++syncLoss_; }
    void countBytesWithoutSync(uint64_t bytes) override { bytesWithoutSync_ += bytes; }
    void markTransportStreamFound() override { streamFound_ = true; }

    void countPidSection(uint16_t pid) override
    {
        ++partialTotal_;
        if (pid < 8192)
            ++partial_[pid];
    }

    void updatePidMax(uint16_t pid, uint16_t sections) override
    {
        if (pid < 8192 && sections > maxSections_[pid])
            maxSections_[pid] = sections;
    }

    void countPointerFieldError() override { ++pointerFieldErrors_; }
    void countPtsError() override { ptsErrors_.fetch_add(1, std::memory_order_relaxed); }
    void countEitPfError() override { eitPfErrors_.fetch_add(1, std::memory_order_relaxed); }
    uint64_t getInputFileSize() override { return inputSize_.load(std::memory_order_relaxed); }
    uint32_t getSyncLossCount() override { return syncLoss_; }
    uint64_t getBytesWithoutSync() override { return bytesWithoutSync_; }
    bool isTransportStreamFound() override { return streamFound_; }

    uint32_t getTransportErrorCount() override
    {
        return pidStatistics_ != nullptr ? pidStatistics_->getTransportErrorsTotal() : 0;
    }

    uint32_t streamInfoPidValue(uint16_t pid) override
    {
        return pidStatistics_ != nullptr && pid < 8192 ? pidStatistics_->getPidRecord(pid).getTransportErrors() : 0;
    }

    uint32_t getPointerFieldErrorCount() override { return pointerFieldErrors_; }
    uint32_t getCrcErrorCount() override { return crcErrors_; }
    uint32_t getPtsErrorCount() override { return ptsErrors_.load(std::memory_order_relaxed); }
    uint32_t getEitPfErrorCount() override { return eitPfErrors_.load(std::memory_order_relaxed); }
    uint32_t getPidSectionTotal() override { return partialTotal_; }
    uint32_t getPidSectionCount(uint16_t pid) override { return pid < 8192 ? partial_[pid] : 0; }
    uint32_t getPidSectionMax(uint16_t pid) override { return pid < 8192 ? maxSections_[pid] : 0; }

    uint32_t patViolations() override
    {
        timeAll();
        const Item* pat = find(0x0000, 0x00);
        return pat != nullptr ? pat->counters.over500ms : 1;
    }
    uint32_t pmtViolations() override { return sum(0x02, &RepetitionCounters::over500ms); }
    uint32_t nitActualViolations() override { return sum(0x40, &RepetitionCounters::over10s); }
    bool isPatMissing() override { return find(0x0000, 0x00) == nullptr; }
    bool isNitMissing() override { return !hasTable(0x40) && !hasTable(0x41); }
    uint32_t nitOtherViolations() override { return sum(0x41, &RepetitionCounters::over10s); }
    uint32_t sdtActualViolations() override { return sum(0x42, &RepetitionCounters::over2s); }
    uint32_t sdtOtherViolations() override { return sum(0x46, &RepetitionCounters::over10s); }
    uint32_t eitPfActualViolations() override { return sum(0x4E, &RepetitionCounters::over2s); }
    bool isEitPfActualMissing() override { return !hasTable(0x4E); }
    uint32_t eitPfOtherViolations() override { return sum(0x4F, &RepetitionCounters::over20s); }

    uint32_t totalViolations() override
    {
        timeAll();
        uint32_t total = 0;
        for (const Item& item : items_)
            total += item.counters.total;
        return total;
    }

    uint8_t getPacketSize() override { return packetSize_; }
    uint32_t tdtViolations() override { return sum(0x70, &RepetitionCounters::over30s); }
    bool isTdtMissing() override { return !hasTable(0x70); }

    uint32_t isCatMissing() override
    {
        if (hasTable(0x01))
            return 0;
        return pidStatistics_ != nullptr ? pidStatistics_->scrambledPidCount() : 0;
    }

private:
    const Item* find(uint16_t pid, uint8_t tableId) const
    {
        const int32_t slot = pid < 8192 ? pidSlot_[pid] : -1;
        if (slot < 0)
            return nullptr;
        const int32_t index = tableIndex_[size_t(slot)][tableId];
        return index < 0 ? nullptr : &items_[size_t(index)];
    }

    // One lookup in two fixed tables per section; memory only for a new PID or a new item.
    Item* findOrMake(uint16_t pid, uint8_t tableId)
    {
        int32_t slot = pidSlot_[pid];
        if (slot < 0) {
            std::array<int32_t, 256> none;
            none.fill(-1);
            tableIndex_.push_back(none);
            slot = static_cast<int32_t>(tableIndex_.size() - 1);
            pidSlot_[pid] = slot;
        }
        int32_t& index = tableIndex_[size_t(slot)][tableId];
        if (index < 0) {
            Item item;
            item.pid = pid;
            item.tableId = tableId;
            items_.push_back(item);
            index = static_cast<int32_t>(items_.size() - 1);
        }
        return &items_[size_t(index)];
    }

    bool hasTable(uint8_t tableId) const
    {
        for (const Item& item : items_)
            if (item.tableId == tableId)
                return true;
        return false;
    }

    uint32_t sum(uint8_t tableId, Counter counter)
    {
        timeAll();
        uint32_t total = 0;
        for (const Item& item : items_)
            if (item.tableId == tableId)
                total += item.counters.*counter;
        return total;
    }

    static constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();
    static constexpr uint8_t kPmtTableId = 0x02;

    // A section the clock cannot time yet waits (in the order the sections came) for the PCR
    // after it; those it can time now are timed.
    void wait(uint64_t position, SectionRole role, const Item* item)
    {
        waiting_.push_back({position, uint32_t(item - items_.data()), role});
        const std::optional<uint64_t> settled = clock_ != nullptr ? clock_->settledPosition() : std::nullopt;
        while (!waiting_.empty() &&
               ((settled && waiting_.front().position <= *settled) || waiting_.size() > kMaxWaitingSections))
            timeFirstWaiting();
    }

    // Times every section still waiting, as the clock stands (the end of the input).
    void timeAll()
    {
        while (!waiting_.empty())
            timeFirstWaiting();
    }

    // Without a time for its position the section stays untimed.
    void timeFirstWaiting()
    {
        const WaitingSection section = waiting_.front();
        waiting_.pop_front();
        if (const std::optional<int64_t> ticks = clock_ != nullptr ? clock_->ticksAt(section.position) : std::nullopt)
            items_[section.item].onTime(section.role, *ticks);
    }

    // The first position at which a sound PMT section named each PID its PCR_PID.
    void notePcrPid(uint64_t position, const uint8_t* section, uint32_t length)
    {
        // Header (8 bytes), PCR_PID and program_info_length (4), CRC_32 (4).
        if (length < 16 || (section[1] & 0x80) == 0)
            return;
        const uint16_t pcrPid = uint16_t(((section[8] & 0x1F) << 8) | section[9]);
        if (pcrPidNamedAt_[pcrPid] == kNever)
            pcrPidNamedAt_[pcrPid] = position;
    }

    PidStatistics* pidStatistics_;
    uint8_t packetSize_ = 188;
    uint32_t syncLoss_ = 0;
    uint64_t bytesWithoutSync_ = 0;
    bool streamFound_ = false;
    uint32_t crcErrors_ = 0;
    std::atomic<uint32_t> ptsErrors_{0};
    uint32_t pointerFieldErrors_ = 0;
    std::atomic<uint32_t> eitPfErrors_{0};
    std::atomic<uint64_t> inputSize_{0};
    const StreamClock* clock_;
    std::array<uint64_t, 8192> pcrPidNamedAt_{};
    std::array<uint32_t, 8192> partial_{};
    uint32_t partialTotal_ = 0;
    std::array<uint16_t, 8192> maxSections_{};
    // Items in the order first seen, found through the PID's slot and then the table_id.
    std::vector<Item> items_;
    std::array<int32_t, 8192> pidSlot_{};
    std::vector<std::array<int32_t, 256>> tableIndex_;
    std::deque<WaitingSection> waiting_;
    std::vector<RepetitionSnapshotRecord> records_;
};

} // namespace

uint32_t repetitionLimitMs(uint8_t tableId)
{
    const LimitRow* row = limitOf(tableId);
    return row != nullptr ? row->limitMs : 0;
}

std::unique_ptr<TableRepetitionMonitor> newTableRepetitionMonitor(PidStatistics* pidStatistics,
                                                                  const StreamClock* clock)
{
    return std::unique_ptr<TableRepetitionMonitor>(new (std::nothrow) TableRepetitionMonitorImpl(pidStatistics, clock));
}

} // namespace orv
