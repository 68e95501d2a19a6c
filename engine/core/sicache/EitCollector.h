#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/core/sicache/EitLeftOut.h"
#include "engine/core/sicache/ListenerLists.h"
#include "engine/core/sicache/SectionCollector.h"
#include "engine/si/tables/EitTable.h"

namespace orv {

class ReceiverProfile;

// The EIT sections of one service: the event loops of its present/following sections and of its
// schedule sections. A schedule node is keyed by (day of its first event, section slot within the
// day), and days before the schedule's current first day are freed as soon as a later first day
// is seen, so the store holds at most one full schedule however long the stream runs.
class EitServiceStore final : public EitSectionSource {
public:
    // What the stores' byte budget counts for a store and for each stored section besides its
    // event loop (the store's own record, a node of a list and its place in the map).
    static constexpr uint64_t kStoreBytes = 320;
    static constexpr uint64_t kNodeBytes = 96;

    EitServiceStore(uint16_t originalNetworkId, uint16_t transportStreamId, uint16_t serviceId);

    // The most bytes the section would add to a new store (kStoreBytes with it), and to this one:
    // its node when the store has none for it, and its event loop where it is longer than the one
    // the node holds. A section that would not be stored adds nothing.
    static uint64_t bytesOfNewStore(const RoutedSection& section);
    uint64_t mostBytesAdded(const RoutedSection& section) const;

    // Stores the section's event loop (see the class comment); a repeat of the stored version of a
    // node changes nothing.
    void addSection(const RoutedSection& section);

    // EitSectionSource
    uint16_t getPid() const override { return pid_; }
    uint8_t getLastKind() const override;
    void forEachSection(uint8_t kind, const std::function<void(const StoredEitSection&)>& visit) const override;
    std::optional<uint64_t> heldAtEndMs() const override { return heldAtEndMs_; }

    uint16_t getOriginalNetworkId() const { return originalNetworkId_; }
    uint16_t getTransportStreamId() const { return transportStreamId_; }
    uint16_t getServiceId() const { return serviceId_; }
    // kind 0: both the present and the following section are stored; any other kind: true.
    bool isComplete(uint8_t kind) const;
    // A schedule section replaced an earlier version of the same node, or a present/following
    // section completed the pair of a version after an earlier version of the table was stored.
    bool isUpdated() const { return updated_; }
    // One section of a two-section present/following table is stored and the other is not
    // (either may come first), and this version of it has not been handed on as held yet.
    bool isHeldIncomplete() const;
    // The present/following sections stored belong to another table than a section of this
    // table_id and version_number (a new version begins with it).
    bool isOtherTable(uint8_t tableId, uint8_t versionNumber) const;
    // A section of this table_id and version_number belongs to the present/following table that
    // the stored one replaced, while the stored one still waits for one of its sections: the
    // stream still repeats a section of the old version before it sends the new one.
    bool isSuperseded(uint8_t tableId, uint8_t versionNumber) const;
    // Remembers that the held section's version has been handed on as held.
    void markHeldOffered();
    // Where the stream was when the first section of the present/following table's version came.
    uint64_t getPresentFollowingSince() const { return presentFollowingSince_; }
    // The present/following table is handed on held, because the input ended or its next version
    // began, after this much stream since its version began (none: the stream gives no rate).
    void setHeldAtEnd(std::optional<uint64_t> ms) { heldAtEndMs_ = ms; }
    // The first schedule event with this event_id: its 12-byte header and descriptors; empty
    // when there is none.
    std::span<const uint8_t> findEvent(uint16_t eventId) const;

    // The schedule's first day, a wide MJD (0 before the first schedule section).
    uint32_t getBaseDay() const { return baseDay_; }
    uint16_t getNodeCount() const { return nodeCount_; }
    uint16_t getPresentFollowingCount() const { return presentFollowingCount_; }
    size_t getScheduleNodeCount() const { return schedule_.size(); }
    // Bytes of every stored event loop.
    uint32_t getTotalBytes() const { return totalBytes_; }
    // What the byte budget counts for the store: kStoreBytes, kNodeBytes per stored section and
    // the event loops.
    uint64_t heldBytes() const
    {
        return kStoreBytes + (presentFollowing_.size() + schedule_.size()) * kNodeBytes + totalBytes_;
    }
    // Sections of the service were turned away by the byte budget.
    bool isCut() const { return cut_; }
    void markCut() { cut_ = true; }
    // The walk over the schedules ended before it came to this store (the scan was stopped).
    bool isUndelivered() const { return undelivered_; }
    void markUndelivered() { undelivered_ = true; }

private:
    struct Node {
        uint8_t tableId = 0xFF;
        uint8_t sectionNumber = 0xFF;
        uint8_t versionNumber = 0xFF;
        uint8_t lastSectionNumber = 0xFF;
        std::vector<uint8_t> eventLoop;  // empty for a section without events
    };
    // (day << 16) + slot, ascending.
    using NodeList = std::map<uint32_t, Node>;

    // A present/following table: (table_id << 8) | version_number.
    static constexpr uint16_t kNoTable = 0xFFFF;
    static uint16_t tableOf(uint8_t tableId, uint8_t versionNumber)
    {
        return static_cast<uint16_t>(tableId << 8 | versionNumber);
    }
    // The section's own bytes (what follows its section_length is not part of it).
    static std::span<const uint8_t> ownBytes(const RoutedSection& section);
    // The key of the node that holds the section; none when it is not stored (a schedule section
    // without an event).
    static std::optional<uint32_t> nodeKeyOf(const RoutedSection& section, std::span<const uint8_t> bytes);
    // Bytes of the event loop stored for the section (none without an event).
    static size_t eventLoopBytes(std::span<const uint8_t> bytes);
    // Drops the stored present/following sections: they belong to the table before.
    void dropPresentFollowing();
    void moveBaseDay(uint32_t base);
    // The one section of a two-section present/following table that is stored while the other is
    // not; null when both or neither are.
    const Node* loneSection() const;

    uint16_t pid_ = 0x1FFF;
    uint16_t originalNetworkId_;
    uint16_t transportStreamId_;
    uint16_t serviceId_;
    uint8_t lastTableId_ = 0xFF;
    uint32_t baseDay_ = 0;
    uint16_t nodeCount_ = 0;
    uint16_t presentFollowingCount_ = 0;
    uint32_t totalBytes_ = 0;
    bool updated_ = false;
    bool cut_ = false;
    bool undelivered_ = false;
    // The present/following table last handed on as held.
    uint16_t heldOffered_ = kNoTable;
    // The table whose sections are stored in presentFollowing_ (every one of them is of it), where
    // the stream was when its first section came, and the table it replaced.
    uint16_t presentFollowingTable_ = kNoTable;
    uint64_t presentFollowingSince_ = 0;
    uint16_t replacedTable_ = kNoTable;
    std::optional<uint64_t> heldAtEndMs_;
    NodeList presentFollowing_;
    NodeList schedule_;
};

// The collector of every EIT table_id (0x4E-0x6F, and 0xD1 which it drops with the schedules):
// keeps one store per service, keyed by (transport_stream_id << 16) | service_id (the
// original_network_id is not part of the key), tells the waiting listeners when the present and
// following sections of a service are both stored and the delivered ones at each new version, and
// builds EIT tables from a store on request. A present/following table is only ever built from
// the sections of one version of one table_id: a section of another one begins a new table, and
// the section of the one before that waited alone for its partner is offered as held (kind 1)
// before it goes; so is one still waiting at the end of the input. Each version is offered once.
// Sections of the replaced table that still come while the new one waits for its partner section
// are passed over: they were handed on with their own table.
// Schedule sections are kept only while the receiver profile's EIT-schedule flag is set.
//
// The stores of an input are bounded (EitStoreLimits): a service first seen when the bound of
// services is reached, or when its section would pass the byte budget, gets no store, and a
// section that would take a kept store past the budget is not kept; both are counted (leftOut),
// so that a stream naming services without end holds the same memory past the bound.
class EitCollector final : public SectionCollector {
public:
    static constexpr uint8_t kNotifiedTableId = 0xFF;
    // Distinct services turned away that the count tells apart.
    static constexpr size_t kCountedServices = (size_t{1} << 18) / 4 * 3;

    explicit EitCollector(const ReceiverProfile* profile, EitStoreLimits limits = {});
    ~EitCollector() override;

    // From the next section on (the stores already kept stay).
    void setLimits(const EitStoreLimits& limits) { limits_ = limits; }
    const EitStoreLimits& limits() const { return limits_; }
    // What the stores of this input turned away, and whether a Stop kept EIT from the listeners.
    EitLeftOut leftOut() const;
    // The present/following of the service was not asked for: the bound of services was
    // reached by the requests made before.
    void noteUnasked(uint16_t transportStreamId, uint16_t serviceId);
    // A table of the service was not handed on to the listeners, or its present/following was
    // not asked for (the scan was stopped): its EIT may be missing from the tables
    // (mayBeMissing), also when its store is made only by sections that come later.
    void markUndelivered(uint16_t transportStreamId, uint16_t serviceId);
    // EIT of the service may have come and not be in the tables: a section of it was turned away,
    // its present/following was not asked for, a store would have been needed for it when
    // turned-away services were too many to tell apart, or the walk over the schedules was
    // stopped before its store.
    bool mayBeMissing(uint16_t transportStreamId, uint16_t serviceId) const;
    // What the byte budget counts for every store (EitServiceStore::heldBytes).
    uint64_t heldBytes() const { return heldBytes_; }

    int addListener(PendingTableListener* listener) override { return lists_.add(listener); }
    // Times how long the version of a table offered as held ran before the next one began.
    void setStreamClock(const StreamClock* clock) override { clock_ = clock; }
    // Off both lists; -1.
    int removeListener(PendingTableListener* listener) override;
    int addSection(const RoutedSection& section) override;
    // Releases every store; the listener lists stay as they are.
    int reset() override;
    int dropSubTable(uint32_t key) override;
    bool hasTable(uint8_t, int32_t) override { return false; }
    std::unique_ptr<TableObject> getTable(int32_t, uint8_t) override { return nullptr; }
    // kind 0: present/following, only when both sections are stored; 1: present/following as
    // held; 2: schedule.
    std::unique_ptr<TableObject> getEit(uint16_t originalNetworkId, uint16_t transportStreamId, uint16_t serviceId,
                                        uint8_t kind) override;
    // A walk over the schedule table of every store present now; owned by the caller.
    EitTableWalk* eitTables() override;
    // Offers every store whose present/following still lacks one of its two sections to the
    // listeners as held, in key order, each version once, each marked with the stream the clock
    // says ran since its version began; the number of stores offered.
    // Those not offered once stopped are marked undelivered (mayBeMissing).
    int offerHeld(const StreamClock* clock, const std::function<bool()>& stopped = {}) override;

    static uint32_t keyOf(uint16_t transportStreamId, uint16_t serviceId)
    {
        return static_cast<uint32_t>(transportStreamId) << 16 | serviceId;
    }
    const EitServiceStore* findStore(uint32_t key) const;
    size_t storeCount() const { return stores_.size(); }
    // Event-loop bytes held by every store.
    uint64_t totalBytes() const;
    const ListenerLists& lists() const { return lists_; }

private:
    class Walk;

    // The distinct keys of the services turned away, told apart up to kCountedServices in a
    // table of fixed size taken at the first one, so that counting them holds the same memory
    // whatever number a stream sends.
    class TurnedAway {
    public:
        void add(uint32_t key);
        bool contains(uint32_t key) const;
        uint64_t count() const { return count_; }
        // More keys came than the table tells apart.
        bool isFull() const { return full_; }
        void clear();

    private:
        static constexpr size_t kSlots = size_t{1} << 18;
        size_t slotOf(uint32_t key) const;

        std::vector<uint32_t> keys_;
        std::vector<bool> used_;
        uint64_t count_ = 0;
        bool full_ = false;
    };

    // Tells every listener that the store's present/following is held with one of its two
    // sections, and remembers it for that version.
    void offerHeld(EitServiceStore& store);
    // Gives the section to the store, the held bytes following what it then holds.
    void store(EitServiceStore& store, const RoutedSection& section);
    // Counts a section turned away: of a service without a store, or of a kept one.
    void turnAway(uint32_t key, EitServiceStore* store);
    // The walk was stopped before these stores: their schedules did not reach the tables.
    void markUndelivered(std::span<const uint32_t> keys);

    const ReceiverProfile* profile_;
    const StreamClock* clock_ = nullptr;
    EitStoreLimits limits_;
    ListenerLists lists_;
    std::map<uint32_t, std::unique_ptr<EitServiceStore>> stores_;
    uint64_t heldBytes_ = 0;
    TurnedAway turnedAway_;
    TurnedAway unasked_;
    TurnedAway undelivered_;  // services marked undelivered that had no store then
    bool storeUndelivered_ = false;  // a store was marked undelivered
    uint64_t storesCut_ = 0;
    uint64_t sectionsLeftOut_ = 0;
};

}  // namespace orv
