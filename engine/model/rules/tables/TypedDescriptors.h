#pragma once

#include "engine/si/descriptors/DescriptorLoop.h"

namespace orv {

// Calls visit(descriptor) for every descriptor of `descriptors` (from the first) whose accessor is
// of type Accessor; descriptors the parser left untyped (a private tag under another platform's
// specifier) are passed over. Nothing for a null iterator.
template <class Accessor, class Visit>
void forEachDescriptorOf(DescriptorIterator* descriptors, Visit&& visit)
{
    if (descriptors == nullptr)
        return;
    descriptors->rewind();
    while (descriptors->hasNext()) {
        if (auto* descriptor = dynamic_cast<Accessor*>(descriptors->next()))
            visit(*descriptor);
    }
}

// The first descriptor of `descriptors` with an accessor of type Accessor, or null.
template <class Accessor>
Accessor* firstDescriptorOf(DescriptorIterator* descriptors)
{
    if (descriptors == nullptr)
        return nullptr;
    descriptors->rewind();
    while (descriptors->hasNext()) {
        if (auto* descriptor = dynamic_cast<Accessor*>(descriptors->next()))
            return descriptor;
    }
    return nullptr;
}

// The loop yields at least one descriptor (of the tag the iterator was made for).
inline bool hasDescriptors(DescriptorIterator* descriptors)
{
    if (descriptors == nullptr)
        return false;
    descriptors->rewind();
    return descriptors->hasNext();
}

}  // namespace orv
