#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>

#include "engine/model/crids/CridGroup.h"

namespace orv {

class DefaultAuthorityTable;

// The CRIDs of one kind (programme, series or recommendation) of an input, one bucket of records
// per distinct CRID, without duplicates (CridRecord::equals). The set owns its records.
//
// A CRID is keyed by its first kKeyBytes bytes, its length included: CRIDs that share those
// bytes are one CRID, while a CRID holding a 0x00 is not its own prefix. Buckets come in byte
// order of their keys (bytes unsigned, a key before every longer key that starts with it).
class CridSet {
public:
    static constexpr std::size_t kKeyBytes = 128;
    // A bucket holds at most 1023 records of its CRID; further distinct ones are dropped.
    static constexpr std::size_t kMaxRecordsPerCrid = 1023;
    // A group list holds at most 12227 groups: those of the lowest CRIDs in byte order.
    static constexpr std::size_t kMaxGroups = 12227;

    // The authority table is handed to every group the set makes (it may be null).
    explicit CridSet(const DefaultAuthorityTable* authorities) : authorities_(authorities) {}
    CridSet(const CridSet&) = delete;
    CridSet& operator=(const CridSet&) = delete;

    // Releases every record.
    void clear() { buckets_.clear(); }
    // Takes the record: kept in the bucket of its CRID unless the bucket holds an equal record or
    // is full (then released); 0. -1 for a record without CRID bytes (or none), which is released
    // as well.
    int add(std::unique_ptr<CridRecord> record);
    // A new list with one group per CRID, in byte order (empty when the set holds none). The groups
    // borrow the buckets: the list is released before the set is cleared or released.
    std::unique_ptr<CridGroupList> buildGroups() const;
    std::size_t countCrids() const { return buckets_.size(); }

private:
    const DefaultAuthorityTable* authorities_;
    // std::string orders by unsigned bytes, a prefix first; map nodes never move, so the groups'
    // references stay valid while the set lives.
    std::map<std::string, CridRecordList> buckets_;
};

}  // namespace orv
