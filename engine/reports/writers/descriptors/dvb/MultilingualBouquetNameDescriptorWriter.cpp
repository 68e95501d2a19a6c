/*
 * Prints the bouquet names by language. The entry loop is the one in writeMultilingualNames,
 * shared with the network name writer, and this code supplies only the element name.
 */
#include "engine/reports/writers/descriptors/dvb/MultilingualBouquetNameDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/reports/writers/descriptors/dvb/MultilingualNetworkNameDescriptorWriter.h"
#include "engine/si/descriptors/dvb/MultilingualBouquetNameDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, MultilingualBouquetNameDescriptor& descriptor, const ContentScope&) {
    // The descriptor binds to a MultilingualNetworkNameDescriptor reference here, so its type must
    // stay convertible to that one.
    writeMultilingualNames(doc, descriptor, "BouquetName");
}

}  // namespace

TreeWriterPtr newMultilingualBouquetNameDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeContentWriter<MultilingualBouquetNameDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
