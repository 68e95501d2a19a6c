#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "engine/model/crids/CridRecord.h"

namespace orv {

class DefaultAuthorityTable;
class DvbString;
class DvbTextDecoder;

using CridRecordList = std::vector<std::unique_ptr<CridRecord>>;

// One event that carried a CRID, as the CRID lists and exports read it: a view of the record the
// CRID set holds, with the authority that completes the CRID.
class CridOccurrence {
public:
    explicit CridOccurrence(const DefaultAuthorityTable* authorities = nullptr);
    ~CridOccurrence();
    CridOccurrence(CridOccurrence&&) noexcept;
    CridOccurrence& operator=(CridOccurrence&&) noexcept;

    // The CRID begins with "crid://" (it names its own authority), or the default authorities give
    // a non-empty one for the event's service; false without a record.
    bool hasAuthority() const;
    // The default authority for the event's service ("" when none is known); "" for a CRID that
    // names its own authority. The bytes are the stream's: a writer makes them printable.
    std::string_view getAuthority() const;
    uint16_t getOriginalNetworkId() const { return record_ != nullptr ? record_->getOriginalNetworkId() : 0; }
    uint16_t getTransportStreamId() const { return record_ != nullptr ? record_->getTransportStreamId() : 0; }
    uint16_t getServiceId() const { return record_ != nullptr ? record_->getServiceId() : 0; }
    uint16_t getEventId() const { return record_ != nullptr ? record_->getEventId() : 0; }
    // The event's name, decoded now; null for an event without one. Valid until the next call, or
    // until the occurrence is aimed at another record.
    DvbString* getEventName();

    const CridRecord* getRecord() const { return record_; }
    void aim(const CridRecord* record) { record_ = record; }

private:
    bool namesItsAuthority() const;

    const DefaultAuthorityTable* authorities_;
    const CridRecord* record_ = nullptr;
    std::unique_ptr<DvbTextDecoder> decoder_;  // made at the first name asked for
};

// A walk over the occurrences of one CRID, in the order its set kept them. next() hands out the
// walk's one occurrence, aimed at the next record (null past the end).
class CridOccurrenceIterator {
public:
    CridOccurrenceIterator(const CridRecordList* records, const DefaultAuthorityTable* authorities)
        : records_(records), count_(records != nullptr ? records->size() : 0), occurrence_(authorities)
    {
    }
    bool hasNext() const { return index_ < count_; }
    CridOccurrence* next();
    std::size_t count() const { return count_; }

private:
    const CridRecordList* records_;
    std::size_t count_;
    std::size_t index_ = 0;
    CridOccurrence occurrence_;
};

// One distinct CRID of a kind with every event that carried it. The group borrows the records
// of its CRID set: a group list is released before its set is cleared.
class CridGroup {
public:
    CridGroup(const CridRecordList& records, const DefaultAuthorityTable* authorities)
        : records_(&records), authorities_(authorities)
    {
    }

    // The CRID of the group's first record, NUL-terminated; null for an empty group.
    const char* getCrid() const;
    // All its bytes (a CRID may hold a 0x00); empty for an empty group.
    std::span<const uint8_t> getCridBytes() const;
    // Each call starts a walk of its own.
    CridOccurrenceIterator occurrences() const { return CridOccurrenceIterator(records_, authorities_); }
    std::size_t countOccurrences() const { return records_->size(); }

private:
    const CridRecordList* records_;
    const DefaultAuthorityTable* authorities_;
};

// The CRID groups of one kind, in ascending byte order of their CRIDs.
using CridGroupList = std::vector<std::unique_ptr<CridGroup>>;

}  // namespace orv
