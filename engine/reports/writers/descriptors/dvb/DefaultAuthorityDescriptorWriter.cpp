/*
 * Writes the authority held by a default authority descriptor as one DefaultAuthority element.
 */
#include "engine/reports/writers/descriptors/dvb/DefaultAuthorityDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/dvb/DefaultAuthorityDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, DefaultAuthorityDescriptor& descriptor, const ContentScope&) {
    // getDefaultAuthority fills this in. The bytes are passed on with their length, not as a
    // terminated string, so the two must stay together.
    uint16_t length = 0;
    const uint8_t* authority = descriptor.getDefaultAuthority(length);
    writeDumpRun(doc, "DefaultAuthority", authority, length);
}

}  // namespace

TreeWriterPtr newDefaultAuthorityDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeContentWriter<DefaultAuthorityDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
