/*
 * Reduces the content management descriptors of one loop to a presence flag and one number, which
 * compareContentManagement() can then compare between two table versions.
 */
#include "engine/model/rules/tables/ContentManagementSignalling.h"

#include "engine/si/descriptors/DescriptorLoop.h"
#include "engine/si/descriptors/dvb/FTAContentManagementDescriptor.h"

namespace orv {

ContentManagementSignalling readContentManagementState(DescriptorIterator* descriptors)
{
    ContentManagementSignalling state;
    if (descriptors == nullptr)
        return state;
    descriptors->rewind();
    while (descriptors->hasNext()) {
        DescriptorAccessor* accessor = descriptors->next();
        if (accessor == nullptr || accessor->getKind() != DescriptorKind::FTAContentManagement)
            continue;
        const auto& descriptor = static_cast<const FTAContentManagementDescriptor&>(*accessor);
        state.present = true;
        // Assigned, not added up, so the last descriptor wins. With do_not_scramble 1 and the
        // other fields 0 the value is 3 + 5 = 8.
        state.value = 2u * descriptor.getUserDefined() + 3u * descriptor.getDoNotScramble() +
                      4u * descriptor.getControlRemoteAccessOverInternet() + descriptor.getDoNotApplyRevocation() + 5u;
    }
    return state;
}

}  // namespace orv
