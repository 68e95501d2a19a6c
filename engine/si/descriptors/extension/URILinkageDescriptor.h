#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

// Extension 0x13 URI_linkage_descriptor (EN 300 468): uri_linkage_type, the URI led by its
// length, min_polling_interval for types 0 and 1, then private data. Every getter needs L >= 5.
class URILinkageDescriptor : public DescriptorAccessor {
public:
    explicit URILinkageDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::URILinkage, context) {}

    uint8_t getUriLinkageType() const { return static_cast<uint8_t>(field(kMinLength, 24, 8)); }
    // For uri_linkage_type 0 and 1 when it fits; else 0.
    uint16_t getMinPollingInterval() const;
    // The URI bytes (length = uri_length); null and 0 unless not empty and fitting.
    const uint8_t* getUri(uint16_t& length) const;
    // The bytes after min_polling_interval (types 0 and 1) or after the URI (other types); null
    // and 0 when that start lies at or beyond L.
    const uint8_t* getPrivateData(uint16_t& length) const;

private:
    static constexpr size_t kMinLength = 5;

    bool hasPollingInterval() const { return getUriLinkageType() <= 1; }
    size_t uriLength() const { return field(kMinLength, 32, 8); }
};

}  // namespace orv
