#pragma once

#include "engine/si/descriptors/DescriptorKind.h"
#include "engine/si/descriptors/DescriptorLoop.h"

namespace orv {

// Calls visit(accessor) for every descriptor of `descriptors` that its parser reads as `kind`
// (through the accessor type `Accessor` of that kind), in loop order. A descriptor without an
// accessor, or one the dispatch reads as another kind (a user-private tag under another
// private_data_specifier), is skipped; a null iterator visits nothing. visit returns true to go
// on, false to stop the walk.
//
// The iterator walks its table's one descriptor loop: visit must not read descriptors, names or
// entries of the same table (that re-aims the loop under the walk). The accessor is valid until
// the table's parser next parses a descriptor of the same kind.
template <class Accessor, class Visit>
void forEachDescriptor(DescriptorIterator* descriptors, DescriptorKind kind, Visit&& visit)
{
    if (descriptors == nullptr)
        return;
    while (descriptors->hasNext()) {
        DescriptorAccessor* accessor = descriptors->next();
        if (accessor == nullptr || accessor->getKind() != kind)
            continue;
        if (!visit(*static_cast<Accessor*>(accessor)))
            return;
    }
}

// The first descriptor of `descriptors` read as `kind`, or null.
template <class Accessor>
Accessor* firstDescriptor(DescriptorIterator* descriptors, DescriptorKind kind)
{
    Accessor* found = nullptr;
    forEachDescriptor<Accessor>(descriptors, kind, [&](Accessor& accessor) {
        found = &accessor;
        return false;
    });
    return found;
}

}  // namespace orv
