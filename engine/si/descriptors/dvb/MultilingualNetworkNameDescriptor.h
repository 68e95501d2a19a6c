#pragma once

#include "engine/si/descriptors/dvb/MultilingualTextLoopDescriptor.h"

namespace orv {

// 0x5B multilingual_network_name_descriptor (EN 300 468): entries of ISO_639_language_code,
// network_name_length and the name. The multilingual_bouquet_name_descriptor (0x5C) has the same
// operations.
class MultilingualNetworkNameDescriptor : public MultilingualTextLoopDescriptor {
public:
    explicit MultilingualNetworkNameDescriptor(const DescriptorContext* context = nullptr)
        : MultilingualNetworkNameDescriptor(DescriptorKind::MultilingualNetworkName, context) {}

    // The entry's name; null when no entry is left or the name does not fit.
    DvbString* getName() const { return entryText(); }

protected:
    MultilingualNetworkNameDescriptor(DescriptorKind kind, const DescriptorContext* context)
        : MultilingualTextLoopDescriptor(kind, context, 2) {}
};

}  // namespace orv
