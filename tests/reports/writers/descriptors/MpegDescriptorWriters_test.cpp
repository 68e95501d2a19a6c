// The "Content" of the ISO/IEC 13818-1 and DSM-CC descriptors in the SI tree: one case per
// descriptor kind and per variant of its structure, written through the descriptor loop writer
// and compared after parsing the XML file.

#include <gtest/gtest.h>

#include "tests/reports/writers/descriptors/ContentOutline.h"

namespace orv::testing {
namespace {

// Checks, entry by entry, that a descriptor given as raw bytes comes out as the expected text.
// Each entry of kMpegCases pairs a full descriptor, starting with its tag and length bytes, with
// the outline it must give. The instantiation at the end feeds the entries to the one test body,
// which passes the bytes through contentOutline and compares the two strings. The fixture holds no
// state, so entries don't depend on each other or on their order. No entry here names a specifier,
// so each one runs with the value ContentCase has when it is left out.
class MpegDescriptorWriters : public ::testing::TestWithParam<ContentCase> {};

// Runs once per table entry, so a failure in one descriptor leaves the others still checked and is
// reported under its own case. The expected text has one line per element, "Name: value", or the
// bare name when the element has no value of its own. Children sit two spaces deeper than their
// parent, as LanguageCode does under Language, and each line, including the last, ends in a
// newline. A new entry has to follow that layout exactly, as the comparison allows no slack in
// spacing.
TEST_P(MpegDescriptorWriters, Content) {
    // A reference is enough here: GoogleTest keeps the parameter alive while the test body runs,
    // so the byte vector and the long expected string needn't be copied. Read the case only inside
    // the body, since GetParam is valid only while a parameterised test is running.
    const ContentCase& c = GetParam();
    // The whole outline is compared as one string, so a missing, extra or reordered element fails
    // just like a wrong value. That is how the cases prove absence as well as presence:
    // VideoStreamMpeg1OnlyEndsAtStillPicture would fail if a ProfileAndLevel line followed
    // StillPictureFlag. It also tells an element that is present but empty from one that isn't
    // written: CaWithoutPrivateBytes expects a bare "PrivateBytes" line, while
    // Iso639LanguageOfLengthZero expects no lines at all.
    // AssociationTagSelectorOverrunningTheDescriptor announces 8 selector bytes with only 2 left,
    // and must give an empty SelectorBytes rather than those 2.
    EXPECT_EQ(contentOutline(c.bytes, c.specifier), c.expected);
}

// The second byte of an entry counts the bytes after it, so it must change whenever the payload
// does. Fields often cross byte borders: in VideoWindow, 00 40 00 85 splits into 14 bits for 16,
// 14 bits for 8 and 4 bits for 5. Some values are scaled: a maximum bit rate of 1 means 50 bytes
// per second, hence 400bps, and a leak rate of 5 gives 5 x 400 = 2000bps. In
// CarouselIdFormatTwoShowsItsPrivateBytes the format byte 0x02 isn't shown as FormatID but comes
// first in PrivateBytes.
const ContentCase kMpegCases[] = {
    {"VideoStreamMpeg1OnlyEndsAtStillPicture",
     {0x02, 0x01,
      0x9D},  // multiple_frame_rate 1, frame_rate_code 3, MPEG_1_only 1, constrained 0, still 1
     "MultipleFrameRateFlag: 1\n"
     "FrameRateCode: 25fps (0x3)\n"
     "Mpeg1OnlyFlag: 1\n"
     "ConstrainedParameterFlag: 0\n"
     "StillPictureFlag: 1\n"},
    {"VideoStreamMpeg2",
     {0x02, 0x03,
      0x18,   // frame_rate_code 3, every flag 0
      0x48,   // profile_and_level_indication
      0x60},  // chroma_format 1, frame_rate_extension_flag 1
     "MultipleFrameRateFlag: 0\n"
     "FrameRateCode: 25fps (0x3)\n"
     "Mpeg1OnlyFlag: 0\n"
     "ConstrainedParameterFlag: 0\n"
     "StillPictureFlag: 0\n"
     "ProfileAndLevel: 0x48\n"
     "ChromaFormat: 0x1\n"
     "FrameRateExtensionFlag: 1\n"},
    {"AudioStream",
     {0x03, 0x01, 0xA8},  // free_format 1, ID 0, layer 2, variable_rate 1
     "FreeFormatFlag: TRUE\n"
     "ID: FALSE\n"
     "Layer: 2\n"
     "VariableRateAudioIndicator: TRUE\n"},
    {"Hierarchy",
     {0x04, 0x04, 0xF2, 0xC1, 0xC0, 0xC3},  // type 2, layer 1, embedded 0, channel 3
     "HierarchyType: 2\n"
     "HierarchyLayerIndex: 1\n"
     "HierarchyEmbeddedLayerIndex: 0\n"
     "HierarchyChannel: 3\n"},
    {"Registration",
     {0x05, 0x06, 'H', 'E', 'V', 'C', 0x01, 0x02},
     "FormatIdentifier: HEVC (0x48455643)\n"
     "AdditionalIdentificationInfo: 0x01,0x02\n"},
    {"TargetBackgroundGrid",
     {0x07, 0x04, 0x0B, 0x40, 0x24, 0x03},  // 720 x 576, aspect_ratio_information 3
     "HorizontalSize: 720\n"
     "VerticalSize: 576\n"
     "AspectRatio: 3\n"},
    {"VideoWindow",
     {0x08, 0x04, 0x00, 0x40, 0x00, 0x85},  // offsets 16 and 8, window_priority 5
     "HorizontalOffset: 16\n"
     "VerticalOffset: 8\n"
     "WindowPriority: 5\n"},
    {"CaWithoutPrivateBytes",
     {0x09, 0x04, 0x05, 0x00, 0xE1, 0x20},
     "CASystemID: France Telecom (0x0500)\n"
     "CAPID: 0x0120\n"
     "PrivateBytes\n"},
    {"Iso639LanguageOfLengthZero", {0x0A, 0x00}, ""},
    {"Iso639LanguageCodesAsPrintableText",
     {0x0A, 0x08, 'e', 'n', 'g', 0x03, 'f', 0x01, '<', 0x00},
     "Language\n"
     "  LanguageCode: eng\n"
     "  AudioType: Visual Impaired Commentary (3)\n"
     "Language\n"
     "  LanguageCode: f\\x01<\n"
     "  AudioType: Undefined (0)\n"},
    {"SystemClock",
     {0x0B, 0x02, 0x81, 0x60},  // external reference 1, accuracy integer 1, exponent 3
     "ClockAccuracyIntegerFlag: TRUE\n"
     "ClockAccuracyInteger: 1\n"
     "ClockAccuracyExponent: 3\n"},
    {"MultiplexBufferUtilisation",
     {0x0C, 0x04, 0x80, 0x10, 0x00, 0x20},
     "BoundValid: 1\n"
     "LTWOffsetLowerBound: 16\n"
     "LTWOffsetUpperBound: 32\n"},
    {"CopyRightInfoAsCharacters",
     {0x0D, 0x07, 0x00, 0x00, 0x00, 0x2A, 'a', 0x00, '&'},
     "CopyrightIdentifer: 0x002A\n"
     "AdditionalCopyrightInfo: a.&\n"},
    {"MaximumBitRateOfOne",
     {0x0E, 0x03, 0xC0, 0x00, 0x01},
     "MaxBitRate: 400bps (1)\n"},
    {"PrivateDataIndicator",
     {0x0F, 0x04, 0x00, 0x00, 0x23, 0x3A},
     "PrivateDataIndicator: Independent Television Commission (0x233A)\n"},
    {"SmoothingBuffer",
     {0x10, 0x06, 0xC0, 0x00, 0x05, 0xC0, 0x10, 0x00},  // leak rate 5, size 4096
     "SBLeakRate: 2000bps (5)\n"
     "SBSize: 4096 bytes\n"},
    {"STD", {0x11, 0x01, 0xFF}, "LeakRateValidFlag: 1\n"},
    {"IBP",
     {0x12, 0x02, 0x80, 0x0C},  // closed_gop 1, identical_gop 0, max_gop_length 12
     "ClosedGOPFlag: 1\n"
     "IdenticalGOPFlag: 0\n"
     "MaxGOPLength: 12\n"},
    {"CarouselIdFormatZero",
     {0x13, 0x05, 0x00, 0x00, 0x00, 0x3D, 0x00},
     "CarouselID: 0x003D\n"
     "FormatID: No Format Specifier (0x00)\n"},
    {"CarouselIdFormatTwoShowsItsPrivateBytes",
     {0x13, 0x07, 0x00, 0x00, 0x00, 0x3D, 0x02, 0xAB, 0xCD},
     "CarouselID: 0x003D\n"
     "PrivateBytes: 0x02,0xAB,0xCD\n"},
    {"CarouselIdFormatOne",
     {0x13, 0x17, 0x00, 0x00, 0x00, 0x01,
      0x01,                    // FormatID
      0x01,                    // ModuleVersion
      0x00, 0x02,              // ModuleId
      0x0F, 0xE2,              // BlockSize 4066
      0x00, 0x00, 0x10, 0x00,  // ModuleSize 4096
      0x08,                    // CompressionMethod
      0x00, 0x00, 0x20, 0x00,  // OriginalSize 8192
      0xFF,                    // TimeOut
      0x02, 0x01, 0x02},       // ObjectKeyLength and key
     "CarouselID: 0x0001\n"
     "FormatID: Format Specifier (0x01)\n"
     "Format1Specifier\n"
     "  ModuleVersion: 1\n"
     "  ModuleId: 2\n"
     "  BlockSize: 4066\n"
     "  ModuleSize: 4096\n"
     "  CompressionMethod: 8\n"
     "  OriginalSize: 8192\n"
     "  TimeOut: 255\n"
     "  ObjectKeyLength: 2\n"
     "  ObjectKey: 0x01,0x02\n"},
    {"CarouselIdFormatOneTooShortForItsSpecifier",
     {0x13, 0x06, 0x00, 0x00, 0x00, 0x01, 0x01, 0x01},
     "CarouselID: 0x0001\n"
     "FormatID: Format Specifier (0x01)\n"
     "Format1Specifier\n"},
    {"AssociationTagUseZeroWithTimedSelector",
     {0x14, 0x0D, 0x00, 0x0B, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0xF4},
     "AssociationTag: 11\n"
     "Use: ServiceGateway (0x0000)\n"
     "SelectorBytes\n"
     "  TransactionId: 0x1\n"
     "  Timeout: 0x1f4\n"},
    {"AssociationTagUseZeroWithFourByteSelector",
     {0x14, 0x09, 0x00, 0x0B, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01},
     "AssociationTag: 11\n"
     "Use: ServiceGateway (0x0000)\n"
     "SelectorBytes: 0x00,0x00,0x00,0x01\n"},
    {"AssociationTagSelectorOverrunningTheDescriptor",
     {0x14, 0x07, 0x00, 0x0B, 0x00, 0x00, 0x08, 0x00, 0x00},
     "AssociationTag: 11\n"
     "Use: ServiceGateway (0x0000)\n"
     "SelectorBytes\n"},
    {"DeferredAssociationTags",
     {0x15, 0x0A, 0x04, 0x00, 0x01, 0x00, 0x02, 0x04, 0x00, 0x00, 0x10, 0xAA},
     "Tags\n"
     "  AssociationTag: 1\n"
     "  AssociationTag: 2\n"
     "TransportStreamId: 1024\n"
     "ProgramNumber: 16\n"
     "PrivateDataBytes: 0xAA\n"},
    {"Mpeg4Audio", {0x1C, 0x01, 0x58}, "profile_and_level: HE-AAC v1 profile, level 2 (0x58)\n"},
    {"MetaDataPointerCarriedInThisStream",
     {0x25, 0x08, 0x00, 0x10, 0x3F, 0x01,
      0x1F,        // locator record flag 0, MPEG_carriage_flags 0
      0x00, 0x10,  // program_number
      'p'},
     "MetadataApplicationFormat: 0x0010\n"
     "MetadataFormat: DefinedByMetadataAppFormat (0x3F)\n"
     "MetadataServiceId: 0x01\n"
     "MetadataLocatorRecordFlag: DeliveredDvbTs (0)\n"
     "MPEGCarriageFlags: ActualTs (0)\n"
     "MetadataLocatorRecordBytes\n"
     "ProgramNumber: 16\n"
     "PrivateBytes: p\n"},
    {"MetaDataPointerInAnotherStream",
     {0x25, 0x0B, 0x00, 0x10, 0x3F, 0x01,
      0x3F,        // locator record flag 0, MPEG_carriage_flags 1
      0x00, 0x10,  // program_number
      0x00, 0x20,  // transport_stream_location
      0x00, 0x30},  // transport_stream_id
     "MetadataApplicationFormat: 0x0010\n"
     "MetadataFormat: DefinedByMetadataAppFormat (0x3F)\n"
     "MetadataServiceId: 0x01\n"
     "MetadataLocatorRecordFlag: DeliveredDvbTs (0)\n"
     "MPEGCarriageFlags: OtherTs (1)\n"
     "MetadataLocatorRecordBytes\n"
     "ProgramNumber: 16\n"
     "TransportStreamLocation: 0x0020\n"
     "TransportStreamId: 0x0030\n"
     "PrivateBytes\n"},
    {"MetaDataWithoutPrivateBytes",
     {0x26, 0x05, 0x00, 0x10, 0x3F, 0x01, 0x0F},
     "MetadataApplicationFormat: 0x0010\n"
     "MetadataFormat: DefinedByMetadataAppFormat (0x3F)\n"
     "MetadataServiceId: 0x01\n"
     "DecoderConfigFlags: 0x00\n"
     "DsmccFlag: 0\n"
     "ServiceIdentificationRecordBytes\n"
     "DecoderConfigBytes\n"
     "DecConfigIdentificationRecordByte\n"
     "DecoderConfigMetadataServiceId\n"
     "PrivateBytes\n"},
    {"MetaDataWithTheDvbExtension",
     {0x26, 0x12, 0x00, 0x10, 0x3F, 0x01, 0x0F,
      0x10,                    // carriage format 1, both flags 0
      0xFF,
      0x02, 0x00, 0x01, 0x00, 0x02,  // two fragment types
      0x03, 'a', 'b', 'c',          // service identifier
      'x', 'y'},                   // user data
     "MetadataApplicationFormat: 0x0010\n"
     "MetadataFormat: DefinedByMetadataAppFormat (0x3F)\n"
     "MetadataServiceId: 0x01\n"
     "DecoderConfigFlags: 0x00\n"
     "DsmccFlag: 0\n"
     "ServiceIdentificationRecordBytes\n"
     "DecoderConfigBytes\n"
     "DecConfigIdentificationRecordByte\n"
     "DecoderConfigMetadataServiceId\n"
     "MetadataDescriptorsExtension\n"
     "  DVBCarriageFormat: 1\n"
     "  MetadataServiceIdentifierFlag: 0\n"
     "  FragmentTypesFlag: 0\n"
     "  NumberOfTypes: 2\n"
     "  FragmentType: 0x1\n"
     "  FragmentType: 0x2\n"
     "  ServiceIdentifierBytes: abc\n"
     "  UserData: xy\n"},
    {"MetaDataDecoderConfigServiceId",
     {0x26, 0x06, 0x00, 0x10, 0x3F, 0x01, 0x8F, 0x07},  // decoder_config_flags 4
     "MetadataApplicationFormat: 0x0010\n"
     "MetadataFormat: DefinedByMetadataAppFormat (0x3F)\n"
     "MetadataServiceId: 0x01\n"
     "DecoderConfigFlags: 0x04\n"
     "DsmccFlag: 0\n"
     "ServiceIdentificationRecordBytes\n"
     "DecoderConfigBytes\n"
     "DecConfigIdentificationRecordByte\n"
     "DecoderConfigMetadataServiceId: 0x07\n"
     "PrivateBytes\n"},
    {"AvcVideo",
     {0x28, 0x04, 0x64, 0xA2, 0x28, 0x40},  // profile 100, set0 1 set1 0 set2 1, flags 2, level 40, still 0, 24h 1
     "ProfileIDC: 0x64\n"
     "constraint_set0_flag: TRUE\n"
     "constraint_set1_flag: FALSE\n"
     "constraint_set2_flag: TRUE\n"
     "AVC_compatible_flags: 0x02\n"
     "level_idc: 0x28\n"
     "AVC_still_present: FALSE\n"
     "AVC_24_hour_picture_flag: TRUE\n"},
    {"AvcTimingWith90kHzClock",
     {0x2A, 0x07, 0xFF, 0xFF, 0x00, 0x00, 0x03, 0xE8, 0xBF},
     "HRDManagementValidFlag: 1\n"
     "PictureAndTimingInfoPresent: 1\n"
     "Flag90KHz: 1\n"
     "UnitsInTick: 1000\n"
     "FixedFrameRateFlag: 1\n"
     "TemporalPOCFlag: 0\n"
     "PictureToDisplayConversionFlag: 1\n"},
    {"AvcTimingWithItsOwnClock",
     {0x2A, 0x0F, 0xFF, 0x7F,
      0x00, 0x00, 0x00, 0x0A,  // N
      0x00, 0x00, 0x00, 0x14,  // K
      0x00, 0x00, 0x03, 0xE8,  // num_units_in_tick
      0x5F},
     "HRDManagementValidFlag: 1\n"
     "PictureAndTimingInfoPresent: 1\n"
     "Flag90KHz: 0\n"
     "N: 10\n"
     "K: 20\n"
     "UnitsInTick: 1000\n"
     "FixedFrameRateFlag: 0\n"
     "TemporalPOCFlag: 1\n"
     "PictureToDisplayConversionFlag: 0\n"},
    {"AvcTimingWithoutTimingInfo",
     {0x2A, 0x02, 0x7E, 0x7F},
     "HRDManagementValidFlag: 0\n"
     "PictureAndTimingInfoPresent: 0\n"
     "FixedFrameRateFlag: 0\n"
     "TemporalPOCFlag: 1\n"
     "PictureToDisplayConversionFlag: 1\n"},
};

// ValuesIn takes its size from the array, so a new entry in kMpegCases becomes a test without any
// change here. GoogleTest copies the entries into its own storage, and caseName supplies the last
// part of each test's name, after Cases/MpegDescriptorWriters.Content/. Those suffixes must be
// unique and may hold only letters, digits and underscores, or GoogleTest stops at registration.
// The test body alone registers nothing to run: without this line none of the cases would be
// executed.
INSTANTIATE_TEST_SUITE_P(Cases, MpegDescriptorWriters, ::testing::ValuesIn(kMpegCases), caseName);

}  // namespace
}  // namespace orv::testing
