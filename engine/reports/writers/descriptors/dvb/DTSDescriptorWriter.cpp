/*
 * Writes the audio parameters of a DTS descriptor, pairing the decoded sample rate, bit rate and
 * surround mode with the codes they were carried as, and ends with the additional bytes in hex.
 */
#include "engine/reports/writers/descriptors/dvb/DTSDescriptorWriter.h"

#include <array>
#include <cstdio>

#include "engine/reports/writers/descriptors/ContentTexts.h"
#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/dvb/DTSDescriptor.h"

namespace orv {

namespace {

// "%d.%03d" of value / 1000 and its remainder: 48000 gives "48.000".
std::array<char, 32> thousands(uint32_t value) {
    // Returned by value, so two results can coexist without a shared buffer. The largest input
    // gives "4294967.295", well within 32 characters.
    std::array<char, 32> text{};
    // The zero padding keeps the remainder's place value: 1005 must give "1.005", where a plain %u
    // would give "1.5".
    std::snprintf(text.data(), text.size(), "%u.%03u", value / 1000, value % 1000);
    return text;
}

void writeContent(TreeDoc& doc, DTSDescriptor& descriptor, const ContentScope&) {
    const uint8_t sampleRateCode = static_cast<uint8_t>(descriptor.getSampleRateCode());
    const uint8_t bitRateCode = static_cast<uint8_t>(descriptor.getBitRateCode());
    const uint8_t surroundMode = descriptor.getSurroundMode();
    // The array from thousands() is a temporary that lives until the end of this full statement,
    // so data() is valid for the call but must not be stored in a pointer for later.
    doc.writeFormattedElement("SampleRate", "%s Hz (0x%02X)", thousands(descriptor.getSampleRate()).data(), sampleRateCode);
    doc.writeFormattedElement("BitRate", "%s kbps (0x%02X)", thousands(descriptor.getBitRate()).data(), bitRateCode);
    doc.writeFormattedElement("nBlks", "%d", descriptor.getNblks());
    doc.writeFormattedElement("fSize", "%d", descriptor.getFsize());
    // This name comes from a fixed table and not from scope.names, so the plain makeContentWriter
    // is enough for this descriptor.
    doc.writeFormattedElement("SurroundMode", "%s (%d)", lookupName(content_texts::kDtsSurroundMode, surroundMode),
                              surroundMode);
    writeTrueFalse(doc, "lfeFlag", descriptor.getLfeFlag());
    doc.writeFormattedElement("ExtendedSurroundFlag", "%d", descriptor.getExtendedSurroundFlag());
    uint16_t length = 0;
    const uint8_t* additional = descriptor.getAdditionalInfo(length);
    writeHexRun(doc, "AdditionalBytes", additional, length);
}

}  // namespace

TreeWriterPtr newDTSDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeContentWriter<DTSDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
