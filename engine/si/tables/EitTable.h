#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/si/descriptors/DescriptorLoop.h"
#include "engine/si/tables/TableObject.h"
#include "engine/si/time/UtcTimeHelper.h"

namespace orv {

class DvbString;
class EitTable;

// One stored EIT section of a service as its store hands it to a table: the section's numbers and
// its event loop (the bytes between the header and the CRC_32). A section that carried no event
// has an empty loop.
struct StoredEitSection {
    uint8_t tableId = 0;
    uint8_t sectionNumber = 0;
    uint8_t versionNumber = 0;
    std::span<const uint8_t> eventLoop{};
};

// The sections of one service that an EIT table is built from (the EIT collector's store).
class EitSectionSource {
public:
    virtual ~EitSectionSource() = default;
    virtual uint16_t getPid() const = 0;
    // Kind of the last section's table_id: 0 present/following actual, 1 other, 2 schedule actual,
    // 3 schedule other, 4 anything else.
    virtual uint8_t getLastKind() const = 0;
    // Every stored section of the kind (0 present/following, else schedule), in key order.
    virtual void forEachSection(uint8_t kind, const std::function<void(const StoredEitSection&)>& visit) const = 0;
    // Set when the present/following table is handed on held because the input ended or its next
    // version began: the milliseconds of stream that ran from the first section of its version
    // until then (a section still missing may just not have been due yet). None for any other
    // table, and when the stream gives no rate to measure it.
    virtual std::optional<uint64_t> heldAtEndMs() const { return std::nullopt; }
};

// One event of an EIT, filled by the event loop.
class EitEvent {
public:
    uint16_t getOriginalNetworkId() const;
    uint16_t getTransportStreamId() const;
    uint16_t getServiceId() const;
    uint16_t getEventId() const { return eventId_; }
    uint8_t getTableId() const { return tableId_; }
    uint8_t getSectionNumber() const { return sectionNumber_; }
    uint8_t getVersionNumber() const { return versionNumber_; }
    // The start_time decoded by the table's time converter; valid until its next decode.
    const UtcTime* getStartTime();
    // Seconds since MJD 0 of the start_time; 0 without one.
    int64_t getStartSeconds();
    // Duration in seconds from the six BCD digits hhmmss.
    uint32_t getDuration() const { return duration_; }
    uint8_t getRunningStatus() const { return runningStatus_; }
    uint8_t getFreeCaMode() const { return freeCaMode_; }
    uint16_t getDescriptorsLoopLength() const { return descriptorsLoopLength_; }
    // The event_name of the first short_event_descriptor (0x4D), read anew at each call; null
    // without one. Valid until the next name read of the same table.
    DvbString* getEventName();
    int reserved16() const { return 0; }
    // Every descriptor of the event, rewound to the first one; null when the loop is below 2 bytes.
    DescriptorIterator* getDescriptors();
    // The event's descriptors with this tag; null when the loop is below 2 bytes or for tag 0x7F
    // without an extension tag.
    DescriptorIterator* getDescriptorsByTag(int tag, int extensionTag);

private:
    friend class EitTable;

    std::span<const uint8_t> descriptorBytes() const;

    EitTable* table_ = nullptr;
    uint32_t recordPosition_ = 0;  // of the event record in the table's buffer
    uint8_t tableId_ = 0;
    uint8_t sectionNumber_ = 0;
    uint8_t versionNumber_ = 0;
    uint16_t eventId_ = 0;
    uint32_t duration_ = 0;
    uint8_t runningStatus_ = 0;
    uint8_t freeCaMode_ = 0;
    uint16_t descriptorsLoopLength_ = 0;
    DescriptorIterator iterator_;
};

// The events of one service from one kind of event information table: present/following
// (0x4E/0x4F) or schedule (0x50-0x6F), built from the service's store in the EIT collector. It
// has no clone: a listener copies what it needs while it has the table.
//
// The event buffer grows with the sections of the service, so no event of a large schedule is
// lost; the store it comes from keeps one section per (day, slot), which bounds it.
class EitTable : public TableObject, private EntryReader<EitEvent> {
public:
    static constexpr size_t kMaxEmptySections = 8;
    static constexpr size_t kRecordHeaderSize = 3;   // table_id, version_number, section_number
    static constexpr size_t kEventHeaderSize = 12;   // event_id .. descriptors_loop_length

    EitTable(const EitSectionSource& store, uint16_t originalNetworkId, uint16_t transportStreamId,
             uint16_t serviceId, uint8_t kind, const void* context);

    std::unique_ptr<TableObject> clone() const override { return nullptr; }
    bool equals(const TableObject*) const override { return false; }

    uint16_t getPid() const { return pid_; }
    bool isPresentFollowing() const { return kind_ == 0; }
    bool isSchedule() const { return kind_ == 1; }
    // The stream kind of the store: present/following or schedule actual.
    bool isActual() const { return streamKind_ == 0 || streamKind_ == 2; }
    uint8_t getCurrentFlag() const { return 1; }
    bool isValid() const { return true; }
    bool reserved9() const { return false; }
    bool reserved10() const { return false; }
    bool reserved11() const { return false; }
    int reserved12() const { return 0; }
    uint16_t getServiceId() const { return serviceId_; }
    uint16_t getTransportStreamId() const { return transportStreamId_; }
    uint16_t getOriginalNetworkId() const { return originalNetworkId_; }
    uint16_t getEventCount() const { return static_cast<uint16_t>(eventCount_ > 0xFFFF ? 0xFFFF : eventCount_); }
    // Every kept event (the 16-bit count stops at 0xFFFF, the loop does not).
    uint32_t getEventTotal() const { return eventCount_; }
    EntryIterator<EitEvent>* getEventLoop();
    // One of the first eight sections without events had this section_number.
    bool hasEmptySection(uint8_t sectionNumber) const;
    // A present/following table was built from its section 0 (the present one), or from a later
    // one (the following), with or without events: a table handed on held has only one of them.
    bool holdsPresentSection() const { return holdsPresent_; }
    bool holdsFollowingSection() const { return holdsFollowing_; }
    // The version_number of the sections the table was built from (of the first one, in section
    // order; 0 without any), whether or not they carried events.
    uint8_t getVersionNumber() const { return versionNumber_; }
    // A present/following table handed on held because the input ended or its next version began:
    // the milliseconds of stream its version ran until then (EitSectionSource::heldAtEndMs).
    std::optional<uint64_t> getHeldAtEndMs() const { return heldAtEndMs_; }
    const void* getContext() const { return context_; }

private:
    friend class EitEvent;

    void addSection(const StoredEitSection& section);
    EitEvent* readEntryAt(uint32_t& position) override;

    std::unique_ptr<DescriptorLoop> loop_;      // the event descriptor iterators
    std::unique_ptr<DescriptorLoop> nameLoop_;  // the event names
    std::unique_ptr<UtcTimeHelper> timeHelper_;
    EntryIterator<EitEvent> events_;
    EitEvent event_;
    const void* context_;
    uint32_t kind_ = 0;
    uint32_t emptySectionCount_ = 0;
    std::array<uint8_t, kMaxEmptySections> emptySections_{};
    uint8_t streamKind_ = 4;
    uint8_t versionNumber_ = 0;
    bool hasSection_ = false;
    bool holdsPresent_ = false;
    bool holdsFollowing_ = false;
    std::optional<uint64_t> heldAtEndMs_;
    uint16_t pid_ = 0;
    uint16_t originalNetworkId_ = 0;
    uint16_t transportStreamId_ = 0;
    uint16_t serviceId_ = 0;
    uint32_t eventCount_ = 0;
    std::vector<uint8_t> buffer_;  // event records one after another
};

// kind 0 builds the present/following table, any other value the schedule table.
std::unique_ptr<EitTable> newEitTable(const EitSectionSource& store, uint16_t originalNetworkId,
                                      uint16_t transportStreamId, uint16_t serviceId, uint8_t kind,
                                      const void* context = nullptr);

}  // namespace orv
