#include "engine/core/sicache/ShortSections.h"

#include <algorithm>
#include <limits>

#include "engine/core/sicache/RoutedSection.h"

namespace orv {

void ShortSections::note(const RoutedSection& section)
{
    const auto same = [&](const Record& record) {
        return record.tableId == section.tableId && record.pid == section.pid &&
               record.tableIdExtension == section.tableIdExtension;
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
    records_.push_back({section.tableId, section.pid, section.tableIdExtension, section.versionNumber,
                        section.sectionNumber, section.sectionLength, 1});
}

void ShortSections::clear()
{
    records_.clear();
    others_ = 0;
}

}  // namespace orv
