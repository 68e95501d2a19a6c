/*
 * Walks a descriptor loop and calls back for each tag outside the allowed list, until a scoping
 * descriptor with a non-zero value ends the walk.
 */
#include "engine/model/rules/tables/DescriptorPlacement.h"

#include <algorithm>

#include "engine/model/rules/DescriptorRuleDispatch.h"
#include "engine/si/descriptors/DescriptorLoop.h"

namespace orv {

namespace {

constexpr uint8_t kTagRegistration = 0x05;
constexpr uint8_t kTagPrivateDataIndicator = 0x0F;
constexpr uint8_t kTagPrivateDataSpecifier = 0x5F;

bool isScopingTag(uint8_t tag)
{
    return tag == kTagRegistration || tag == kTagPrivateDataIndicator || tag == kTagPrivateDataSpecifier;
}

}  // namespace

void findMisplacedDescriptors(DescriptorIterator* descriptors, std::span<const uint8_t> allowedTags,
                              const std::function<void(uint8_t)>& misplaced)
{
    if (descriptors == nullptr)
        return;
    descriptors->rewind();
    while (descriptors->hasNext()) {
        const DescriptorAccessor* descriptor = descriptors->next();
        if (descriptor == nullptr)
            continue;
        const uint8_t tag = descriptor->getTag();
        // Tested before the lookup, so the descriptor that opens the private part is not reported
        // itself. A 0x5F with value 0 does not end the walk and is looked up like other tags; with
        // value 1 it does.
        if (isScopingTag(tag) && scopingValueOf(*descriptor) != 0)
            return;
        if (std::find(allowedTags.begin(), allowedTags.end(), tag) == allowedTags.end())
            misplaced(tag);
    }
}

}  // namespace orv
