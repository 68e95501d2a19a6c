/*
 * Sorts records into ordered buckets by the leading bytes of their CRID and hands each bucket out
 * as a group that reads it in place.
 */
#include "engine/model/crids/CridSet.h"

#include <algorithm>

namespace orv {

int CridSet::add(std::unique_ptr<CridRecord> record)
{
    if (!record || !record->hasCrid())
        return -1;
    const std::span<const uint8_t> crid = record->getCridBytes();
    const std::string key(reinterpret_cast<const char*>(crid.data()), std::min(crid.size(), kKeyBytes));
    CridRecordList& bucket = buckets_[key];
    // equals compares whole CRIDs while the key stops at 128 bytes: two 200-byte CRIDs that first
    // differ at byte 150 share a bucket, yet both records are kept.
    const bool duplicate = std::any_of(bucket.begin(), bucket.end(),
                                       [&](const std::unique_ptr<CridRecord>& kept) { return kept->equals(*record); });
    if (!duplicate && bucket.size() < kMaxRecordsPerCrid)
        bucket.push_back(std::move(record));
    return 0;
}

std::unique_ptr<CridGroupList> CridSet::buildGroups() const
{
    auto groups = std::make_unique<CridGroupList>();
    groups->reserve(std::min(buckets_.size(), kMaxGroups));
    for (const auto& [key, records] : buckets_) {
        if (groups->size() >= kMaxGroups)
            break;
        groups->push_back(std::make_unique<CridGroup>(records, authorities_));
    }
    return groups;
}

}  // namespace orv
