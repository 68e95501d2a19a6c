/*
 * Writes the common head of a descriptor, then delegates its content to a second writer from the
 * factory. The AIT flag picks both the name lookup and the content writer, so the two have to
 * switch together. The raw bytes are fetched first because the name lookup needs them too.
 */
#include "engine/reports/writers/descriptors/DescriptorTreeWriter.h"

#include <span>

#include "engine/reports/writers/SITreeWriterFactory.h"
#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

int32_t DescriptorTreeWriter::write(TreeDoc* doc) {
    if (doc == nullptr) return 0;
    uint16_t length = 0;
    const uint8_t* bytes = descriptor_.getBytes(length);
    // A null pointer gives an empty span whatever length says, so the lookup and the raw dump both
    // see zero bytes.
    const std::span<const uint8_t> whole = bytes != nullptr ? std::span<const uint8_t>(bytes, length)
                                                            : std::span<const uint8_t>();
    const char* name = inAit_ ? names_->aitDescriptorName(0, whole)
                              : names_->descriptorName(formatIdentifier_, privateDataSpecifier_, whole);
    doc->writeFormattedElement("Tag", "%s (0x%02X)", name, descriptor_.getTag());
    doc->writeFormattedElement("Length", "%d", descriptor_.getLength());
    doc->startElement(0, 0, "Content");
    TreeWriterPtr content = inAit_ ? factory_.newAitDescriptorContentWriter(privateDataSpecifier_, &descriptor_)
                                   : factory_.newDescriptorContentWriter(formatIdentifier_, privateDataSpecifier_,
                                                                         &descriptor_);
    // With no content writer, "Content" is still opened and closed, and stays empty.
    if (content) content->write(doc);
    doc->endElement();
    if (showRaw_) doc->writeHex("RawBytes", bytes, 0, whole.size() > 0 ? static_cast<int32_t>(whole.size()) : 0);
    return 1;
}

}  // namespace orv
