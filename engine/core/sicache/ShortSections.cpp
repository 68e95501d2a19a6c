#include "engine/core/sicache/ShortSections.h"

#include <algorithm>
#include <limits>

#include "engine/core/sicache/RoutedSection.h"

namespace orv {

void ShortSections::note(const RoutedSection& section)
{
    // A short section (section_syntax_indicator 0: a TDT, a TOT) has no header after its
    // section_length: what the long header's fields would be are its table's bytes (the UTC_time).
    const bool longHeader = section.sectionSyntaxIndicator != 0;
    const uint16_t extension = longHeader ? section.tableIdExtension : 0;
    const auto same = [&](const Record& record) {
        return record.tableId == section.tableId && record.pid == section.pid && record.tableIdExtension == extension;
    };
    if (auto found = std::find_if(records_.begin(), records_.end(), same); found != records_.end()) {
        if (found->count < std::numeric_limits<uint32_t>::max())
            ++found->count;
        return;
    }
    if (records_.size() >= kKept) {
        ++others_;
        return;
    }
    records_.push_back({section.tableId, section.pid, extension, longHeader ? section.versionNumber : uint8_t{0},
                        longHeader ? section.sectionNumber : uint8_t{0}, section.sectionLength, 1});
}

void ShortSections::clear()
{
    records_.clear();
    others_ = 0;
}

}  // namespace orv
