#pragma once

#include <cstdint>

namespace orv {

class DescriptorIterator;

// The content management signalling of one loop (a service of an SDT, a loop of a NIT), read
// from its FTA_content_management_descriptors (0x7E).
struct ContentManagementSignalling {
    bool present = false;  // the loop holds at least one such descriptor
    // Of the last one: 2 x user_defined + 3 x do_not_scramble + 4 x
    // control_remote_access_over_internet + do_not_apply_revocation + 5; a descriptor whose
    // descriptor_length is not 1 reads as all fields 0 (5). 0 without a descriptor.
    uint32_t value = 0;

    bool operator==(const ContentManagementSignalling&) const = default;
};

// How the signalling of one loop changed between two versions of its table.
enum class ContentManagementChange : uint8_t { None, Added, Removed, Changed };

constexpr ContentManagementChange compareContentManagement(const ContentManagementSignalling& before,
                                                           const ContentManagementSignalling& now)
{
    if (now.present && !before.present)
        return ContentManagementChange::Added;
    if (before.present && !now.present)
        return ContentManagementChange::Removed;
    if (now.present && now.value != before.value)
        return ContentManagementChange::Changed;
    return ContentManagementChange::None;
}

// Walks `descriptors` (the loop's 0x7E descriptors, rewound first; null for none).
ContentManagementSignalling readContentManagementState(DescriptorIterator* descriptors);

}  // namespace orv
