/*
 * Gathers one RctRecord per RCT, through a store reused for each table, until the list is taken or
 * reset.
 */
#include "engine/model/icons/ImageIconCollector.h"

#include "engine/model/icons/RctRecord.h"
#include "engine/si/tables/RctTable.h"

namespace orv {

namespace {

class RctIconCollector final : public ImageIconCollector {
public:
    void addRct(const RctTable* rct) override
    {
        // At the limit the new table is dropped, so the earliest records are the ones kept.
        if (rct == nullptr || records_.size() >= kMaxRctRecords)
            return;
        // Reading a table moves only its iterators; the table stays as it was delivered.
        if (auto record = makeRctRecord(const_cast<RctTable&>(*rct), store_))
            records_.push_back(std::move(record));
    }

    std::unique_ptr<ImageIconList> takeIcons() override
    {
        // Null, not an empty list, when nothing was recorded since the last take or reset.
        if (records_.empty())
            return nullptr;
        auto taken = std::make_unique<ImageIconList>(std::move(records_));
        records_.clear();
        return taken;
    }

    void reset() override
    {
        records_.clear();
        store_.reset();
    }

private:
    ImageIconList records_;
    ImageIconStore store_;
};

}  // namespace

std::unique_ptr<ImageIconCollector> newImageIconCollector()
{
    return std::make_unique<RctIconCollector>();
}

}  // namespace orv
