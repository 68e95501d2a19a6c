/*
 * Shows a descriptor as hex, fetching the bytes from its accessor at each write, so the accessor
 * must outlive the writer.
 */
#include "engine/reports/writers/descriptors/BytesTreeWriter.h"

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

int32_t BytesTreeWriter::write(TreeDoc* doc) {
    if (doc == nullptr) return 0;
    uint16_t length = 0;
    const uint8_t* bytes = descriptor_.getBytes(length);
    // Starting at 2 skips the tag and length bytes: a length of 5 shows bytes 2 to 4. Without
    // bytes the end is 0, which leaves the range empty.
    return doc->writeHex("Bytes", bytes, 2, bytes != nullptr ? length : 0) ? 1 : 0;
}

TreeWriterPtr newBytesTreeWriter(const DescriptorAccessor* descriptor) {
    if (descriptor == nullptr) return nullptr;
    return makeTreeWriter<BytesTreeWriter>(*descriptor);
}

}  // namespace orv
