#pragma once

#include "engine/core/runtime/BitReader.h"

namespace orv {

// The fields that metadata_descriptor and metadata_pointer_descriptor both start with:
// metadata_application_format (with its identifier when 0xFFFF), metadata_format (with its
// identifier when 0xFF) and metadata_service_id. Each field is stored only when it was read whole;
// the walk stops at the first that is not, and the result says whether all of them were read.
template <class Layout>
bool readMetadataHead(BitReader& reader, Layout& layout)
{
    auto ok = [&reader] { return !reader.hasError(); };
    const uint16_t applicationFormat = reader.readU16();
    if (!ok())
        return false;
    layout.applicationFormat = applicationFormat;
    if (applicationFormat == 0xFFFF) {
        const uint32_t identifier = reader.readU32();
        if (!ok())
            return false;
        layout.applicationFormatIdentifier = identifier;
    }
    const uint8_t format = reader.readU8();
    if (!ok())
        return false;
    layout.format = format;
    if (format == 0xFF) {
        const uint32_t identifier = reader.readU32();
        if (!ok())
            return false;
        layout.formatIdentifier = identifier;
    }
    const uint8_t serviceId = reader.readU8();
    if (!ok())
        return false;
    layout.serviceId = serviceId;
    return true;
}

}  // namespace orv
