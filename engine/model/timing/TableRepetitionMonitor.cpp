#include "engine/model/timing/TableRepetitionMonitor.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bitset>
#include <deque>
#include <limits>
#include <map>
#include <new>
#include <optional>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "engine/core/common/StreamClock.h"
#include "engine/core/demux/PidStatistics.h"
#include "engine/core/runtime/BitReader.h"
#include "engine/si/tables/SectionReader.h"

namespace orv {

namespace {

using Counter = uint32_t RepetitionCounters::*;

constexpr uint16_t kPatPid = 0x0000;
constexpr uint8_t kPatTableId = 0x00;
constexpr uint8_t kPmtTableId = 0x02;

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

// What the timing reads of a section: the key of a long-form section (table_id_extension and
// section_number); a long-form section too short to hold it has none. A short-form section (TDT,
// TOT) has the key 0/0: every one after the first is a repeat.
struct SectionKey {
    bool longForm = false;
    bool keyed = true;
    uint16_t extension = 0;
    uint8_t sectionNumber = 0;
};

// What the monitor reads of a section's header, through the bounded reader: its table_id, its key,
// and of a PMT whose CRC checked the PCR_PID it names (-1: none).
struct SectionHead {
    uint8_t tableId = 0;
    SectionKey key;
    int32_t pcrPid = -1;
};

SectionHead readHead(std::span<const uint8_t> bytes, uint8_t crcOk)
{
    // table_id to last_section_number: the key of a long-form section.
    constexpr size_t kLongHeader = 8;
    SectionReader section(bytes);
    SectionHead head;
    head.tableId = section.tableId();
    head.key.longForm = bytes.size() >= 2 && section.syntaxIndicator();
    if (!head.key.longForm)
        return head;
    if (bytes.size() < kLongHeader) {
        head.key.keyed = false;
        return head;
    }
    head.key.extension = section.tableIdExtension();
    head.key.sectionNumber = section.sectionNumber();
    // A PMT too short for its fixed fields names no PCR_PID (its CRC_32 would be read as one).
    if (head.tableId == kPmtTableId && crcOk != 0 && section.whole()) {
        BitReader& fields = section.fields();
        fields.skipBits(3);  // reserved
        head.pcrPid = int32_t(fields.readBits(13));
    }
    return head;
}

// The forward stretch between two times (0 when `to` is not later).
uint64_t forward(int64_t from, int64_t to)
{
    return to > from ? uint64_t(to - from) : 0;
}

// What a section is to the intervals of its item's reference sub-table, decided as the sections
// come, acted on once the clock has the section's time.
enum class SubTableRole : uint8_t {
    Reference,  // the item's first section: its key is the reference
    Repeat,     // the reference section again
    TakeOver,   // a table of one sub-table at a time whose sub-table is now another: its first
                // section is the new reference
    Other,      // any other section of the item
    Unkeyed,    // a long-form section too short for its key: counted, no part of any timing
};

// The sub-table an item's row follows: that of the item's first section (its reference). Counts
// the sections of that sub-table and their CRC errors; once another sub-table came on the item, the
// row names the reference's and gives its own figures.
struct ReferenceSubTable {
    bool set = false;
    uint16_t extension = 0;
    uint8_t sectionNumber = 0;
    bool others = false;   // a section of another sub-table came
    uint32_t sections = 0; // of the reference's sub-table
    uint32_t crcErrors = 0;

    SubTableRole classify(const SectionKey& key, uint8_t crcOk, TableShape shape)
    {
        if (!key.keyed)
            return SubTableRole::Unkeyed;
        SubTableRole role = SubTableRole::Other;
        if (!set) {
            set = true;
            role = SubTableRole::Reference;
        } else if (key.extension != extension) {
            if (shape != TableShape::OneSubTable) {
                others = true;
                return SubTableRole::Other;
            }
            role = SubTableRole::TakeOver;
        } else if (key.sectionNumber == sectionNumber) {
            role = SubTableRole::Repeat;
        }
        if (role == SubTableRole::Reference || role == SubTableRole::TakeOver) {
            extension = key.extension;
            sectionNumber = key.sectionNumber;
        }
        if (sections < std::numeric_limits<uint32_t>::max())
            ++sections;
        if (crcOk == 0)
            ++crcErrors;
        return role;
    }
};

// The intervals of the reference section: the figures of the item's row.
//   role        an interval                          then
//   Reference   none                                 the intervals start from it
//   Repeat      from the reference's last time       they go on from it
//   TakeOver    from the item's last section         they go on from it
//   Other       none                                 -
// A section that carries a due start (a PMT the PAT made due anew, whose first section since it
// is) starts the intervals afresh, none spanning the stretch before; the wait from the due start
// to it is its longest interval when longer than every other, but no period of the table: it
// counts in no average.
struct ReferenceIntervals {
    bool started = false;
    int64_t fromTicks = 0;
    uint64_t maxInterval = 0;
    uint64_t total = 0;
    uint32_t count = 0;

    void onTime(SubTableRole role, int64_t ticks, std::optional<int64_t> dueFrom, std::optional<int64_t> lastSection)
    {
        if (dueFrom) {
            maxInterval = std::max(maxInterval, forward(*dueFrom, ticks));
            started = false;
        }
        if (role == SubTableRole::TakeOver) {
            if (lastSection && !dueFrom)
                add(forward(*lastSection, ticks));
        } else if (role == SubTableRole::Reference || role == SubTableRole::Repeat) {
            if (started)
                add(forward(fromTicks, ticks));
        } else {
            return;
        }
        started = true;
        fromTicks = ticks;
    }

    void add(uint64_t interval)
    {
        total += interval;
        if (count < std::numeric_limits<uint32_t>::max())
            ++count;
        maxInterval = std::max(maxInterval, interval);
    }
};

// The gaps of the table: the stretches in which no section of it came on its PID. They are the
// table's verdict (the health check, the findings, the errors of its row), whichever sub-table or
// section came: a stretch longer than the table's limit is one repetition over it.
//   event                                          stretch
//   a section, the first                           begins
//   a section after another                        ends (and the next begins)
//   the first section since the PAT made a PMT due ends, counted from the due start
//   the end of the input, the table still due      ends (endInput)
struct TableGaps {
    bool begun = false;
    int64_t fromTicks = 0;  // where the open stretch began
    uint64_t minGap = std::numeric_limits<uint64_t>::max();  // between two sections
    RepetitionCounters counters;
    // The stretch to the end of the input (endInput): over the limit, one more repetition over it.
    uint64_t tailTicks = 0;
    bool tailOver = false;

    void onSection(uint8_t tableId, int64_t ticks, std::optional<int64_t> dueFrom)
    {
        if (begun)
            minGap = std::min(minGap, forward(fromTicks, ticks));
        if (dueFrom || begun)
            checkRepetition(counters, tableId, forward(dueFrom.value_or(fromTicks), ticks));
        begun = true;
        fromTicks = ticks;
    }

    void measureTail(uint8_t tableId, int64_t from, int64_t end)
    {
        tailTicks = forward(from, end);
        tailOver = tailTicks > uint64_t(repetitionLimitMs(tableId)) * StreamClock::kTicksPerMs;
    }

    RepetitionCounters withTail(uint8_t tableId) const
    {
        RepetitionCounters all = counters;
        if (tailOver)
            checkRepetition(all, tableId, tailTicks);
        return all;
    }
};

// Whether a table must be on air. Every table but the PMT is due from its first section to the end
// of the input; a PMT is due while the PAT lists its program on its PID.
enum class Due : uint8_t {
    Unjudged,  // a PMT counted before any whole PAT: the first one keeps it or drops it; without
               // one it is never due
    Listed,    // due
    Left,      // a PMT whose program the PAT listed and then left out
    Dropped,   // a PMT the first whole PAT does not list: blank, no row, no count
};

// A PCR_PID that a PMT counted before any whole PAT named, and where it first did.
struct NamedPcrPid {
    uint16_t pid;
    uint64_t position;
};

// The statistics of one (PID, table_id) pair, or of one (PID, program) for a PMT: the table's gaps
// and the intervals of its reference sub-table. Times in 27 MHz ticks of the stream clock.
struct Item {
    uint16_t pid = 0;
    uint8_t tableId = 0;
    TableShape shape = TableShape::ManySubTables;
    uint64_t firstPosition = 0;  // of its first section counted
    uint32_t sections = 0;
    uint32_t crcErrors = 0;
    bool timed = false;  // the clock timed one of its sections
    ReferenceSubTable reference;
    ReferenceIntervals intervals;
    TableGaps gaps;
    // A PMT: whether it is due, and since where it is due without a section since (the PAT listed
    // its program there, anew or again).
    Due due = Due::Listed;
    bool dueAfresh = false;
    uint64_t dueSince = 0;
    // A PMT counted before any whole PAT: the PCR PIDs it named (kMaxPcrPidsBeforePat at most), for
    // the first PAT to name once it lists the program.
    std::vector<NamedPcrPid> pcrPidsBeforePat;

    static constexpr size_t kMaxPcrPidsBeforePat = 4;

    void notePcrPidBeforePat(uint16_t pcrPid, uint64_t position)
    {
        for (const NamedPcrPid& named : pcrPidsBeforePat)
            if (named.pid == pcrPid)
                return;
        if (pcrPidsBeforePat.size() < kMaxPcrPidsBeforePat)
            pcrPidsBeforePat.push_back({pcrPid, position});
    }

    // Counts the section and says what it is to the reference's intervals.
    SubTableRole onSection(const SectionKey& key, uint8_t crcOk)
    {
        if (crcOk == 0)
            ++crcErrors;
        if (sections < std::numeric_limits<uint32_t>::max())
            ++sections;
        return reference.classify(key, crcOk, shape);
    }

    // The stream time of a section the item counted, in the order the sections came; dueFrom: the
    // due start before it.
    void onTime(SubTableRole role, int64_t ticks, std::optional<int64_t> dueFrom)
    {
        timed = true;
        if (role == SubTableRole::Unkeyed)
            return;
        intervals.onTime(role, ticks, dueFrom, gaps.begun ? std::optional<int64_t>(gaps.fromTicks) : std::nullopt);
        gaps.onSection(tableId, ticks, dueFrom);
    }

    // The item's row: the figures of its reference sub-table (its intervals; its sections once
    // another sub-table came), the verdict of its table's gaps with the stretch to the end
    // (endIsStop: that end is where the scan was stopped).
    RepetitionSnapshotRecord record(bool endIsStop) const
    {
        RepetitionSnapshotRecord row;
        row.pid = pid;
        row.tableId = tableId;
        row.referenceExtension = reference.extension;
        row.oneSubTableOfMany = reference.others;
        row.sections = reference.others ? reference.sections : sections;
        row.crcErrors = reference.others ? reference.crcErrors : crcErrors;
        row.timed = timed;
        row.intervals = intervals.count;
        row.averageMs = intervals.count != 0 ? ticksToMs(intervals.total / intervals.count) : 0;
        row.maxMs = ticksToMs(intervals.maxInterval);
        // Fewer than two sections timed: no gap, shown as the largest 32-bit value.
        row.minMs = gaps.minGap == std::numeric_limits<uint64_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                                        : ticksToMs(gaps.minGap);
        row.counters = gaps.withTail(tableId);
        row.stoppedBeforeEnd = gaps.tailOver;
        row.sinceLastMs = gaps.tailOver ? ticksToMs(gaps.tailTicks) : 0;
        row.endIsStop = gaps.tailOver && endIsStop;
        return row;
    }
};

constexpr uint64_t kNoPosition = std::numeric_limits<uint64_t>::max();

// A counted section waiting for the clock to time it, with the due start before it (kNoPosition:
// none).
struct WaitingSection {
    uint64_t position;
    uint64_t dueFrom;
    uint32_t item;
    SubTableRole role;
};

// What the monitor reads of a PMT section.
struct PmtSection {
    uint64_t position;
    uint16_t pid;
    SectionKey key;
    uint8_t crcOk;
    int32_t pcrPid;  // the PCR_PID a sound section names; -1: none
};

// A (PMT PID, program) pair the PAT lists: where it was first listed there, whether it went
// untimed for want of room for its item (a section of it came and found none; or, before the first
// PAT, more PMTs found none than are kept, and it may have been one of them: it counts as not timed,
// never as not sent), and, when no section of it came, the stretch from its listing to the end of
// the input (endInput).
struct ListedPair {
    uint32_t key = 0;
    uint64_t since = 0;
    bool untimed = false;
    uint64_t neverSentTicks = 0;
    bool operator<(const ListedPair& other) const { return key < other.key; }
};

// What found no room among the bounded items (bounds.items: every PMT and every table of the PIDs
// from 0x0020 on): a table other than a PMT is counted once; a PMT once while its program stays
// listed on its PID (ListedPair), again when it comes back. Before the first whole PAT the PMTs
// without room are kept by (PID, program), bounds.untimedBeforePat at most, for that PAT to judge.
// The counts are read off these records where they are asked (the listed pairs' marks are
// counted then), so that they can neither drift nor wrap.
struct NotTimed {
    RepetitionBounds bounds;
    size_t items = 0;                 // bounded items made
    uint32_t tables = 0;              // tables other than PMTs without an item
    std::bitset<256> tableIds;        // of those (they came: none of them is missing)
    uint32_t pmtsLeftListing = 0;     // PMTs counted whose program then left the PAT
    std::set<uint32_t> beforePat;     // before any whole PAT
    bool beforePatFull = false;       // more came before it than beforePat keeps

    void clear()
    {
        items = 0;
        tables = 0;
        tableIds.reset();
        pmtsLeftListing = 0;
        beforePat.clear();
        beforePatFull = false;
    }
};

// The PCR_PID each listed program's PMT names now, by (PMT PID, program), and how many programs name
// each PID: the weight of its clock in the stream clock's vote. A program the PAT no longer lists
// names none. At most one entry a listed program.
struct ProgramPcrPids {
    std::map<uint32_t, uint16_t> byProgram;
    std::array<uint32_t, 8192> programs{};

    void name(uint32_t program, uint16_t pcrPid)
    {
        const auto [at, added] = byProgram.try_emplace(program, pcrPid);
        if (!added) {
            if (at->second == pcrPid)
                return;
            --programs[at->second];
            at->second = pcrPid;
        }
        ++programs[pcrPid];
    }

    void leave(uint32_t program)
    {
        if (const auto at = byProgram.find(program); at != byProgram.end()) {
            --programs[at->second];
            byProgram.erase(at);
        }
    }

    void clear()
    {
        byProgram.clear();
        programs.fill(0);
    }
};

class TableRepetitionMonitorImpl final : public TableRepetitionMonitor {
public:
    TableRepetitionMonitorImpl(PidStatistics* pidStatistics, const StreamClock* clock, RepetitionBounds bounds)
        : pidStatistics_(pidStatistics), clock_(clock)
    {
        notTimed_.bounds = bounds;
        items_.reserve(512);
        records_.reserve(kMaxSnapshotRecords);
        reset();
    }

    void reset() override
    {
        packetSize_ = 188;
        syncLoss_ = 0;
        bytesWithoutSync_ = 0;
        streamFound_.store(false, std::memory_order_relaxed);
        crcErrors_ = 0;
        pidCrcErrors_.clear();
        ptsErrors_.store(0, std::memory_order_relaxed);
        pointerFieldErrors_ = 0;
        eitPfErrors_.store(0, std::memory_order_relaxed);
        inputStopped_.store(false, std::memory_order_relaxed);
        pcrPidNamedAt_.fill(kNoPosition);
        programPcrPids_.clear();
        partial_.fill(0);
        partialTotal_ = 0;
        maxSections_.fill(0);
        items_.clear();
        notTimed_.clear();
        pidSlot_.fill(-1);
        tableIndex_.clear();
        programIndex_.clear();
        waiting_.clear();
        records_.clear();
        leftOut_ = {};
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
        // Counted here, for every section and its PID, before anything its header says is trusted:
        // a section whose CRC failed may carry any table_id, program_number or PCR_PID.
        if (crcOk == 0) {
            ++crcErrors_;
            ++pidCrcErrors_[pid];
        }
        const SectionHead head = readHead({section, length}, crcOk);
        if (head.tableId == kPmtTableId) {
            countPmt({position, pid, head.key, crcOk, head.pcrPid});
            return 0;
        }
        const int32_t index = findOrMake(pid, head.tableId, position);
        if (index >= 0)
            wait(position, items_[size_t(index)].onSection(head.key, crcOk), index, kNoPosition);
        return 0;
    }

    // A whole PAT version as the SI cache took it: which PMTs are due from now on. The first one
    // judges the PMT sections counted before it; in a later one a pair it lists anew (added, moved,
    // back) is due from where it was listed.
    void onProgramsListed(std::span<const ListedProgram> programs) override
    {
        std::vector<ListedPair> next;
        next.reserve(programs.size());
        for (const ListedProgram& program : programs)
            next.push_back({programKey(program.pmtPid, program.programNumber), program.since});
        std::sort(next.begin(), next.end());
        if (!listingKnown_) {
            listingKnown_ = true;
            listed_.swap(next);
            judgeCountedBeforeFirstPat();
            return;
        }
        // Both sorted: walk them side by side. A pair in both goes on (its untimed mark too); one
        // only in the old listing left; one only in the new came.
        auto old = listed_.begin();
        for (ListedPair& pair : next) {
            while (old != listed_.end() && old->key < pair.key)
                leave(*old++);
            if (old != listed_.end() && old->key == pair.key) {
                pair.untimed = old->untimed;
                ++old;
            } else {
                come(pair);
            }
        }
        while (old != listed_.end())
            leave(*old++);
        listed_.swap(next);
    }

    void endInput() override
    {
        while (!waiting_.empty())
            timeFirstWaiting();
        measureStretchesToEnd();
    }

    std::optional<uint64_t> getPcrPidNamedAt(uint16_t pid) override
    {
        if (pid >= 8192 || pcrPidNamedAt_[pid] == kNoPosition)
            return std::nullopt;
        return pcrPidNamedAt_[pid];
    }

    bool isPcrPidNamed(uint16_t pid) const override { return pid < 8192 && pcrPidNamedAt_[pid] != kNoPosition; }

    uint32_t getPcrPidPrograms(uint16_t pid) override { return pid < 8192 ? programPcrPids_.programs[pid] : 0; }

    // An item with a sound section, or a listing that went (or may have gone) without room for one.
    bool isPmtSectionSeen(uint16_t pid, uint16_t programNumber) override
    {
        const uint32_t key = programKey(pid, programNumber);
        if (const Item* item = pmtItem(key); item != nullptr)
            return item->sections > item->crcErrors;
        if (const ListedPair* listed = findListed(key))
            return listed->untimed;
        return notTimed_.beforePatFull || notTimed_.beforePat.count(key) != 0;
    }

    size_t itemBound() const override { return notTimed_.bounds.items; }

    uint32_t pmtsNotTimed() const override
    {
        if (!listingKnown_)
            return uint32_t(notTimed_.beforePat.size());
        uint32_t count = notTimed_.pmtsLeftListing;
        for (const ListedPair& pair : listed_)
            count += pair.untimed ? 1 : 0;
        return count;
    }

    uint32_t tablesNotTimed() const override { return notTimed_.tables + pmtsNotTimed(); }

    int takeSnapshot() override
    {
        int visited = 0;
        leftOut_ = {};
        leftOut_.untimed = tablesNotTimed();
        for (const uint32_t index : inFirstSeenOrder()) {
            const Item& item = items_[index];
            if (item.due == Due::Dropped)
                continue;
            ++visited;
            if (item.sections == 0)
                continue;
            if (records_.size() >= size_t(kMaxSnapshotRecords)) {
                ++leftOut_.items;
                if (item.gaps.withTail(item.tableId).total != 0)
                    ++leftOut_.withErrors;
                continue;
            }
            records_.push_back(item.record(endIsStop_));
        }
        return visited;
    }

    const RepetitionSnapshotRecord* getSnapshotRecord(int index) override
    {
        return index >= 0 && size_t(index) < records_.size() ? &records_[size_t(index)] : nullptr;
    }

    RepetitionLeftOut getSnapshotLeftOut() override { return leftOut_; }

    void setPacketSize(uint8_t stride) override { packetSize_ = stride; }
    void countSyncLoss() override { ++syncLoss_; }
    void countBytesWithoutSync(uint64_t bytes) override { bytesWithoutSync_ += bytes; }
    void markTransportStreamFound() override { streamFound_.store(true, std::memory_order_relaxed); }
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
    uint32_t getSyncLossCount() override { return syncLoss_; }
    uint64_t getBytesWithoutSync() override { return bytesWithoutSync_; }
    bool isTransportStreamFound() override { return streamFound_.load(std::memory_order_relaxed); }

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
    uint32_t getPidCrcErrorCount(uint16_t pid) override
    {
        const auto found = pidCrcErrors_.find(pid);
        return found != pidCrcErrors_.end() ? found->second : 0;
    }
    uint32_t getPtsErrorCount() override { return ptsErrors_.load(std::memory_order_relaxed); }
    uint32_t getEitPfErrorCount() override { return eitPfErrors_.load(std::memory_order_relaxed); }
    uint32_t getPidSectionTotal() override { return partialTotal_; }
    uint32_t getPidSectionCount(uint16_t pid) override { return pid < 8192 ? partial_[pid] : 0; }
    uint32_t getPidSectionMax(uint16_t pid) override { return pid < 8192 ? maxSections_[pid] : 0; }

    uint32_t patViolations() override
    {
        const Item* pat = find(kPatPid, kPatTableId);
        return pat != nullptr ? pat->gaps.withTail(kPatTableId).over500ms : 1;
    }
    uint32_t pmtViolations() override { return sum(kPmtTableId, &RepetitionCounters::over500ms); }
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

    uint32_t totalViolations() override { return sum(std::nullopt, &RepetitionCounters::total); }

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

    // The items by the position of their first section, whatever order their sections reached the
    // monitor in.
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

    // The index of a new item; -1 when the bounded items are at their bound already: every PMT (one per
    // program) and every table of the PIDs from 0x0020 on. The other tables of the PIDs below, the
    // PAT and the DVB SI among them, are at most 32 x 256.
    int32_t makeItem(uint16_t pid, uint8_t tableId, uint64_t position, Due due)
    {
        if (pid >= kFirstBoundedPid || tableId == kPmtTableId) {
            if (notTimed_.items >= notTimed_.bounds.items)
                return -1;
            ++notTimed_.items;
        }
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
    // index in items_, or -1 for a table without one (counted once).
    int32_t findOrMake(uint16_t pid, uint8_t tableId, uint64_t position)
    {
        int32_t slot = pidSlot_[pid];
        if (slot < 0) {
            std::array<int32_t, 256> none;
            none.fill(kNoItem);
            tableIndex_.push_back(none);
            slot = static_cast<int32_t>(tableIndex_.size() - 1);
            pidSlot_[pid] = slot;
        }
        int32_t& index = tableIndex_[size_t(slot)][tableId];
        if (index == kNoItem) {
            index = makeItem(pid, tableId, position, Due::Listed);
            if (index < 0) {
                // A table whose item could not be made, counted once.
                index = kUntimed;
                ++notTimed_.tables;
                notTimed_.tableIds.set(tableId);
            }
        }
        return index;
    }

    bool hasTable(uint8_t tableId) const
    {
        if (notTimed_.tableIds.test(tableId))
            return true;
        for (const Item& item : items_)
            if (item.tableId == tableId && item.sections != 0)
                return true;
        return false;
    }

    // A counter over the items of a table_id (every item without one), with the PMTs: a program
    // the PAT lists whose PMT never came there counts the stretch from its listing to the end, over
    // the limit, as one repetition over it, as for a PMT that came and stopped.
    uint32_t sum(std::optional<uint8_t> tableId, Counter counter) const
    {
        uint32_t total = 0;
        for (const Item& item : items_)
            if (!tableId || item.tableId == *tableId)
                total += item.gaps.withTail(item.tableId).*counter;
        if (!tableId || *tableId == kPmtTableId) {
            for (const ListedPair& pair : listed_) {
                RepetitionCounters neverSent;
                checkRepetition(neverSent, kPmtTableId, pair.neverSentTicks);
                total += neverSent.*counter;
            }
        }
        return total;
    }

    static constexpr uint16_t kFirstBoundedPid = 0x0020;
    static constexpr int32_t kNoItem = -1;
    static constexpr int32_t kUntimed = -2;

    static uint32_t programKey(uint16_t pid, uint16_t program) { return (uint32_t(pid) << 16) | program; }

    // A section the clock cannot time yet waits (in the order the sections came) for the PCR
    // after it; those it can time now are timed.
    void wait(uint64_t position, SubTableRole role, int32_t item, uint64_t dueFrom)
    {
        waiting_.push_back({position, dueFrom, uint32_t(item), role});
        const std::optional<uint64_t> settled = clock_ != nullptr ? clock_->settledPosition() : std::nullopt;
        while (!waiting_.empty() &&
               ((settled && waiting_.front().position <= *settled) || waiting_.size() > kMaxWaitingSections))
            timeFirstWaiting();
    }

    // A table due at the end of the input that sent no section for longer than its limit before the
    // end counts one more repetition over the limit: a table that stops is an error like one that
    // comes late. Its last section is any of the item's, so a sub-table that stopped while its
    // table went on is not the table stopping; a PMT listed anew and not sent since counts from
    // where it was listed. Without a time for the end, nothing is claimed.
    void measureStretchesToEnd()
    {
        endIsStop_ = inputStopped_.load(std::memory_order_relaxed);
        for (Item& item : items_)
            item.gaps.tailTicks = 0, item.gaps.tailOver = false;
        for (ListedPair& pair : listed_)
            pair.neverSentTicks = 0;
        const std::optional<int64_t> endTicks = clock_ != nullptr ? clock_->ticksAt(clock_->position()) : std::nullopt;
        if (!endTicks)
            return;
        // A program the PAT lists whose PMT never came there: from its listing to the end.
        for (ListedPair& pair : listed_) {
            if (pair.untimed || programIndex_.count(pair.key) != 0)
                continue;
            if (const std::optional<int64_t> since = clock_->ticksAt(pair.since))
                pair.neverSentTicks = forward(*since, *endTicks);
        }
        for (Item& item : items_) {
            if (repetitionLimitMs(item.tableId) == 0 || item.due != Due::Listed)
                continue;
            std::optional<int64_t> from = item.gaps.begun ? std::optional<int64_t>(item.gaps.fromTicks) : std::nullopt;
            if (item.dueAfresh)
                if (const std::optional<int64_t> since = clock_->ticksAt(item.dueSince))
                    from = std::max(from.value_or(*since), *since);
            if (from)
                item.gaps.measureTail(item.tableId, *from, *endTicks);
        }
    }

    ListedPair* findListed(uint32_t key)
    {
        const auto at = std::lower_bound(listed_.begin(), listed_.end(), ListedPair{key});
        return at != listed_.end() && at->key == key ? &*at : nullptr;
    }

    Item* pmtItem(uint32_t key)
    {
        const auto found = programIndex_.find(key);
        return found != programIndex_.end() ? &items_[size_t(found->second)] : nullptr;
    }

    // A pair the PAT no longer lists: its PMT is no longer due (one counted as not timed stays
    // counted).
    void leave(const ListedPair& pair)
    {
        programPcrPids_.leave(pair.key);
        if (pair.untimed)
            ++notTimed_.pmtsLeftListing;
        if (Item* item = pmtItem(pair.key); item != nullptr && item->due == Due::Listed) {
            item->due = Due::Left;
            item->dueAfresh = false;
        }
    }

    // A pair the PAT lists anew: its PMT is due from where it was listed (an item that has none yet
    // takes that from the listing when its first section comes).
    void come(const ListedPair& pair)
    {
        if (Item* item = pmtItem(pair.key); item != nullptr) {
            item->due = Due::Listed;
            item->dueAfresh = true;
            item->dueSince = pair.since;
        }
    }

    // A PMT section of a program the PAT lists on its PID counts in that program's item; one of a
    // program outside the PAT counts in no item (a CRC error it carried was counted as it came),
    // whichever filters read the PID meanwhile, so an interval never spans a stretch in which the
    // program was out, and only a listed program's PMT names the PCR PID of the clock. Before any
    // whole PAT every section counts as it came, in an unjudged item that the first whole PAT keeps
    // or drops (judgeCountedBeforeFirstPat); without one none is due. A section too short for its
    // program_number is no PMT of any program.
    void countPmt(const PmtSection& section)
    {
        if (!section.key.longForm || !section.key.keyed)
            return;
        const uint32_t key = programKey(section.pid, section.key.extension);
        ListedPair* listed = listingKnown_ ? findListed(key) : nullptr;
        if (listingKnown_ && listed == nullptr)
            return;
        if (listed != nullptr && section.pcrPid >= 0)
            namePcrPid(key, uint16_t(section.pcrPid), section.position);
        uint64_t dueFrom = kNoPosition;
        auto found = programIndex_.find(key);
        if (found == programIndex_.end()) {
            const int32_t index =
                makeItem(section.pid, kPmtTableId, section.position, listed != nullptr ? Due::Listed : Due::Unjudged);
            if (index < 0) {
                noRoomFor(key, listed);
                return;
            }
            found = programIndex_.emplace(key, index).first;
            if (listed != nullptr) {
                dueFrom = listed->since;
                // Without room before, it found room the first PAT gave back: timed from here on.
                listed->untimed = false;
            }
        }
        Item& item = items_[size_t(found->second)];
        if (item.due == Due::Unjudged && section.pcrPid >= 0)
            item.notePcrPidBeforePat(uint16_t(section.pcrPid), section.position);
        if (item.dueAfresh)
            dueFrom = item.dueSince;
        item.dueAfresh = false;
        wait(section.position, item.onSection(section.key, section.crcOk), found->second, dueFrom);
    }

    // A listed program's PMT names the PID its PCR_PID.
    void namePcrPid(uint32_t program, uint16_t pcrPid, uint64_t position)
    {
        pcrPidNamedAt_[pcrPid] = std::min(pcrPidNamedAt_[pcrPid], position);
        programPcrPids_.name(program, pcrPid);
    }

    // The first whole PAT judges the PMTs counted before it, as they came: one of a program it lists
    // on its PID is due from then on (it was there before the PAT: no stretch from the PAT) and names
    // the PCR PIDs it named; any other is dropped, with its sections still waiting for the clock, as
    // if it had never been counted (its CRC errors stay counted), and gives its room back.
    void judgeCountedBeforeFirstPat()
    {
        bool anyDropped = false;
        for (auto it = programIndex_.begin(); it != programIndex_.end();) {
            Item& item = items_[size_t(it->second)];
            if (findListed(it->first) != nullptr) {
                item.due = Due::Listed;
                for (const NamedPcrPid& named : item.pcrPidsBeforePat)
                    namePcrPid(it->first, named.pid, named.position);
                item.pcrPidsBeforePat = {};
                ++it;
                continue;
            }
            Item blank;
            blank.pid = item.pid;
            blank.tableId = item.tableId;
            blank.firstPosition = item.firstPosition;
            blank.due = Due::Dropped;
            item = blank;
            --notTimed_.items;
            anyDropped = true;
            it = programIndex_.erase(it);
        }
        if (anyDropped)
            std::erase_if(waiting_, [this](const WaitingSection& w) { return items_[w.item].due == Due::Dropped; });
        // A PMT without room for its item: still counted when listed, no more when not. Past the
        // bound of those kept, any listed program without an item may have been one: it is counted
        // as not timed (as the early PMT watch counts it as read), never called unsent.
        for (ListedPair& pair : listed_) {
            if (programIndex_.count(pair.key) != 0)
                continue;
            pair.untimed = notTimed_.beforePatFull || notTimed_.beforePat.count(pair.key) != 0;
        }
        notTimed_.beforePat.clear();
        notTimed_.beforePatFull = false;
    }

    // A PMT section without room for its item: its pair counted while listed; before any whole PAT
    // kept for that PAT to judge, within the bound.
    void noRoomFor(uint32_t key, ListedPair* listed)
    {
        if (listed != nullptr)
            listed->untimed = true;
        else if (notTimed_.beforePat.size() < notTimed_.bounds.untimedBeforePat || notTimed_.beforePat.count(key) != 0)
            notTimed_.beforePat.insert(key);
        else
            notTimed_.beforePatFull = true;
    }

    // Without a time for its position the section stays untimed.
    void timeFirstWaiting()
    {
        const WaitingSection section = waiting_.front();
        waiting_.pop_front();
        if (clock_ == nullptr)
            return;
        const std::optional<int64_t> ticks = clock_->ticksAt(section.position);
        if (!ticks)
            return;
        const std::optional<int64_t> dueFrom =
            section.dueFrom != kNoPosition ? clock_->ticksAt(section.dueFrom) : std::nullopt;
        items_[section.item].onTime(section.role, *ticks, dueFrom);
    }

    PidStatistics* pidStatistics_;
    uint8_t packetSize_ = 188;
    uint32_t syncLoss_ = 0;
    uint64_t bytesWithoutSync_ = 0;
    // Set on the demux read thread, asked also where a Stop cuts the input (StopCut).
    std::atomic<bool> streamFound_{false};
    uint32_t crcErrors_ = 0;
    std::map<uint16_t, uint32_t> pidCrcErrors_;  // of each PID's sections (at most 8192 PIDs)
    std::atomic<uint32_t> ptsErrors_{0};
    uint32_t pointerFieldErrors_ = 0;
    std::atomic<uint32_t> eitPfErrors_{0};
    std::atomic<bool> inputStopped_{false};
    const StreamClock* clock_;
    // Where a PMT of a listed program first named each PID its PCR_PID (kNoPosition: none did).
    std::array<uint64_t, 8192> pcrPidNamedAt_{};
    ProgramPcrPids programPcrPids_;
    std::array<uint32_t, 8192> partial_{};
    uint32_t partialTotal_ = 0;
    std::array<uint16_t, 8192> maxSections_{};
    // Items in the order made, found through the PID's slot and then the table_id (kUntimed: a
    // table without room for its item); a PMT's through its (PID, program).
    std::vector<Item> items_;
    std::array<int32_t, 8192> pidSlot_{};
    std::vector<std::array<int32_t, 256>> tableIndex_;
    std::map<uint32_t, int32_t> programIndex_;
    // The bounded items made, and what found no room among them.
    NotTimed notTimed_;
    std::deque<WaitingSection> waiting_;
    std::vector<RepetitionSnapshotRecord> records_;
    RepetitionLeftOut leftOut_;
    // The end of the input endInput measured is where the scan was stopped.
    bool endIsStop_ = false;
    // The SI cache's PAT: whether it took a whole version yet, and the (PMT PID, program) pairs
    // that version lists, sorted.
    bool listingKnown_ = false;
    std::vector<ListedPair> listed_;
};

} // namespace

uint32_t repetitionLimitMs(uint8_t tableId)
{
    const LimitRow* row = limitOf(tableId);
    return row != nullptr ? row->limitMs : 0;
}

std::unique_ptr<TableRepetitionMonitor> newTableRepetitionMonitor(PidStatistics* pidStatistics,
                                                                  const StreamClock* clock, RepetitionBounds bounds)
{
    return std::unique_ptr<TableRepetitionMonitor>(
        new (std::nothrow) TableRepetitionMonitorImpl(pidStatistics, clock, bounds));
}

} // namespace orv
