// The rules of the MPEG-2 systems descriptors, one table of cases per rule: descriptor bytes,
// where the descriptor stands, the specifier in force and the stored tables, to the exact rows.

#include "model/rules/descriptors/DescriptorRuleFixture.h"

namespace orv::test {
namespace {

// A row of a descriptor in the first loop of the PMT of program 1.
std::string pmtRow(const std::string& tail)
{
    // Rows are compared as "id|message". The prefix ends right after "Descriptor", so a tail must
    // begin with the tag in parentheses, such as "(0x0A) lang_code invalid". Messages that don't
    // print "Descriptor(tag)" can't be built here; the carousel and metadata tests spell out their
    // own prefix.
    return "PMT.DescriptorError|PMT program 1 (ver0) 1st Loop Descriptor" + tail;
}

using MpegDescriptorRules = DescriptorRuleTest;

// The expected rows also fix the order of the checks: length, reserved PID, system listed in the
// CAT, then reserved identifier. A wrong length doesn't stop the later checks. They run on 0xFFFF
// for both fields, so one short descriptor gives several rows, and moving a check in the rule
// breaks these cases.
TEST_F(MpegDescriptorRules, CA)
{
    // Returns a setup step that stores a CAT listing the given CA systems. The inner lambda copies
    // the initializer_list, which refers to its elements and doesn't own them. The elements live
    // until the end of the full expression, here the whole expectRows call, so the step has to run
    // within that call and must not be kept for later.
    auto catWith = [](std::initializer_list<uint16_t> systems) {
        return [systems](DescriptorRuleTest& t) {
            Bytes loop;
            for (uint16_t system : systems)
                loop = concat({loop, caDescriptor(system, 0x0100)});
            // The specifier descriptor is appended even when no system is given. catWith({})
            // therefore stores a CAT whose loop has content but no CA descriptor, which must
            // report the system as not listed. That differs from having no CAT at all, where the
            // comparison is skipped.
            t.storeCat(concat({loop, specifierDescriptor(0x233A)}));
        };
    };
    // After the expected rows a case may give the location, the specifier in force and a setup
    // step; a case that needs only the setup still has to fill in the two before it. The PID is
    // the low 13 bits of the last two bytes: 0xE0 0x10 gives 0xE010 & 0x1FFF = 0x0010, and 0xFF
    // 0xFE gives 0x1FFE. The 0xFFFF printed for a short descriptor is a fallback value, not a
    // masked PID.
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

// An entry is three letters and one type byte, and only whole groups of four are checked. The text
// carries no entry index, so two bad entries give two identical rows and the number of rows
// matters. Leftover bytes are passed over without a length row.
TEST_F(MpegDescriptorRules, ISO639Language)
{
    // In the twelve-byte case the entries are ENG, fre and itA. The first and third fail and the
    // second passes, which gives two rows. A single upper-case letter is enough to fail an entry,
    // as itA and Oth show.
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

// The legal length depends on two flags. With the low bit of the first byte clear it is 2. With it
// set, the top bit of the second byte chooses: set means 7, clear means 15, because N and K add
// eight bytes. A body too short to hold both flags is illegal by itself.
TEST_F(MpegDescriptorRules, AVCTimingAndHRDLengthByFlags)
{
    // Each length that passes under one flag setting is also tried under another. Seven bytes pass
    // with 0x01 0x80 but fail with 0x00 0x00 and with 0x01 0x00, so a rule that merely accepted 2,
    // 7 or 15 would not get through.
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

// The bitrate is the low 22 bits of three bytes, in units of 50 bytes/s, and values below 100 are
// reported. Any other length makes the rule read 0 instead of the bytes present, so a wrong length
// also brings the bitrate row.
TEST_F(MpegDescriptorRules, MaximumBitrate)
{
    // 0xC0 0x00 0x64 is 0xC00064, and without the top two bits it is 100, exactly at the limit.
    // 0xFFFFFF becomes 0x3FFFFF, the largest value the field can hold, and passes. The four-byte
    // case starts with the same passing bytes, yet its second row prints 0.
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

// The use field is the third and fourth byte, after the tag. The cases 0x0002 and 0x00FF are the
// two ends of the reserved range, with 0x0001 and 0x0100 as its accepted neighbours. The value is
// printed in hex without padding, hence "0x2".
TEST_F(MpegDescriptorRules, AssociationTagUse)
{
    // The last case holds 0x0042 in the use position but lacks the fifth byte. The rule then takes
    // use as 0, which is not reported, so the short body gives neither a reserved row nor a length
    // row.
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

// FormatID is the fifth byte, after the four-byte carousel_id, and the values 0x80 and 0xFF stand
// for the private range. The rule asks only whether a specifier is in force, not whether it is
// allocated: 0x1234 is accepted here, while the metadata rules report it.
TEST_F(MpegDescriptorRules, CarouselIdentifierPrivateFormat)
{
    const Bytes privateFormat = desc(0x13, {0x00, 0x00, 0x00, 0x01, 0x80});
    // This message names the descriptor in words and prints no "Descriptor(0x13)", so pmtRow can't
    // produce it.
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

// The tag alone triggers the row. The cases use empty and filled bodies and two tables to show
// that neither the content nor the location changes the outcome beyond the location text.
TEST_F(MpegDescriptorRules, ReservedTags)
{
    expectRows({
        {"tag 0x00", desc(0x00, {}), {pmtRow("(0x00) Reserved Descriptor should not be used")}},
        {"tag 0x01 with bytes", desc(0x01, {0x01, 0x02}), {pmtRow("(0x01) Reserved Descriptor should not be used")}},
        {"in an SDT", desc(0x00, {0xFF}),
         {"SDT.DescriptorError|SDT 0x0004 (ver2) service 17 Descriptor(0x00) Reserved Descriptor should not be used"},
         kSdtService},
    });
}

// Codes 1 to 8 are accepted. 9 << 3 is 0x48, and shifting it back and keeping four bits gives 9.
// 0x80 | (1 << 3) is 0x88, which still reads as 1 because the top bit lies outside the field. 0x7F
// has all four code bits set and reads as 15. There is no length row; an empty body shows up only
// as code 0.
TEST_F(MpegDescriptorRules, VideoStreamFrameRateCode)
{
    // frame_rate_code is bits 6 to 3 of the first byte.
    expectRows({
        {"code 8 (60 Hz)", desc(0x02, {8 << 3}), {}},
        {"code 1", desc(0x02, {0x80 | (1 << 3)}), {}},
        {"code 9 is reserved", desc(0x02, {9 << 3}), {pmtRow("(0x02) Video Stream Descriptor frame_rate_code(9) reserved")}},
        {"code 15 is reserved", desc(0x02, {0x7F}), {pmtRow("(0x02) Video Stream Descriptor frame_rate_code(15) reserved")}},
        {"code 0 is forbidden", desc(0x02, {0x00, 0x48, 0x5F}), {pmtRow("(0x02) Video Stream Descriptor frame_rate_code(0) reserved")}},
        {"empty reads code 0", desc(0x02, {}), {pmtRow("(0x02) Video Stream Descriptor frame_rate_code(0) reserved")}},
    });
}

// The identifier is the first four bytes, most significant first, and further bytes are ignored.
// With fewer than four the rule reads 0 and reports that as unknown, without a length row.
TEST_F(MpegDescriptorRules, RegistrationFormatIdentifier)
{
    // 'A', 'B', 'C', 'D' are 0x41 to 0x44, which gives 0x41424344 in the row. Small values are
    // padded to four digits, so 1 prints as 0x0001.
    expectRows({
        {"AC-3 is registered", desc(0x05, {'A', 'C', '-', '3'}), {}},
        {"HEVC with additional bytes", desc(0x05, {'H', 'E', 'V', 'C', 0x01}), {}},
        {"the whole 32 bits are printed", desc(0x05, {'A', 'B', 'C', 'D'}),
         {pmtRow("(0x05) has unknown format_identifier (0x41424344)")}},
        {"at least four digits", desc(0x05, {0x00, 0x00, 0x00, 0x01}), {pmtRow("(0x05) has unknown format_identifier (0x0001)")}},
        {"too short reads 0", desc(0x05, {'A', 'C', '-'}), {pmtRow("(0x05) has unknown format_identifier (0x0000)")}},
    });
}

// The aspect ratio is the low four bits of the fourth byte, and the cases mark both ends of the
// accepted range by rejecting 0 and 5. For the multiplex buffer the top bit of the first byte says
// whether the bounds are valid; while it is clear they are not compared.
TEST_F(MpegDescriptorRules, TargetBackgroundGridAndMultiplexBuffer)
{
    // 0x81 0x00 0x00 0xFF without the valid bit is a lower bound of 0x0100 = 256 against an upper
    // bound of 255, so it is reported. The same bounds starting with 0x01 pass. Equal bounds pass
    // as well, since only a strictly higher lower bound counts. A three-byte buffer descriptor
    // gives the length row alone, with no comparison, unlike the three-byte grid, which also
    // reports ratio 0.
    expectRows({
        {"grid with aspect ratio 4", desc(0x07, {0x2D, 0x02, 0x40, 0x04}), {}},
        {"grid with aspect ratio 5", desc(0x07, {0x2D, 0x02, 0x40, 0x05}),
         {pmtRow("(0x07) Target background grid descriptor aspect ratio (5) reserved")}},
        {"grid with aspect ratio 0", desc(0x07, {0x2D, 0x02, 0x40, 0x00}),
         {pmtRow("(0x07) Target background grid descriptor aspect ratio (0) reserved")}},
        {"grid of 3 bytes", desc(0x07, {0x2D, 0x02, 0x40}),
         {pmtRow("(0x07) Target background grid descriptor length (3) illegal"),
          pmtRow("(0x07) Target background grid descriptor aspect ratio (0) reserved")}},
        {"bounds not valid: not compared", desc(0x0C, {0x01, 0x00, 0x00, 0xFF}), {}},
        {"valid bounds, lower above upper", desc(0x0C, {0x81, 0x00, 0x00, 0xFF}),
         {pmtRow("(0x0C) Multiplex buffer lower bound(256) is higher")}},
        {"valid bounds, equal", desc(0x0C, {0x80, 0x10, 0x00, 0x10}), {}},
        {"valid bounds, lower below upper", desc(0x0C, {0x80, 0x0F, 0x00, 0x10}), {}},
        {"three bytes", desc(0x0C, {0x81, 0x00, 0x00}), {pmtRow("(0x0C) Multiplex buffer util descriptor length (3) illegal")}},
    });
}

// Tags 0x5F and 0x0F report through the same wording, so only the printed tag tells their rows
// apart. The value is read when at least four bytes are present: five bytes holding 0x0000233A
// give the length row alone, while three bytes read as 0 and give the reserved row too.
TEST_F(MpegDescriptorRules, PrivateDataSpecifierAndIndicator)
{
    expectRows({
        {"0x0000233A", desc(0x5F, {0x00, 0x00, 0x23, 0x3A}), {}},
        {"an unallocated value, worded as the indicator", desc(0x5F, {0x00, 0x00, 0x12, 0x34}),
         {pmtRow("(0x5F) private_data_indicator (0x1234) reserved")}},
        {"specifier of 5 bytes", desc(0x5F, {0x00, 0x00, 0x23, 0x3A, 0x00}),
         {pmtRow("(0x5F) Private data indicator descriptor length (5) illegal")}},
        {"specifier of 3 bytes reads 0", desc(0x5F, {0x00, 0x23, 0x3A}),
         {pmtRow("(0x5F) Private data indicator descriptor length (3) illegal"),
          pmtRow("(0x5F) private_data_indicator (0x0000) reserved")}},
        {"indicator with FSAT", desc(0x0F, {'F', 'S', 'A', 'T'}), {}},
        {"indicator 0", desc(0x0F, {0x00, 0x00, 0x00, 0x00}), {pmtRow("(0x0F) private_data_indicator (0x0000) reserved")}},
    });
}

// Both descriptors must be exactly one byte long, and their length rows differ only in the tag.
// The audio profile is still read from a body that is too long, so 0x13 0x00 gives one row, but an
// empty body reads 0 and gives two. The profile is printed in decimal: 0x14 appears as 20.
TEST_F(MpegDescriptorRules, Mpeg4AudioAndVideo)
{
    expectRows({
        {"profile 0x13", desc(0x1C, {0x13}), {}},
        {"profile 0xFF", desc(0x1C, {0xFF}), {}},
        {"profile 0x14 is reserved", desc(0x1C, {0x14}), {pmtRow("(0x1C) MPEG-4 audio descriptor profileLevel(20) reserved")}},
        {"two bytes", desc(0x1C, {0x13, 0x00}), {pmtRow("(0x1C) MPEG-4 audio descriptor length(2) illegal")}},
        {"empty reads profile 0", desc(0x1C, {}),
         {pmtRow("(0x1C) MPEG-4 audio descriptor length(0) illegal"),
          pmtRow("(0x1C) MPEG-4 audio descriptor profileLevel(0) reserved")}},
        {"video of one byte", desc(0x1B, {0xF8}), {}},
        {"video of two bytes, worded as audio", desc(0x1B, {0x01, 0x02}),
         {pmtRow("(0x1B) MPEG-4 audio descriptor length(2) illegal")}},
    });
}

// Two independent checks run in a fixed order: first whether private data has a usable specifier,
// then whether metadata_format is reserved. For the first, no specifier gives the "omitted" row,
// an unallocated one gives the "illegal specifier" row with its value, and an allocated one gives
// none.
TEST_F(MpegDescriptorRules, MetadataAndMetadataPointer)
{
    // The specifier messages name the descriptor in words after the loop text, with no
    // "Descriptor(tag)", so they need this prefix. The metadata_format rows do print the tag and
    // use pmtRow.
    const std::string loop = "PMT.DescriptorError|PMT program 1 (ver0) 1st Loop ";
    // application format, metadata_format, service id, flags (no DSM-CC, no decoder config).
    const Bytes plain = desc(0x26, {0x01, 0x00, 0x3F, 0x00, 0x0F});
    // Differs from the descriptor above only in its application format and has no private bytes.
    // The row it gives without a specifier therefore comes from the format 0x0010 alone.
    const Bytes isan = desc(0x26, {0x00, 0x10, 0x3F, 0x00, 0x0F});
    // application format, metadata_format, service id, locator flag 0 carriage 0, program_number.
    const Bytes pointer = desc(0x25, {0x00, 0x10, 0x10, 0x00, 0x1F, 0x00, 0x01});
    // Format 0x0100 needs a specifier only once a private byte follows the fields. In the 0xFF
    // case four more bytes, 0x00 0x00 0x00 0x01, stand between metadata_format and the service id,
    // so all nine bytes are used up by fields and only the reserved value is reported.
    expectRows({
        {"format 0x0100 without private bytes", plain, {}},
        {"format 0x0100 with a private byte", desc(0x26, {0x01, 0x00, 0x3F, 0x00, 0x0F, 0xAA}),
         {loop + "metadata descriptor private data invalid as specifier omitted"}},
        {"format 0x0010 without a specifier", isan, {loop + "metadata descriptor private data invalid as specifier omitted"}},
        {"format 0x0010 under 0x0000233A", isan, {}, kPmtFirstLoop, 0x233A},
        {"format 0x0010 under an unallocated specifier", isan,
         {loop + "metadata descriptor private data with illegal specifier (0x1234)"}, kPmtFirstLoop, 0x1234},
        {"metadata_format 0xFF is reported", desc(0x26, {0x01, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x01, 0x00, 0x0F}),
         {pmtRow("(0x26) metadata format (0xFF) reserved value")}},
        {"metadata_format 0x12", desc(0x26, {0x01, 0x00, 0x12, 0x00, 0x0F}), {pmtRow("(0x26) metadata format (0x12) reserved value")}},
        {"metadata_format 0x10", desc(0x26, {0x01, 0x00, 0x10, 0x00, 0x0F}), {}},
        {"empty metadata reads 0", desc(0x26, {}),
         {loop + "metadata descriptor private data invalid as specifier omitted",
          pmtRow("(0x26) metadata format (0x00) reserved value")}},
        {"pointer with format 0x0010", pointer, {loop + "metadata pointer descriptor private data invalid as specifier omitted"}},
        {"pointer under a known specifier", pointer, {}, kPmtFirstLoop, 0x233A},
        {"pointer under an unknown specifier", pointer,
         {loop + "metadata pointer descriptor private data with illegal specifier (0x1234)"}, kPmtFirstLoop, 0x1234},
        {"pointer with metadata_format 0x3F", desc(0x25, {0x01, 0x00, 0x3F, 0x00, 0x1F, 0x00, 0x01}), {}},
        {"pointer with metadata_format 0x12", desc(0x25, {0x01, 0x00, 0x12, 0x00, 0x1F, 0x00, 0x01}),
         {pmtRow("(0x25) metadata format (0x12) reserved value")}},
    });

    // Without the store neither rule checks.
    SIRuleFactory withoutStore(nullptr, nullptr);
    auto location = newRuleLocation(0x02, 1, 0);
    runRule(withoutStore.newDescriptorRule(location.get(), 0, parser->parse(isan, 0, 0)), log.get());
    runRule(withoutStore.newDescriptorRule(location.get(), 0, parser->parse(pointer, 0, 0)), log.get());
    // Both descriptors give an "omitted" row in the table above, so an empty list here means that
    // the checks were skipped, not that the bytes passed.
    EXPECT_TRUE(takeRows().empty());
}

// Each of these rules accepts a single length and gives one row for another. No field value is
// reported: the accepted bodies range from all zeros to 0xFF.
TEST_F(MpegDescriptorRules, FurtherFixedLengths)
{
    expectRows({
        {"video window of 4", desc(0x08, {0, 0, 0, 0}), {}},
        {"video window of 5", desc(0x08, {0, 0, 0, 0, 0}), {pmtRow("(0x08) Video window descriptor length (5) illegal")}},
        {"system clock of 2", desc(0x0B, {0x80, 0x00}), {}},
        {"system clock of 3", desc(0x0B, {0x80, 0x00, 0x00}), {pmtRow("(0x0B) System Clock descriptor length (3) illegal")}},
        {"smoothing buffer of 6", desc(0x10, {0, 0, 0, 0, 0, 0}), {}},
        {"smoothing buffer of 5", desc(0x10, {0, 0, 0, 0, 0}),
         {pmtRow("(0x10) Smoothing buffer descriptor length (5) illegal")}},
        {"STD of 1", desc(0x11, {0xFF}), {}},
        {"STD of 0", desc(0x11, {}), {pmtRow("(0x11) STD descriptor length (0) illegal")}},
    });
}

// The frame: the id takes the location's table name; each location kind prints its own text.
TEST_F(MpegDescriptorRules, RowIdsAndTextsFollowTheLocation)
{
    // The language rule suits this test because it reports without a specifier or a stored table.
    // The same bytes can then be used at each location, and only the id and the location text
    // change.
    const Bytes upper = desc(0x0A, {'E', 'N', 'G', 0x00});
    // The two EIT cases differ in the table id: 0x50 belongs to the schedule range, so the row
    // begins with EITsch rather than EITpf. The TOT text has neither an id nor a version.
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
    // The accessor goes into the rule context next, so the test stops here if the bytes could not
    // be parsed.
    ASSERT_NE(accessor, nullptr);
    // Only the registry is null; the store is passed. The silence that follows can therefore be
    // put down to the registry, since the same bytes give a lang_code row elsewhere in these
    // tests.
    DescriptorRuleContext noRegistry{location.get(), 0, accessor, nullptr, store.get()};
    runRule(makeTypedDescriptorRule<ISO639LanguageDescriptorRule>(noRegistry), log.get());
    EXPECT_TRUE(takeRows().empty());

    // Without a registry the copyright identifier counts as unregistered.
    const Bytes copyright = desc(0x0D, {'A', 'C', '-', '3'});
    DescriptorRuleContext copyrightContext{location.get(), 0, parser->parse(copyright, 0, 0), nullptr, nullptr};
    runRule(makeTypedDescriptorRule<CopyRightDescriptorRule>(copyrightContext), log.get());
    // The bytes 'A', 'C', '-', '3' are 0x41, 0x43, 0x2D and 0x33. The same identifier passes when
    // the registry is present, so this rule reports where the language rule falls silent.
    EXPECT_EQ(takeRows(), (std::vector<std::string>{pmtRow("(0x0D) Copyright descriptor copyright_identifier(0x41432D33) reserved")}));

    // Without a store the CA rule has no CAT to compare with.
    SIRuleFactory withoutStore(nullptr, nullptr);
    // These are the bytes that give the "not listed in CAT" row once a CAT without system 0x0B00
    // is stored. PID 0x0100 is not reserved, so no other row can hide the result.
    const Bytes ca = desc(0x09, {0x0B, 0x00, 0xE1, 0x00});
    runRule(withoutStore.newDescriptorRule(location.get(), 0, parser->parse(ca, 0, 0)), log.get());
    EXPECT_TRUE(takeRows().empty());

    // A null log is a check that does nothing.
    EXPECT_EQ(factory->newDescriptorRule(location.get(), 0, parser->parse(language, 0, 0))->check(nullptr), 0);
}

}  // namespace
}  // namespace orv::test
