// The rules of the MPEG-2 systems descriptors, one table of cases per rule: descriptor bytes,
// where the descriptor stands, the specifier in force and the stored tables, to the exact rows.

#include "model/rules/descriptors/DescriptorRuleFixture.h"

namespace orv::test {
namespace {

// A row of a descriptor in the first loop of the PMT of program 1.
std::string pmtRow(const std::string& tail)
{
    return "PMT.DescriptorError|PMT program 1 (ver0) 1st Loop Descriptor" + tail;
}

using MpegDescriptorRules = DescriptorRuleTest;

TEST_F(MpegDescriptorRules, CA)
{
    auto catWith = [](std::initializer_list<uint16_t> systems) {
        return [systems](DescriptorRuleTest& t) {
            Bytes loop;
            for (uint16_t system : systems)
                loop = concat({loop, caDescriptor(system, 0x0100)});
            t.storeCat(concat({loop, specifierDescriptor(0x233A)}));
        };
    };
    expectRows({
        {"ECM PID 0x0010 is reserved", desc(0x09, {0x0B, 0x00, 0xE0, 0x10}),
         {pmtRow("(0x09) CA_PID (0x0010) ECM is reserved PID")}},
        {"in the CAT the same PID is the EMM form", desc(0x09, {0x0B, 0x00, 0xE0, 0x10}),
         {"CAT.DescriptorError|CAT 0xFFFF (ver3) Descriptor(0x09) CA_PID (0x0010) EMM is reserved PID"}, kCatLoop},
        {"PID 0x1FFF is reserved", desc(0x09, {0x0B, 0x00, 0xFF, 0xFF}),
         {pmtRow("(0x09) CA_PID (0x1FFF) ECM is reserved PID")}},
        {"PID 0x0011 passes", desc(0x09, {0x0B, 0x00, 0xE0, 0x11}), {}},
        {"PID 0x1FFE passes", desc(0x09, {0x0B, 0x00, 0xFF, 0xFE}), {}},
        {"no CAT stored: no CAT test", desc(0x09, {0x0B, 0x00, 0xE1, 0x00}), {}},
        {"CAT lists the system", desc(0x09, {0x0B, 0x00, 0xE1, 0x00}), {}, kPmtFirstLoop, 0, catWith({0x0100, 0x0B00})},
        {"CAT does not list the system", desc(0x09, {0x0B, 0x00, 0xE1, 0x00}),
         {pmtRow("(0x09) CA_system_ID (0x0B00) not listed in CAT")}, kPmtFirstLoop, 0, catWith({0x0100})},
        {"CAT without CA descriptors", desc(0x09, {0x0B, 0x00, 0xE1, 0x00}),
         {pmtRow("(0x09) CA_system_ID (0x0B00) not listed in CAT")}, kPmtFirstLoop, 0, catWith({})},
        {"CA_system_ID 0xFFFF is not allocated", desc(0x09, {0xFF, 0xFF, 0xE1, 0x00}),
         {pmtRow("(0x09) CA Identifier (0xFFFF) reserved")}},
        {"length 2 reads both fields as 0xFFFF", desc(0x09, {0x0B, 0x00}),
         {pmtRow("(0x09) CA_descriptor length (2) illegal"), pmtRow("(0x09) CA_PID (0xFFFF) ECM is reserved PID"),
          pmtRow("(0x09) CA Identifier (0xFFFF) reserved")}},
        {"length 2 with a CAT stored", desc(0x09, {0x0B, 0x00}),
         {pmtRow("(0x09) CA_descriptor length (2) illegal"), pmtRow("(0x09) CA_PID (0xFFFF) ECM is reserved PID"),
          pmtRow("(0x09) CA_system_ID (0xFFFF) not listed in CAT"), pmtRow("(0x09) CA Identifier (0xFFFF) reserved")},
         kPmtFirstLoop, 0, catWith({0x0B00})},
        {"length 3 in the CAT", desc(0x09, {0x0B, 0x00, 0xE1}),
         {"CAT.DescriptorError|CAT 0xFFFF (ver3) Descriptor(0x09) CA_descriptor length (3) illegal",
          "CAT.DescriptorError|CAT 0xFFFF (ver3) Descriptor(0x09) CA_PID (0xFFFF) EMM is reserved PID",
          "CAT.DescriptorError|CAT 0xFFFF (ver3) Descriptor(0x09) CA Identifier (0xFFFF) reserved"},
         kCatLoop},
        {"private bytes after the PID", desc(0x09, {0x0B, 0x00, 0xE1, 0x00, 0x01, 0x02}), {}},
    });
}

TEST_F(MpegDescriptorRules, ISO639Language)
{
    expectRows({
        {"eng passes", desc(0x0A, {'e', 'n', 'g', 0x00}), {}},
        {"ENG is not lower case", desc(0x0A, {'E', 'N', 'G', 0x00}), {pmtRow("(0x0A) lang_code invalid")}},
        {"en1 has a digit", desc(0x0A, {'e', 'n', '1', 0x01}), {pmtRow("(0x0A) lang_code invalid")}},
        {"one row per bad entry", desc(0x0A, {'E', 'N', 'G', 0x00, 'f', 'r', 'e', 0x00, 'i', 't', 'A', 0x03}),
         {pmtRow("(0x0A) lang_code invalid"), pmtRow("(0x0A) lang_code invalid")}},
        {"a trailing partial entry is not examined", desc(0x0A, {'e', 'n', 'g', 0x00, 'X'}), {}},
        {"three bytes are no entry", desc(0x0A, {'E', 'N', 'G'}), {}},
        {"empty", desc(0x0A, {}), {}},
        {"in the stream loop", desc(0x0A, {'O', 't', 'h', 0x00}),
         {"PMT.DescriptorError|PMT program 1 (ver0) 2nd Loop Descriptor(0x0A) lang_code invalid"}, kPmtStreamLoop},
    });
}

TEST_F(MpegDescriptorRules, AVCTimingAndHRDLengthByFlags)
{
    expectRows({
        {"no timing info: length 2", desc(0x2A, {0x00, 0x00}), {}},
        {"no timing info, length 7", desc(0x2A, {0x00, 0x00, 0, 0, 0, 0, 0}),
         {pmtRow("(0x2A) AVC Timing HRD descriptor length (7) illegal")}},
        {"timing info, 90 kHz: length 7", desc(0x2A, {0x01, 0x80, 0, 0, 0, 0, 0}), {}},
        {"timing info, 90 kHz, length 15", desc(0x2A, {0x01, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
         {pmtRow("(0x2A) AVC Timing HRD descriptor length (15) illegal")}},
        {"timing info with N and K: length 15", desc(0x2A, {0x01, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), {}},
        {"timing info with N and K, length 7", desc(0x2A, {0x01, 0x00, 0, 0, 0, 0, 0}),
         {pmtRow("(0x2A) AVC Timing HRD descriptor length (7) illegal")}},
        {"empty", desc(0x2A, {}), {pmtRow("(0x2A) AVC Timing HRD descriptor length (0) illegal")}},
        {"the flag byte alone", desc(0x2A, {0x01}), {pmtRow("(0x2A) AVC Timing HRD descriptor length (1) illegal")}},
    });
}

TEST_F(MpegDescriptorRules, MaximumBitrate)
{
    expectRows({
        {"100 x 50 bytes/s passes", desc(0x0E, {0xC0, 0x00, 0x64}), {}},
        {"99 is too low", desc(0x0E, {0xC0, 0x00, 0x63}), {pmtRow("(0x0E) Maximum bitrate descriptor bitrate(99) invalid")}},
        {"the reserved bits are not part of the bitrate", desc(0x0E, {0xFF, 0xFF, 0xFF}), {}},
        {"length 4 reads the bitrate as 0", desc(0x0E, {0xC0, 0x00, 0x64, 0x00}),
         {pmtRow("(0x0E) Maximum bitrate descriptor length (4) illegal"),
          pmtRow("(0x0E) Maximum bitrate descriptor bitrate(0) invalid")}},
        {"empty", desc(0x0E, {}),
         {pmtRow("(0x0E) Maximum bitrate descriptor length (0) illegal"),
          pmtRow("(0x0E) Maximum bitrate descriptor bitrate(0) invalid")}},
    });
}

TEST_F(MpegDescriptorRules, AssociationTagUse)
{
    expectRows({
        {"use 0x0001", desc(0x14, {0x00, 0x0A, 0x00, 0x01, 0x00}), {}},
        {"use 0x0100", desc(0x14, {0x00, 0x0A, 0x01, 0x00, 0x00}), {}},
        {"use 0x0042 is reserved", desc(0x14, {0x00, 0x0A, 0x00, 0x42, 0x00}),
         {pmtRow("(0x14) Association Tag Descriptor use(0x42) reserved")}},
        {"use 0x0002 is reserved", desc(0x14, {0x00, 0x0A, 0x00, 0x02, 0x00}),
         {pmtRow("(0x14) Association Tag Descriptor use(0x2) reserved")}},
        {"use 0x00FF is reserved", desc(0x14, {0x00, 0x0A, 0x00, 0xFF, 0x00}),
         {pmtRow("(0x14) Association Tag Descriptor use(0xFF) reserved")}},
        {"four body bytes: use reads 0", desc(0x14, {0x00, 0x0A, 0x00, 0x42}), {}},
    });
}

TEST_F(MpegDescriptorRules, CarouselIdentifierPrivateFormat)
{
    const Bytes privateFormat = desc(0x13, {0x00, 0x00, 0x00, 0x01, 0x80});
    const std::string omitted =
        "PMT.DescriptorError|PMT program 1 (ver0) 1st Loop carousel id descriptor has private format specifier but "
        "specifier omitted";
    expectRows({
        {"FormatID 0x80 without a specifier", privateFormat, {omitted}},
        {"FormatID 0x80 under a specifier", privateFormat, {}, kPmtFirstLoop, 0x233A},
        {"FormatID 0x80 under an unallocated specifier", privateFormat, {}, kPmtFirstLoop, 0x1234},
        {"FormatID 0xFF without a specifier", desc(0x13, {0, 0, 0, 1, 0xFF, 0x00}), {omitted}},
        {"FormatID 0x01", desc(0x13, {0x00, 0x00, 0x00, 0x01, 0x01, 0x00}), {}},
        {"length 4: nothing follows carousel_id", desc(0x13, {0x00, 0x00, 0x00, 0x01}), {}},
    });
}

TEST_F(MpegDescriptorRules, FixedLengthsAndReservedValues)
{
    expectRows({
        {"hierarchy of 4 bytes", desc(0x04, {0, 0, 0, 0}), {}},
        {"hierarchy of 3 bytes", desc(0x04, {0, 0, 0}), {pmtRow("(0x04) has illegal length (3)")}},
        {"data stream alignment of 1 byte", desc(0x06, {0x01}), {}},
        {"data stream alignment of 2 bytes", desc(0x06, {0x01, 0x02}),
         {pmtRow("(0x06) Data stream alignment descriptor length (2) illegal")}},
        {"AVC video of 4 bytes", desc(0x28, {0x64, 0x00, 0x28, 0x3F}), {}},
        {"AVC video of 5 bytes", desc(0x28, {0x64, 0x00, 0x28, 0x3F, 0x00}),
         {pmtRow("(0x28) AVC Video descriptor length (5) illegal")}},
        {"IBP with a GOP", desc(0x12, {0x80, 0x0F}), {}},
        {"IBP with max GOP 0", desc(0x12, {0xC0, 0x00}), {pmtRow("(0x12) IBP Descriptor max GOP (0) forbidden")}},
        {"IBP of 1 byte", desc(0x12, {0x80}),
         {pmtRow("(0x12) IBP descriptor length (1) illegal"), pmtRow("(0x12) IBP Descriptor max GOP (0) forbidden")}},
        {"copyright AC-3", desc(0x0D, {'A', 'C', '-', '3'}), {}},
        {"copyright unregistered", desc(0x0D, {0x12, 0x34, 0x56, 0x78, 0x00}),
         {pmtRow("(0x0D) Copyright descriptor copyright_identifier(0x12345678) reserved")}},
        {"copyright empty", desc(0x0D, {}), {pmtRow("(0x0D) Copyright descriptor copyright_identifier(0x00) reserved")}},
        {"audio stream never reports", desc(0x03, {0xFF}), {}},
        {"audio stream empty", desc(0x03, {}), {}},
        {"audio stream too long", desc(0x03, {0x00, 0x00, 0x00}), {}},
    });
}

// The frame: the id takes the location's table name; each location kind prints its own text.
TEST_F(MpegDescriptorRules, RowIdsAndTextsFollowTheLocation)
{
    const Bytes upper = desc(0x0A, {'E', 'N', 'G', 0x00});
    expectRows({
        {"PMT", upper, {pmtRow("(0x0A) lang_code invalid")}},
        {"SDT", upper, {"SDT.DescriptorError|SDT 0x0004 (ver2) service 17 Descriptor(0x0A) lang_code invalid"}, kSdtService},
        {"EIT present/following", upper,
         {"EITpf.DescriptorError|EITpf service 7 (ver4) event 0 Descriptor(0x0A) lang_code invalid"}, kEitActual},
        {"EIT schedule", upper,
         {"EITsch.DescriptorError|EITsch service 7 (ver4) event 0 Descriptor(0x0A) lang_code invalid"},
         Where{0x50, 7, 4, 0, 7, 1}},
        {"NIT second loop", upper,
         {"NIT.DescriptorError|NIT 0x3001 (ver5) 2nd Loop Descriptor(0x0A) lang_code invalid"}, kNitSecondLoop},
        {"BAT", upper, {"BAT.DescriptorError|BAT 0x1001 (ver1) Descriptor(0x0A) lang_code invalid"}, kBat},
        {"TOT", upper, {"TOT.DescriptorError|TOT Descriptor(0x0A) lang_code invalid"}, kTot},
    });
}

// A rule that needs the registry or the store checks nothing without it; the others still check.
TEST_F(MpegDescriptorRules, RulesWithoutTheirRegistryOrStore)
{
    auto location = newRuleLocation(0x02, 1, 0);
    const Bytes language = desc(0x0A, {'E', 'N', 'G', 0x00});
    DescriptorAccessor* accessor = parser->parse(language, 0, 0);
    ASSERT_NE(accessor, nullptr);
    DescriptorRuleContext noRegistry{location.get(), 0, accessor, nullptr, store.get()};
    runRule(makeTypedDescriptorRule<ISO639LanguageDescriptorRule>(noRegistry), log.get());
    EXPECT_TRUE(takeRows().empty());

    // Without a registry the copyright identifier counts as unregistered.
    const Bytes copyright = desc(0x0D, {'A', 'C', '-', '3'});
    DescriptorRuleContext copyrightContext{location.get(), 0, parser->parse(copyright, 0, 0), nullptr, nullptr};
    runRule(makeTypedDescriptorRule<CopyRightDescriptorRule>(copyrightContext), log.get());
    EXPECT_EQ(takeRows(), (std::vector<std::string>{pmtRow("(0x0D) Copyright descriptor copyright_identifier(0x41432D33) reserved")}));

    // Without a store the CA rule has no CAT to compare with.
    SIRuleFactory withoutStore(nullptr, nullptr);
    const Bytes ca = desc(0x09, {0x0B, 0x00, 0xE1, 0x00});
    runRule(withoutStore.newDescriptorRule(location.get(), 0, parser->parse(ca, 0, 0)), log.get());
    EXPECT_TRUE(takeRows().empty());

    // A null log is a check that does nothing.
    EXPECT_EQ(factory->newDescriptorRule(location.get(), 0, parser->parse(language, 0, 0))->check(nullptr), 0);
}

}  // namespace
}  // namespace orv::test
