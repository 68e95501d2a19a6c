#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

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
    EitServiceStore(uint16_t originalNetworkId, uint16_t transportStreamId, uint16_t serviceId);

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
class EitCollector final : public SectionCollector {
public:
    static constexpr uint8_t kNotifiedTableId = 0xFF;

    explicit EitCollector(const ReceiverProfile* profile);
    ~EitCollector() override;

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
    int offerHeld(const StreamClock* clock) override;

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

    // Tells every listener that the store's present/following is held with one of its two
    // sections, and remembers it for that version.
    void offerHeld(EitServiceStore& store);

    const ReceiverProfile* profile_;
    const StreamClock* clock_ = nullptr;
    ListenerLists lists_;
    std::map<uint32_t, std::unique_ptr<EitServiceStore>> stores_;
};

}  // namespace orv
