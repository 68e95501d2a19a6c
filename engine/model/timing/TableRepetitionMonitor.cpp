#include "engine/model/timing/TableRepetitionMonitor.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <deque>
#include <limits>
#include <map>
#include <new>
#include <optional>
#include <utility>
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

// What the timing of an item follows, by its table (see the header).
enum class TableShape : uint8_t {
    OneSubTable,    // one sub-table per PID at a time: a new table_id_extension takes over
    PerProgram,     // a PMT: one item per (PID, program)
    ManySubTables,  // intervals of the reference sub-table
};

TableShape shapeOf(uint8_t tableId)
{
    switch (tableId) {
    case 0x00:  // PAT
    case 0x01:  // CAT
    case 0x03:  // transport stream description
    case 0x40:  // NIT actual
    case 0x42:  // SDT actual
        return TableShape::OneSubTable;
    case 0x02:
        return TableShape::PerProgram;
    default:
        return TableShape::ManySubTables;
    }
}

// What a section is to its item's timing, decided when it arrives.
enum class SectionRole : uint8_t {
    Reference,  // the first of the item: intervals start from it
    Repeat,     // a repeat of the reference section: an interval
    TakeOver,   // the first section of a sub-table that replaces the reference's: an interval from
                // the item's last section, and the new reference
    Restart,    // the reference section again after a stretch in which its table was not due: the
                // intervals start afresh from it
    Other,      // another section of the item: only its gap to the one before counts, and a gap
                // past the table's limit is one of the table's intervals
    Unkeyed,    // a section too short for its key: counted, never timed against the limit
};

// What the timing reads of a section: the key of a long-form section (table_id_extension and
// section_number); a long-form section too short to hold it has none.
struct SectionKey {
    bool longForm = false;
    bool keyed = true;
    uint16_t extension = 0;
    uint8_t sectionNumber = 0;
};

SectionKey keyOf(const uint8_t* section, uint32_t length)
{
    SectionKey key;
    key.longForm = length >= 2 && (section[1] & 0x80) != 0;
    if (!key.longForm)
        return key;
    if (length < 8) {
        key.keyed = false;
        return key;
    }
    key.extension = uint16_t((section[3] << 8) | section[4]);
    key.sectionNumber = section[6];
    return key;
}

// Whether a table must be on air. Every table but the PMT is due from its first section to the end
// of the input; a PMT is due while the PAT lists its program on its PID.
enum class Due : uint8_t {
    Never,   // a PMT without any PAT
    Listed,  // due
    Left,    // a PMT whose program the PAT listed and then left out
};

// The statistics of one (PID, table_id) pair, or of one (PID, program) for a PMT. Times in 27 MHz
// ticks of the stream clock.
struct Item {
    uint16_t pid = 0;
    uint8_t tableId = 0;
    TableShape shape = TableShape::ManySubTables;
    uint64_t firstPosition = 0;  // of its first section counted
    bool referenceSet = false;
    uint16_t referenceExtension = 0;
    uint8_t referenceSectionNumber = 0;
    bool manySubTables = false;  // a section of another sub-table than the reference's came
    uint32_t sections = 0;
    uint32_t crcErrors = 0;
    Due due = Due::Listed;
    // The program left the PAT: the next section of the reference, once the program is back,
    // restarts the intervals. dueSince: where it came back, the start of the stretch it is due.
    bool restart = false;
    std::optional<uint64_t> dueSince;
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
    // From the item's last section to the end of the input, while the table is due; over the limit
    // it is one more repetition over it (see endInput).
    uint64_t tailTicks = 0;
    bool tailOver = false;

    // Counts the section and says what it is to the timing.
    SectionRole onSection(const SectionKey& key, uint8_t crcOk)
    {
        if (crcOk == 0)
            ++crcErrors;
        if (sections < std::numeric_limits<uint32_t>::max())
            ++sections;
        // Short form (TDT, TOT): every section after the first is a repeat.
        if (!key.keyed)
            return SectionRole::Unkeyed;
        if (!referenceSet) {
            referenceSet = true;
            referenceExtension = key.extension;
            referenceSectionNumber = key.sectionNumber;
            restart = false;
            return SectionRole::Reference;
        }
        if (key.longForm && key.extension != referenceExtension) {
            if (shape != TableShape::OneSubTable) {
                manySubTables = true;
                return SectionRole::Other;
            }
            // The table's one sub-table is now another: its first section is the reference.
            referenceExtension = key.extension;
            referenceSectionNumber = key.sectionNumber;
            return SectionRole::TakeOver;
        }
        if (key.longForm && key.sectionNumber != referenceSectionNumber)
            return SectionRole::Other;
        if (restart) {
            restart = false;
            return SectionRole::Restart;
        }
        return SectionRole::Repeat;
    }

    // The stream time of a section the item counted, in the order the sections came.
    void onTime(SectionRole role, int64_t ticks)
    {
        const bool hadTime = timed;
        const int64_t before = lastTicks;
        const uint64_t gap = hadTime && ticks > before ? uint64_t(ticks - before) : 0;
        if (hadTime && gap < minGap)
            minGap = gap;
        timed = true;
        lastTicks = ticks;
        if (role == SectionRole::Unkeyed)
            return;
        if (role == SectionRole::Other) {
            // No section of the table came for longer than its limit, whatever became of the
            // reference meanwhile (a sub-table that stopped while others went on, a section a new
            // version no longer has): the stretch is an interval of the table. The reference's
            // return then starts afresh, so that the same stretch is not counted twice.
            const LimitRow* limit = limitOf(tableId);
            if (hadTime && limit != nullptr && gap > uint64_t(limit->limitMs) * StreamClock::kTicksPerMs) {
                addInterval(gap);
                referenceTimed = false;
            }
            return;
        }
        if (role == SectionRole::Repeat && referenceTimed)
            addInterval(ticks > referenceTicks ? uint64_t(ticks - referenceTicks) : 0);
        else if (role == SectionRole::TakeOver && hadTime)
            addInterval(ticks > before ? uint64_t(ticks - before) : 0);
        // A repeat whose reference went untimed starts the intervals afresh.
        referenceTicks = ticks;
        referenceTimed = true;
    }

    void addInterval(uint64_t interval)
    {
        intervalTotal += interval;
        if (intervalCount < std::numeric_limits<uint32_t>::max())
            ++intervalCount;
        if (interval > maxInterval)
            maxInterval = interval;
        checkRepetition(counters, tableId, interval);
    }

    // The counters with the stretch to the end of the input.
    RepetitionCounters endCounters() const
    {
        RepetitionCounters all = counters;
        if (tailOver)
            checkRepetition(all, tableId, tailTicks);
        return all;
    }
};

// A counted section waiting for the clock to time it.
struct WaitingSection {
    uint64_t position;
    uint32_t item;
    SectionRole role;
};

// A PMT section that came before the first PAT, held until the SI cache's first PAT says whether
// its program is due (or, when none comes, until the end of the input).
struct HeldPmt {
    uint64_t position;
    uint16_t pid;
    SectionKey key;
    uint8_t crcOk;
    int32_t pcrPid;  // the PCR_PID a sound section names; -1: none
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
        inputStopped_.store(false, std::memory_order_relaxed);
        pcrPidNamedAt_.fill(kNever);
        pcrPidNamed_.fill(false);
        partial_.fill(0);
        partialTotal_ = 0;
        maxSections_.fill(0);
        items_.clear();
        pidSlot_.fill(-1);
        tableIndex_.clear();
        programIndex_.clear();
        waiting_.clear();
        records_.clear();
        leftOut_ = {};
        held_.clear();
        listingKnown_ = false;
        listed_.clear();
        endIsStop_ = false;
    }

    void setStreamClock(const StreamClock* clock) override { clock_ = clock; }

    int onSection(uint16_t pid, uint64_t position, uint32_t /*packetCount*/, const uint8_t* section,
                  uint32_t length, uint8_t crcOk) override
    {
        if (section == nullptr || length == 0 || pid >= 8192)
            return -1;
        const SectionKey key = keyOf(section, length);
        if (section[0] == kPmtTableId) {
            const int32_t pcrPid = namedPcrPid(section, length, crcOk);
            if (pcrPid >= 0)
                pcrPidNamed_[size_t(pcrPid)] = true;
            takePmt({position, pid, key, crcOk, pcrPid});
            return 0;
        }
        if (crcOk == 0)
            ++crcErrors_;
        const int32_t index = findOrMake(pid, section[0], position);
        wait(position, items_[size_t(index)].onSection(key, crcOk), index);
        return 0;
    }

    // The PAT as the SI cache took it: which PMTs are due from now on. The first one counts the PMT
    // sections held before it.
    void onProgramsListed(std::span<const ListedProgram> programs) override
    {
        listed_.clear();
        for (const ListedProgram& program : programs)
            listed_.push_back({programKey(program.pmtPid, program.programNumber), program.since});
        std::sort(listed_.begin(), listed_.end());
        if (!listingKnown_) {
            listingKnown_ = true;
            for (const HeldPmt& held : held_)
                countPmt(held);
            held_.clear();
        }
        for (const auto& [key, index] : programIndex_) {
            Item& item = items_[size_t(index)];
            const std::optional<uint64_t> since = listedSince(key);
            if (since && item.due != Due::Listed) {
                if (item.due == Due::Left)
                    item.dueSince = *since;
                item.due = Due::Listed;
            } else if (!since && item.due == Due::Listed) {
                item.due = Due::Left;
                item.restart = true;
            }
        }
    }

    void endInput() override
    {
        // Without any PAT the PMT sections held are counted as they came: no PAT says which are
        // due, and none is due at the end.
        for (const HeldPmt& section : held_)
            countPmt(section);
        held_.clear();
        while (!waiting_.empty())
            timeFirstWaiting();
        measureStretchesToEnd();
    }

    std::optional<uint64_t> getPcrPidNamedAt(uint16_t pid) override
    {
        if (pid >= 8192 || pcrPidNamedAt_[pid] == kNever)
            return std::nullopt;
        return pcrPidNamedAt_[pid];
    }

    bool isPcrPidNamed(uint16_t pid) const override { return pid < 8192 && pcrPidNamed_[pid]; }

    int takeSnapshot() override
    {
        int visited = 0;
        leftOut_ = {};
        for (const uint32_t index : inFirstSeenOrder()) {
            const Item& item = items_[index];
            ++visited;
            if (item.sections == 0)
                continue;
            if (records_.size() >= size_t(kMaxSnapshotRecords)) {
                ++leftOut_.items;
                if (item.endCounters().total != 0)
                    ++leftOut_.withErrors;
                continue;
            }
            RepetitionSnapshotRecord record;
            record.pid = item.pid;
            record.tableId = item.tableId;
            record.referenceExtension = item.referenceExtension;
            record.oneSubTableOfMany = item.manySubTables;
            record.sections = item.sections;
            record.crcErrors = item.crcErrors;
            record.timed = item.timed;
            record.intervals = item.intervalCount;
            record.averageMs = item.intervalCount != 0 ? ticksToMs(item.intervalTotal / item.intervalCount) : 0;
            record.maxMs = ticksToMs(item.maxInterval);
            // Fewer than two sections timed: no gap, shown as the largest 32-bit value.
            record.minMs = item.minGap == std::numeric_limits<uint64_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                                                : ticksToMs(item.minGap);
            record.counters = item.endCounters();
            record.stoppedBeforeEnd = item.tailOver;
            record.sinceLastMs = item.tailOver ? ticksToMs(item.tailTicks) : 0;
            record.endIsStop = item.tailOver && endIsStop_;
            records_.push_back(record);
        }
        return visited;
    }

    const RepetitionSnapshotRecord* getSnapshotRecord(int index) override
    {
        return index >= 0 && size_t(index) < records_.size() ? &records_[size_t(index)] : nullptr;
    }

    RepetitionLeftOut getSnapshotLeftOut() override { return leftOut_; }

    void setInputFileSize(uint64_t bytes) override { inputSize_.store(bytes, std::memory_order_relaxed); }
    void setPacketSize(uint8_t stride) override { packetSize_ = stride; }
    void countSyncLoss() override { ++syncLoss_; }
    void countBytesWithoutSync(uint64_t bytes) override { bytesWithoutSync_ += bytes; }
    void markTransportStreamFound() override { streamFound_ = true; }
    void markInputStopped() override { inputStopped_.store(true, std::memory_order_relaxed); }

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
        const Item* pat = find(kPatPid, kPatTableId);
        return pat != nullptr ? pat->endCounters().over500ms : 1;
    }
    uint32_t pmtViolations() override { return sum(0x02, &RepetitionCounters::over500ms); }
    uint32_t nitActualViolations() override { return sum(0x40, &RepetitionCounters::over10s); }
    bool isPatMissing() override
    {
        const Item* pat = find(kPatPid, kPatTableId);
        return pat == nullptr || pat->sections == 0;
    }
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
            total += item.endCounters().total;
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

    // The items by the position of their first section: a PMT held before the first PAT is made
    // only when the PAT comes, and takes its place by the position it came at.
    std::vector<uint32_t> inFirstSeenOrder() const
    {
        std::vector<uint32_t> order(items_.size());
        for (uint32_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(), [this](uint32_t a, uint32_t b) {
            return items_[a].firstPosition < items_[b].firstPosition;
        });
        return order;
    }

    int32_t makeItem(uint16_t pid, uint8_t tableId, uint64_t position, Due due)
    {
        Item item;
        item.pid = pid;
        item.tableId = tableId;
        item.firstPosition = position;
        item.shape = shapeOf(tableId);
        item.due = due;
        items_.push_back(item);
        return static_cast<int32_t>(items_.size() - 1);
    }

    // One lookup in two fixed tables per section; memory only for a new PID or a new item. Its
    // index in items_.
    int32_t findOrMake(uint16_t pid, uint8_t tableId, uint64_t position)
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
        if (index < 0)
            index = makeItem(pid, tableId, position, Due::Listed);
        return index;
    }

    bool hasTable(uint8_t tableId) const
    {
        for (const Item& item : items_)
            if (item.tableId == tableId && item.sections != 0)
                return true;
        return false;
    }

    uint32_t sum(uint8_t tableId, Counter counter) const
    {
        uint32_t total = 0;
        for (const Item& item : items_)
            if (item.tableId == tableId)
                total += item.endCounters().*counter;
        return total;
    }

    static constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();
    static constexpr uint16_t kPatPid = 0x0000;
    static constexpr uint8_t kPatTableId = 0x00;
    static constexpr uint8_t kPmtTableId = 0x02;
    // PMT sections held before the first PAT, at most (the oldest go first).
    static constexpr size_t kMaxHeldPmts = kMaxWaitingSections;

    static uint32_t programKey(uint16_t pid, uint16_t program) { return (uint32_t(pid) << 16) | program; }

    // A section the clock cannot time yet waits (in the order the sections came) for the PCR
    // after it; those it can time now are timed.
    void wait(uint64_t position, SectionRole role, int32_t item)
    {
        waiting_.push_back({position, uint32_t(item), role});
        const std::optional<uint64_t> settled = clock_ != nullptr ? clock_->settledPosition() : std::nullopt;
        while (!waiting_.empty() &&
               ((settled && waiting_.front().position <= *settled) || waiting_.size() > kMaxWaitingSections))
            timeFirstWaiting();
    }

    // A table due at the end of the input that sent no section for longer than its limit before the
    // end counts one more repetition over the limit: a table that stops is an error like one that
    // comes late. Its last section is any of the item's, so a sub-table that stopped while its
    // table went on is not the table stopping; a PMT counts from where its program came back into
    // the PAT when that is later. Without a time for the end, nothing is claimed.
    void measureStretchesToEnd()
    {
        endIsStop_ = inputStopped_.load(std::memory_order_relaxed);
        for (Item& item : items_) {
            item.tailTicks = 0;
            item.tailOver = false;
        }
        const std::optional<int64_t> endTicks = clock_ != nullptr ? clock_->ticksAt(clock_->position()) : std::nullopt;
        if (!endTicks)
            return;
        const int64_t end = endTicks.value();
        for (Item& item : items_) {
            const uint32_t limitMs = repetitionLimitMs(item.tableId);
            if (limitMs == 0 || item.due != Due::Listed || !item.timed)
                continue;
            int64_t from = item.lastTicks;
            if (item.dueSince)
                from = std::max(from, clock_->ticksAt(*item.dueSince).value_or(from));
            if (end <= from)
                continue;
            item.tailTicks = uint64_t(end - from);
            item.tailOver = item.tailTicks > uint64_t(limitMs) * StreamClock::kTicksPerMs;
        }
    }

    // A PMT section: held before the SI cache's first PAT, else counted when the PAT lists its
    // program on its PID.
    void takePmt(const HeldPmt& section)
    {
        if (listingKnown_) {
            countPmt(section);
            return;
        }
        held_.push_back(section);
        if (held_.size() > kMaxHeldPmts)
            held_.pop_front();
    }

    std::optional<uint64_t> listedSince(uint32_t key) const
    {
        const auto at = std::lower_bound(listed_.begin(), listed_.end(), std::pair<uint32_t, uint64_t>{key, 0});
        return at != listed_.end() && at->first == key ? std::optional<uint64_t>(at->second) : std::nullopt;
    }

    // A PMT section of a program the PAT lists on its PID counts in that program's item; one of a
    // program outside the PAT counts nowhere, whichever filters read the PID meanwhile, so an
    // interval never spans a stretch in which the program was out. Without any PAT (the end of an
    // input that had none) every section counts, none due. A section too short for its
    // program_number is no PMT of any program.
    void countPmt(const HeldPmt& section)
    {
        if (!section.key.longForm || !section.key.keyed)
            return;
        const uint32_t key = programKey(section.pid, section.key.extension);
        if (listingKnown_ && !listedSince(key))
            return;
        auto found = programIndex_.find(key);
        if (found == programIndex_.end())
            found = programIndex_
                        .emplace(key, makeItem(section.pid, kPmtTableId, section.position,
                                               listingKnown_ ? Due::Listed : Due::Never))
                        .first;
        const int32_t index = found->second;
        if (section.crcOk == 0)
            ++crcErrors_;
        wait(section.position, items_[size_t(index)].onSection(section.key, section.crcOk), index);
        if (section.pcrPid >= 0 && pcrPidNamedAt_[size_t(section.pcrPid)] == kNever)
            pcrPidNamedAt_[size_t(section.pcrPid)] = section.position;
    }

    // Without a time for its position the section stays untimed.
    void timeFirstWaiting()
    {
        const WaitingSection section = waiting_.front();
        waiting_.pop_front();
        if (const std::optional<int64_t> ticks = clock_ != nullptr ? clock_->ticksAt(section.position) : std::nullopt)
            items_[section.item].onTime(section.role, *ticks);
    }

    // The PCR_PID a sound PMT section names; -1 for none.
    static int32_t namedPcrPid(const uint8_t* section, uint32_t length, uint8_t crcOk)
    {
        // Header (8 bytes), PCR_PID and program_info_length (4), CRC_32 (4).
        if (crcOk == 0 || length < 16 || (section[1] & 0x80) == 0)
            return -1;
        return int32_t(((section[8] & 0x1F) << 8) | section[9]);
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
    std::atomic<bool> inputStopped_{false};
    const StreamClock* clock_;
    std::array<uint64_t, 8192> pcrPidNamedAt_{};
    std::array<bool, 8192> pcrPidNamed_{};
    std::array<uint32_t, 8192> partial_{};
    uint32_t partialTotal_ = 0;
    std::array<uint16_t, 8192> maxSections_{};
    // Items in the order made, found through the PID's slot and then the table_id; a PMT's through
    // its (PID, program).
    std::vector<Item> items_;
    std::array<int32_t, 8192> pidSlot_{};
    std::vector<std::array<int32_t, 256>> tableIndex_;
    std::map<uint32_t, int32_t> programIndex_;
    std::deque<WaitingSection> waiting_;
    std::vector<RepetitionSnapshotRecord> records_;
    RepetitionLeftOut leftOut_;
    // The end of the input endInput measured is where the scan was stopped.
    bool endIsStop_ = false;
    // The SI cache's PAT: whether it took one yet, and the (PMT PID, program) pairs it lists,
    // sorted, each with where it was first listed there.
    bool listingKnown_ = false;
    std::vector<std::pair<uint32_t, uint64_t>> listed_;
    std::deque<HeldPmt> held_;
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
