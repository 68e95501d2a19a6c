/*
 * Pins the names that descriptors get when one tag can mean different things. A table of whole
 * descriptors goes through DvbNames together with a format identifier and a private data
 * specifier, and the returned text is compared. Further tests cover the separate names of AIT
 * descriptors, the two namers behind the registry, and the helper that takes the extension tag out
 * of the raw bytes.
 */
#include "engine/si/names/DescriptorNameRegistry.h"
#include "engine/si/names/DvbNames.h"
#include "engine/si/names/NameTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace orv {
namespace {

// One row of the table; the two identifiers stand in the order in which descriptorName() takes
// them, and swapping them would still compile.
struct DescriptorCase {
    // Streamed into the failure message, since the loop runs all rows from one source line.
    const char* what;
    std::uint32_t formatIdentifier;
    std::uint32_t privateDataSpecifier;
    std::vector<std::uint8_t> bytes;  // the whole descriptor: tag, length, body
    const char* name;
};

TEST(DescriptorNames, NameDependsOnTagExtensionSpecifierAndFormat)
{
    // Packs the characters with the first one most significant, so "FSAT" becomes 0x46534154.
    const std::uint32_t fsat = fourCharCode("FSAT");
    const DescriptorCase cases[] = {
        {"service descriptor", 0, 0, {0x48, 0x00}, "ServiceDescriptor"},
        {"tag without a name", 0, 0, {0x31, 0x00}, ""},
        {"LCN under EACEM", 0, 0x28, {0x83, 0x00}, "LogicalChannelDescriptor"},
        {"0x84 under EACEM", 0, 0x28, {0x84, 0x00}, "User Defined"},
        {"0x84 under UK DTT", 0, 0x233A, {0x84, 0x00}, "PreferredNameListDescriptor"},
        {"0x86 under Sweden", 0, 0x22F1, {0x86, 0x00}, "StreamIdentifierDescriptor"},
        {"0x86 under UK DTT", 0, 0x233A, {0x86, 0x00}, "ServiceAttributeDescriptor"},
        {"0x90 under UK DTT", 0, 0x233A, {0x90, 0x00}, "User Private"},
        {"0xD5 under Freesat", 0, fsat, {0xD5, 0x00}, "Freesat User Private"},
        {"0x90 under Freesat", 0, fsat, {0x90, 0x00}, "User Private"},
        {"0x83 under Freesat FREI", 0, fourCharCode("FREI"), {0x83, 0x00}, "LogicalChannelDescriptor"},
        {"BSkyB LCN", 0, 2, {0xB1, 0x00}, "BskyB LCNDescriptor"},
        {"BSkyB 0x83", 0, 4, {0x83, 0x00}, "User Private"},
        {"ATSC AC-3", fourCharCode("AC-3"), 0, {0x81, 0x00}, "ATSC AC3Descriptor"},
        {"0x82 under AC-3", fourCharCode("AC-3"), 0, {0x82, 0x00}, "Unknown"},
        {"0x81 under DTSH", fourCharCode("DTSH"), 0x233A, {0x81, 0x00}, "ATSC AC3Descriptor"},
        {"other format wins over the specifier", fourCharCode("HDMV"), 0x233A, {0x83, 0x00}, "User Defined"},
        {"tag 0xFF", 0, 0x233A, {0xFF, 0x00}, "Unknown"},
        {"extension without its tag byte", 0, 0, {0x7F, 0x01}, "User Defined Extension Descriptor"},
        {"extension of one byte", 0, 0, {0x7F}, "User Defined Extension Descriptor"},
        {"image icon extension", 0, 0, {0x7F, 0x01, 0x00}, "ImageIconDescriptor"},
        {"last named extension", 0, 0, {0x7F, 0x01, 0x14}, "BCI_ancillary_data_descriptor"},
        {"unknown extension", 0, 0, {0x7F, 0x01, 0x15}, "Unknown Extension Descriptor"},
        {"user-defined extension", 0, 0, {0x7F, 0x01, 0x80}, "User Defined Extension Descriptor"},
        {"DTS-HD under DTS2", fourCharCode("DTS2"), 0, {0x7F, 0x01, 0x0E}, "DTS-HDAudioStreamDescriptor"},
        {"extension under AC-3", fourCharCode("AC-3"), 0, {0x7F, 0x01, 0x06}, "SupplementaryAudioDescriptor"},
        {"no bytes at all", 0, 0, {}, ""},
    };
    const DvbNames names;
    for (const DescriptorCase& c : cases) {
        // Non-fatal, so one wrong row does not hide the rows after it.
        EXPECT_STREQ(names.descriptorName(c.formatIdentifier, c.privateDataSpecifier, c.bytes), c.name)
            << c.what;
    }
}

TEST(DescriptorNames, AitDescriptorsHaveTheirOwnNames)
{
    const DvbNames names;
    // Tag 0 with length 0, passed as bytes; the checks below pass the bare tag instead.
    const std::vector<std::uint8_t> application{0x00, 0x00};
    EXPECT_STREQ(names.aitDescriptorName(0, application), "Application descriptor");
    EXPECT_STREQ(names.aitDescriptorName(0, 0x12), "Unknown MHP Descriptor");
    // 0x7E and 0x7F are neighbours on either side of the switch from the MHP fallback to the plain
    // one.
    EXPECT_STREQ(names.aitDescriptorName(0, 0x7E), "Unknown MHP Descriptor");
    EXPECT_STREQ(names.aitDescriptorName(0, 0x7F), "Unknown");
    // The span type is spelled out so that the call takes descriptor bytes; empty input gives an
    // empty text, not the name of tag 0.
    EXPECT_STREQ(names.aitDescriptorName(0, std::span<const std::uint8_t>()), "");

    const DescriptorNameRegistry& registry = names.descriptorNameRegistry();
    // The same tag 0x5F goes to both namers and must give two different texts, so neither may be
    // replaced by the other.
    EXPECT_STREQ(registry.getAitNamer().name(0, 0, 0x5F, 0), "private data specifier descriptor");
    EXPECT_STREQ(registry.getGenericNamer().name(0, 0, 0x5F, 0), "PrivateDataSpecifierDescriptor");
}

TEST(DescriptorNames, ExtensionTagOfTheDescriptorBytes)
{
    // The extension tag is the third byte, after tag and length: here 0x09.
    const std::uint8_t full[] = {0x7F, 0x02, 0x09, 0x00};
    // Ends before the third byte, so the result is 0xFF. That is why the rows above with a cut-off
    // 0x7F descriptor get the user-defined extension name, as 0x80 does.
    const std::uint8_t shortOne[] = {0x7F, 0x00};
    EXPECT_EQ(descriptorExtensionTag(full), 0x09);
    EXPECT_EQ(descriptorExtensionTag(shortOne), 0xFF);
    EXPECT_EQ(descriptorExtensionTag({}), 0xFF);
}

} // namespace
} // namespace orv
