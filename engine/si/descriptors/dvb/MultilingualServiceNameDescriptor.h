#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

class DvbString;

// 0x5D multilingual_service_name_descriptor (EN 300 468): entries of ISO_639_language_code, the
// provider name and the service name, each name led by its length byte. The walk moves past each
// entry as declared but never beyond the descriptor.
class MultilingualServiceNameDescriptor : public DescriptorAccessor {
public:
    explicit MultilingualServiceNameDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::MultilingualServiceName, context) {}

    // position + 5 <= L.
    bool hasEntry() const { return position_ + 5 <= wholeLength(); }
    // Moves past the entry (to the end at most); false (and stays) when no entry is left.
    bool next();
    // Copies the entry's language code: 0, or -1 when no entry is left.
    int getLanguage(char* code) const;
    // Each null when no entry is left or the name does not fit.
    DvbString* getServiceProviderName() const;
    DvbString* getServiceName() const;

protected:
    void onAim() override { position_ = 2; }

private:
    size_t providerLength() const { return field(0, (position_ + 3) * 8, 8); }

    size_t position_ = 2;
};

}  // namespace orv
