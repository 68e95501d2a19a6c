#include "engine/core/demux/SectionSpec.h"

#include "engine/core/demux/DemuxFilterRegistry.h"

#include <cstring>

namespace orv {

namespace {
// Section byte compared at each match position.
constexpr size_t kPositions[SectionSpec::kMatchBytes] = {0, 3, 4, 5, 6, 7, 8, 9};
// table_id, the flags and section_length.
constexpr size_t kSectionHeader = 3;
}

SectionSpec::SectionSpec(DemuxFilterRegistry* registry, uint8_t id, FilterHandle* owner)
    : registry_(registry), id_(id), owner_(owner)
{
}

SectionSpec::~SectionSpec()
{
    if (registry_)
        registry_->releaseId(id_);
}

int SectionSpec::setMatch(size_t length, const uint8_t* match, const uint8_t* mask)
{
    if (length > kMatchBytes)
        return -1;
    std::memset(match_, 0, sizeof match_);
    std::memset(mask_, 0, sizeof mask_);
    if (length > 0 && match)
        std::memcpy(match_, match, length);
    if (length > 0 && mask)
        std::memcpy(mask_, mask, length);
    matchLength_ = length;
    return 0;
}

bool SectionSpec::matches(const uint8_t* section, size_t sectionLength) const
{
    // Any section with a whole header: one shorter than its table's fixed fields (a TDT cut
    // short, say) reaches what reads it, which names it.
    if (section == nullptr || sectionLength < kSectionHeader)
        return false;
    for (size_t i = 0; i < kMatchBytes; ++i) {
        const size_t at = kPositions[i];
        const uint8_t byte = at < sectionLength ? section[at] : 0;
        if ((byte & uint8_t(~mask_[i])) != match_[i])
            return false;
    }
    return true;
}

} // namespace orv
