#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace orv {

class ContentIdentifierEntry;
class EitEvent;
class EitTable;

// One CRID as an EIT event carried it (content_identifier_descriptor, TS 102 323): the service
// and event, the crid_type and crid_location, the CRID bytes and the event's name as broadcast.
// The name is kept as its raw bytes and decoded only when a reader asks (see CridOccurrence), so
// a long schedule costs the names' bytes, not a decoded copy per occurrence.
class CridRecord {
public:
    // Most CRID bytes: crid_length is one byte.
    static constexpr std::size_t kMaxCridBytes = 255;

    struct Identity {
        uint16_t originalNetworkId = 0;
        uint16_t transportStreamId = 0;
        uint16_t serviceId = 0;
        uint16_t eventId = 0;
    };

    // crid may be empty (a referenced CRID, location 1, carries no bytes); at most kMaxCridBytes
    // are kept. eventName is null for an event without a short_event_descriptor.
    CridRecord(const Identity& identity, uint8_t cridType, uint8_t cridLocation, std::span<const uint8_t> crid,
               const std::span<const uint8_t>* eventName);

    uint16_t getOriginalNetworkId() const { return identity_.originalNetworkId; }
    uint16_t getTransportStreamId() const { return identity_.transportStreamId; }
    uint16_t getServiceId() const { return identity_.serviceId; }
    uint16_t getEventId() const { return identity_.eventId; }
    uint8_t getCridType() const { return cridType_; }
    uint8_t getCridLocation() const { return cridLocation_; }
    bool hasCrid() const { return !crid_.empty(); }
    // The CRID bytes, NUL-terminated (a CRID may hold a 0x00 of its own: getCridBytes has them
    // all); null without CRID bytes.
    const char* getCrid() const { return crid_.empty() ? nullptr : crid_.c_str(); }
    std::span<const uint8_t> getCridBytes() const
    {
        return {reinterpret_cast<const uint8_t*>(crid_.data()), crid_.size()};
    }
    bool hasEventName() const { return hasEventName_; }
    // The event_name field as broadcast (DVB text, undecoded).
    std::span<const uint8_t> getEventNameBytes() const { return eventName_; }

    // Same crid_type, identifiers and event_id, and both carry the same CRID bytes; crid_location
    // and the event name take no part.
    bool equals(const CridRecord& other) const;

private:
    Identity identity_;
    uint8_t cridType_;
    uint8_t cridLocation_;
    bool hasEventName_;
    std::string crid_;
    std::vector<uint8_t> eventName_;
};

// The record of one CRID entry of an event of the EIT: the EIT's identifiers, the event's
// event_id and name, the entry's crid_type, crid_location and CRID bytes (only those inside the
// descriptor, however long crid_length claims the CRID to be). The event's name comes through
// the table's own name reader, so this may run inside a walk of the event's descriptors.
std::unique_ptr<CridRecord> makeCridRecord(const EitTable& eit, EitEvent& event, const ContentIdentifierEntry& entry);

}  // namespace orv
