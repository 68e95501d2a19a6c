/*
 * Writes the name held by a parsed BouquetNameDescriptor through the shared writeNamedText helper.
 */
#include "engine/reports/writers/descriptors/dvb/BouquetNameDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/dvb/BouquetNameDescriptor.h"

namespace orv {

namespace {

// The scope is ignored because no code has to be named, and the writer is built with
// makeContentWriter instead of makeNamedContentWriter.
void writeContent(TreeDoc& doc, BouquetNameDescriptor& descriptor, const ContentScope&) {
    writeNamedText(doc, "BouquetName", descriptor.getBouquetName());
}

}  // namespace

TreeWriterPtr newBouquetNameDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeContentWriter<BouquetNameDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
