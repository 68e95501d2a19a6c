#include "engine/model/timing/TableRepetitionMonitor.h"

#include <array>
#include <atomic>
#include <limits>
#include <new>
#include <optional>
#include <vector>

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

// Milliseconds of a byte distance at a byte rate; 0 without a rate.
uint32_t bytesToMs(uint64_t bytes, uint32_t rate)
{
    if (rate == 0)
        return 0;
    return toU32(static_cast<uint64_t>((unsigned __int128)bytes * 1000 / rate));
}

// The statistics of one (PID, table_id) pair.
struct Item {
    uint16_t pid = 0;
    uint8_t tableId = 0;
    bool referenceSet = false;
    uint16_t referenceExtension = 0;
    uint8_t referenceSectionNumber = 0;
    uint32_t rate = 0;
    uint64_t referencePosition = 0;
    uint64_t maxInterval = 0;
    uint64_t averageInterval = 0;
    uint32_t intervalCount = 0;
    uint64_t lastPosition = 0;
    uint64_t minGap = std::numeric_limits<uint64_t>::max();
    uint32_t sections = 0;
    uint32_t crcErrors = 0;
    RepetitionCounters counters;

    void onSection(uint64_t position, const uint8_t* section, uint32_t length, uint8_t crcOk)
    {
        if (crcOk == 0)
            ++crcErrors;
        if (sections > 0) {
            const uint64_t gap = position >= lastPosition ? position - lastPosition : 0;
            if (gap < minGap)
                minGap = gap;
        }
        lastPosition = position;
        countSection();
        // Long form: the reference is the first (table_id_extension, section_number) seen. A
        // long-form section too short to hold them takes no part in the timing.
        const bool longForm = length >= 2 && (section[1] & 0x80) != 0;
        uint16_t extension = 0;
        uint8_t sectionNumber = 0;
        if (longForm) {
            if (length < 8)
                return;
            extension = uint16_t((section[3] << 8) | section[4]);
            sectionNumber = section[6];
        }
        if (!referenceSet) {
            referenceSet = true;
            referenceExtension = extension;
            referenceSectionNumber = sectionNumber;
            referencePosition = position;
            return;
        }
        if (longForm && (extension != referenceExtension || sectionNumber != referenceSectionNumber))
            return;
        const uint64_t interval = position >= referencePosition ? position - referencePosition : 0;
        averageInterval = static_cast<uint64_t>(
            ((unsigned __int128)averageInterval * intervalCount + interval) / (uint64_t(intervalCount) + 1));
        if (intervalCount < std::numeric_limits<uint32_t>::max())
            ++intervalCount;
        referencePosition = position;
        if (interval > maxInterval)
            maxInterval = interval;
        if (rate > 0)
            checkRepetition(counters, tableId, bytesToMs(interval, rate));
    }

    void countSection()
    {
        if (sections < std::numeric_limits<uint32_t>::max())
            ++sections;
    }
};

class TableRepetitionMonitorImpl final : public TableRepetitionMonitor {
public:
    explicit TableRepetitionMonitorImpl(PidStatistics* pidStatistics) : pidStatistics_(pidStatistics)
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
        inputStopped_.store(false, std::memory_order_relaxed);
        pcrPidNamedAt_.fill(kNever);
        partial_.fill(0);
        partialTotal_ = 0;
        maxSections_.fill(0);
        items_.clear();
        pidSlot_.fill(-1);
        tableIndex_.clear();
        itemRate_ = 0;
        snapshotRate_ = 0;
        records_.clear();
    }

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
        item->onSection(position, section, length, crcOk);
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

    void onRate(uint32_t bytesPerSecond) override
    {
        itemRate_ = bytesPerSecond;
        for (Item& item : items_)
            item.rate = bytesPerSecond;
    }

    void setRate(uint32_t bytesPerSecond) override { snapshotRate_ = bytesPerSecond; }

    int takeSnapshot() override
    {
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
            record.hasRate = item.rate > 0;
            record.averageMs = bytesToMs(item.averageInterval, snapshotRate_);
            record.maxMs = bytesToMs(item.maxInterval, snapshotRate_);
            // Fewer than two sections: no gap, shown as the largest 32-bit distance.
            const uint64_t minGap = item.minGap == std::numeric_limits<uint64_t>::max()
                                        ? std::numeric_limits<uint32_t>::max()
                                        : item.minGap;
            record.minMs = bytesToMs(minGap, snapshotRate_);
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
    void markInputStopped() override { inputStopped_.store(true, std::memory_order_relaxed); }

    uint64_t getStreamBytesScanned() override
    {
        if (inputStopped_.load(std::memory_order_relaxed) && pidStatistics_ != nullptr)
            return pidStatistics_->getTotalPackets() * kTsPacketBytes;
        const uint8_t stride = packetSize_ != 0 ? packetSize_ : kTsPacketBytes;
        return inputSize_.load(std::memory_order_relaxed) * kTsPacketBytes / stride;
    }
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
        const Item* pat = find(0x0000, 0x00);
        return pat != nullptr ? pat->counters.over500ms : 1;
    }
    uint32_t pmtViolations() override { return sum(0x02, &RepetitionCounters::over500ms); }
    uint32_t nitActualViolations() override { return sum(0x40, &RepetitionCounters::over10s); }
    bool isNitMissing() override { return !hasTable(0x40) && !hasTable(0x41); }
    uint32_t nitOtherViolations() override { return sum(0x41, &RepetitionCounters::over10s); }
    uint32_t sdtActualViolations() override { return sum(0x42, &RepetitionCounters::over2s); }
    uint32_t sdtOtherViolations() override { return sum(0x46, &RepetitionCounters::over10s); }
    uint32_t eitPfActualViolations() override { return sum(0x4E, &RepetitionCounters::over2s); }
    bool isEitPfActualMissing() override { return !hasTable(0x4E); }
    uint32_t eitPfOtherViolations() override { return sum(0x4F, &RepetitionCounters::over20s); }

    uint32_t totalViolations() override
    {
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
            item.rate = itemRate_;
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

    uint32_t sum(uint8_t tableId, Counter counter) const
    {
        uint32_t total = 0;
        for (const Item& item : items_)
            if (item.tableId == tableId)
                total += item.counters.*counter;
        return total;
    }

    static constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();
    static constexpr uint8_t kPmtTableId = 0x02;
    static constexpr uint8_t kTsPacketBytes = 188;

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
    std::atomic<bool> inputStopped_{false};  // set from the thread that stops the input
    std::array<uint64_t, 8192> pcrPidNamedAt_{};
    std::array<uint32_t, 8192> partial_{};
    uint32_t partialTotal_ = 0;
    std::array<uint16_t, 8192> maxSections_{};
    // Items in the order first seen, found through the PID's slot and then the table_id.
    std::vector<Item> items_;
    std::array<int32_t, 8192> pidSlot_{};
    std::vector<std::array<int32_t, 256>> tableIndex_;
    uint32_t itemRate_ = 0;
    uint32_t snapshotRate_ = 0;
    std::vector<RepetitionSnapshotRecord> records_;
};

} // namespace

uint32_t repetitionLimitMs(uint8_t tableId)
{
    const LimitRow* row = limitOf(tableId);
    return row != nullptr ? row->limitMs : 0;
}

void checkRepetition(RepetitionCounters& counters, uint8_t tableId, uint32_t intervalMs)
{
    const LimitRow* row = limitOf(tableId);
    if (row == nullptr || intervalMs <= row->limitMs)
        return;
    ++counters.total;
    ++(counters.*(row->counter));
}

std::unique_ptr<TableRepetitionMonitor> newTableRepetitionMonitor(PcrAnalyser* pcrAnalyser,
                                                                  PidStatistics* pidStatistics)
{
    std::unique_ptr<TableRepetitionMonitor> monitor(new (std::nothrow) TableRepetitionMonitorImpl(pidStatistics));
    if (monitor && pcrAnalyser != nullptr)
        pcrAnalyser->setRateListener(monitor.get());
    return monitor;
}

} // namespace orv
