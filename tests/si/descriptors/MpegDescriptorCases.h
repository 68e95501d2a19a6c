/*
 * Supplies the data for a truncation test of the MPEG accessors. An AccessorCase pairs descriptor
 * bytes with probes; each Probe holds a type-erased getter call and can tell what that call should
 * give at any whole length. The test parses a cut copy, hands the accessor to read and compares
 * the result with expected for the same length. The helpers turn results that aren't plain
 * numbers, such as byte runs and language loops, into one int64_t so that all of them fit the same
 * comparison.
 */
#pragma once

// One valid descriptor of every MPEG accessor type, with every getter of the type as a probe:
// the value the getter gives on the whole descriptor, the default it gives when the descriptor is
// cut short, and the shortest whole length at which it still gives the value.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/si/descriptors/DescriptorAccessor.h"
#include "engine/si/descriptors/mpeg/AVCTimingHRDDescriptor.h"
#include "engine/si/descriptors/mpeg/AVCVideoDescriptor.h"
#include "engine/si/descriptors/mpeg/AssociationTagDescriptor.h"
#include "engine/si/descriptors/mpeg/AudioStreamDescriptor.h"
#include "engine/si/descriptors/mpeg/CADescriptor.h"
#include "engine/si/descriptors/mpeg/CarouselIdDescriptor.h"
#include "engine/si/descriptors/mpeg/CopyRightDescriptor.h"
#include "engine/si/descriptors/mpeg/DataStreamAlignmentDescriptor.h"
#include "engine/si/descriptors/mpeg/DeferredAssociationTagsDescriptor.h"
#include "engine/si/descriptors/mpeg/HierarchyDescriptor.h"
#include "engine/si/descriptors/mpeg/IBPDescriptor.h"
#include "engine/si/descriptors/mpeg/ISO639LanguageDescriptor.h"
#include "engine/si/descriptors/mpeg/MPEG4AudioDescriptor.h"
#include "engine/si/descriptors/mpeg/MPEG4VideoDescriptor.h"
#include "engine/si/descriptors/mpeg/MaximumBitRateDescriptor.h"
#include "engine/si/descriptors/mpeg/MetaDataDescriptor.h"
#include "engine/si/descriptors/mpeg/MetaDataPointerDescriptor.h"
#include "engine/si/descriptors/mpeg/MultiplexBufferUtilisationDescriptor.h"
#include "engine/si/descriptors/mpeg/PrivateDataIndicatorDescriptor.h"
#include "engine/si/descriptors/mpeg/RegistrationDescriptor.h"
#include "engine/si/descriptors/mpeg/STDDescriptor.h"
#include "engine/si/descriptors/mpeg/SmoothingBufferDescriptor.h"
#include "engine/si/descriptors/mpeg/SystemClockDescriptor.h"
#include "engine/si/descriptors/mpeg/TargetBackgroundGridDescriptor.h"
#include "engine/si/descriptors/mpeg/VideoStreamDescriptor.h"
#include "engine/si/descriptors/mpeg/VideoWindowDescriptor.h"

namespace orv::test {

// Results are held as int64_t, wide enough for an unsigned 32-bit field and for the negative
// defaults, so a -1 can't be mistaken for a large field value.
struct Probe {
    std::string name;
    // Counts the tag and descriptor_length bytes too: a field that ends with the first payload
    // byte has 3 here. With 0 the getter is expected to give `value` at every length.
    size_t minLength;  // the getter gives `value` from this whole length on
    int64_t value;
    // Differs between getters: 0 for many numbers and flags, 65535 for the CA fields, and -1 for
    // byte runs and alignment_type.
    int64_t fallback;  // below it
    // Takes the base type but downcasts inside, so the accessor's kind has to be checked before
    // the call.
    std::function<int64_t(DescriptorAccessor&)> read;
    // When set, the expected result at each whole length (for loops, whose result grows).
    std::function<int64_t(size_t)> expectedAt = nullptr;

    // Gives the result for a descriptor cut to this whole length. For CA_PID with minLength 6,
    // length 5 gives 65535 and length 6 gives 0x0123.
    int64_t expected(size_t length) const
    {
        // An expectedAt function takes over completely; minLength, value and fallback are then not
        // looked at.
        if (expectedAt)
            return expectedAt(length);
        return length >= minLength ? value : fallback;
    }
};

// The first byte of descriptor is also the tag the accessor must report, and kind is what the
// parser must choose for it. The name only labels failures, so several cases can share a kind.
struct AccessorCase {
    std::string name;
    DescriptorKind kind;
    std::vector<uint8_t> descriptor;
    std::vector<Probe> probes;
};

// A probe of a getter of accessor type T.
template <class T, class F>
Probe probe(std::string name, size_t minLength, int64_t value, int64_t fallback, F getter)
{
    // The getter is captured by value because the Probe lives on after this call. The static_cast
    // is unchecked: T has to be the accessor type of the case's kind. The result is widened to
    // int64_t, and expectedAt stays empty unless the caller sets it later.
    return Probe{std::move(name), minLength, value, fallback,
                 [getter](DescriptorAccessor& accessor) -> int64_t { return getter(static_cast<T&>(accessor)); }};
}

// A byte run as a number: its first byte, or -1 when the getter gives null.
inline int64_t firstByte(const uint8_t* run, uint16_t length)
{
    // A real byte lies between 0 and 255, so -1 can't collide with one. Testing the length as well
    // keeps an empty run from being read.
    return run == nullptr || length == 0 ? -1 : run[0];
}

// Every ISO 639 entry walked: 1000 per entry plus the first letter and audio_type; -1 when
// the getters still answer past the last entry.
inline int64_t walkLanguages(ISO639LanguageDescriptor& d)
{
    // Expects the accessor to stand on its first entry, as it does right after a parse; entries
    // already passed would be missing from the sum.
    int64_t result = 0;
    while (d.hasEntry()) {
        char code[3] = {};
        // hasEntry has just promised an entry, so a refusal here means the two disagree. The -2
        // tells this apart from the -1 given after the loop.
        if (d.getLanguage(code) != 0)
            return -2;
        // For "eng" with audio_type 1 this adds 1000 + 101 + 1 = 1102. Taking part of each entry's
        // content shows that the getters follow the position, not just that the count is right.
        result += 1000 + code[0] + d.getAudioType();
        d.next();
    }
    char code[3] = {};
    // Past the end, next must give false and both getters -1. A correct sum is 0 or more, so a -1
    // from here shows up as a mismatch, also for a descriptor with no entries.
    if (d.next() || d.getLanguage(code) != -1 || d.getAudioType() != -1)
        return -1;
    return result;
}

// Builds the whole table anew on each call and returns it by value, so a caller can't alter
// another's cases. For a new accessor, add a full descriptor here with descriptor_length equal to
// the payload size, then derive each minLength from the length the getter insists on, which may
// lie past the end of the field itself.
inline std::vector<AccessorCase> mpegAccessorCases()
{
    using K = DescriptorKind;
    std::vector<AccessorCase> cases;

    // 0xAB is 1 0101 0 1 1 in bits, which gives the five fields of the first byte. 0x7F starts
    // with 01 and 1. The first byte alone is enough for its fields, but the last three need both
    // extra bytes: at length 4 the 0x48 is present and its getter still gives 0.
    cases.push_back({"video_stream", K::VideoStream,
                     {0x02, 0x03,
                      0xAB,   // multiple_frame_rate 1, frame_rate_code 5, MPEG_1_only 0, constrained 1, still 1
                      0x48,   // profile_and_level_indication
                      0x7F},  // chroma_format 1, frame_rate_extension 1, reserved
                     {probe<VideoStreamDescriptor>("multiple_frame_rate_flag", 3, 1, 0, [](auto& d) { return d.getMultipleFrameRateFlag(); }),
                      probe<VideoStreamDescriptor>("frame_rate_code", 3, 5, 0, [](auto& d) { return d.getFrameRateCode(); }),
                      probe<VideoStreamDescriptor>("MPEG_1_only_flag", 3, 0, 0, [](auto& d) { return d.getMpeg1OnlyFlag(); }),
                      probe<VideoStreamDescriptor>("constrained_parameter_flag", 3, 1, 0, [](auto& d) { return d.getConstrainedParameterFlag(); }),
                      probe<VideoStreamDescriptor>("still_picture_flag", 3, 1, 0, [](auto& d) { return d.getStillPictureFlag(); }),
                      probe<VideoStreamDescriptor>("profile_and_level_indication", 5, 0x48, 0, [](auto& d) { return d.getProfileAndLevelIndication(); }),
                      probe<VideoStreamDescriptor>("chroma_format", 5, 1, 0, [](auto& d) { return d.getChromaFormat(); }),
                      probe<VideoStreamDescriptor>("frame_rate_extension_flag", 5, 1, 0, [](auto& d) { return d.getFrameRateExtensionFlag(); })}});

    // 0xEF is 1 1 10 1 111 in bits, so layer is binary 10, that is 2. The one payload byte makes
    // every getter valid from length 3.
    cases.push_back({"audio_stream", K::AudioStream,
                     {0x03, 0x01,
                      0xEF},  // free_format 1, ID 1, layer 2, variable_rate 1, reserved
                     {probe<AudioStreamDescriptor>("free_format_flag", 3, 1, 0, [](auto& d) { return d.getFreeFormatFlag(); }),
                      probe<AudioStreamDescriptor>("ID", 3, 1, 0, [](auto& d) { return d.getId(); }),
                      probe<AudioStreamDescriptor>("layer", 3, 2, 0, [](auto& d) { return d.getLayer(); }),
                      probe<AudioStreamDescriptor>("variable_rate_audio_indicator", 3, 1, 0, [](auto& d) { return d.getVariableRateAudioIndicator(); })}});

    // The reserved bits are set to 1 so that a getter which forgets its mask fails: 0xC5 has to
    // give 5 and not 197. No field is given before all four payload bytes are there, although
    // hierarchy_type is complete at length 3.
    cases.push_back({"hierarchy", K::Hierarchy,
                     {0x04, 0x04,
                      0xF1,   // reserved, hierarchy_type 1
                      0xC5,   // reserved, hierarchy_layer_index 5
                      0xC2,   // reserved, hierarchy_embedded_layer_index 2
                      0xFF},  // reserved, hierarchy_channel 63
                     {probe<HierarchyDescriptor>("hierarchy_type", 6, 1, 0, [](auto& d) { return d.getHierarchyType(); }),
                      probe<HierarchyDescriptor>("hierarchy_layer_index", 6, 5, 0, [](auto& d) { return d.getHierarchyLayerIndex(); }),
                      probe<HierarchyDescriptor>("hierarchy_embedded_layer_index", 6, 2, 0, [](auto& d) { return d.getHierarchyEmbeddedLayerIndex(); }),
                      probe<HierarchyDescriptor>("hierarchy_channel", 6, 63, 0, [](auto& d) { return d.getHierarchyChannel(); }),
                      probe<HierarchyDescriptor>("getBytes", 6, 6, -1, [](auto& d) {
                          // This accessor's getBytes waits for the full 6 bytes and gives null
                          // below that, unlike the video stream accessor, which hands out a run of
                          // 2. The probe returns the run's length, as its first byte would only
                          // repeat the tag.
                          uint16_t length = 0;
                          const uint8_t* bytes = d.getBytes(length);
                          return bytes == nullptr ? int64_t{-1} : int64_t{length};
                      })}});

    // The four characters form one big-endian number, 41 43 2D 33 in hex. The info that follows
    // has no length field of its own, so a single byte of it, at length 7, already counts as a
    // run.
    cases.push_back({"registration", K::Registration,
                     {0x05, 0x06,
                      'A', 'C', '-', '3',  // format_identifier
                      0x11, 0x22},         // additional_identification_info
                     {probe<RegistrationDescriptor>("format_identifier", 6, 0x41432D33, 0, [](auto& d) { return d.getFormatIdentifier(); }),
                      probe<RegistrationDescriptor>("additional_identification_info", 7, 0x11, -1, [](auto& d) {
                          // The getter reports the run's size through this reference. At length 6
                          // nothing follows the identifier, and firstByte turns that into -1.
                          uint16_t length = 0;
                          const uint8_t* run = d.getAdditionalIdentificationInfo(length);
                          return firstByte(run, length);
                      })}});

    // The default here is -1, where other numeric getters in this table give 0, so an absent
    // alignment_type can be told from a zero one.
    cases.push_back({"data_stream_alignment", K::DataStreamAlignment,
                     {0x06, 0x01,
                      0x02},  // alignment_type
                     {probe<DataStreamAlignmentDescriptor>("alignment_type", 3, 2, -1, [](auto& d) { return d.getAlignmentType(); })}});

    // The fields cross byte borders. 0x0B40 shifted right by 2 gives 720; its two lowest bits are
    // the top of vertical_size, and the upper 12 bits of 0x2403 are the rest, 0x240 or 576. The
    // last 4 bits leave 3.
    cases.push_back({"target_background_grid", K::TargetBackgroundGrid,
                     {0x07, 0x04,
                      0x0B, 0x40,  // horizontal_size 720 (14 bits)
                      0x24, 0x03}, // vertical_size 576 (14 bits), aspect_ratio_information 3
                     {probe<TargetBackgroundGridDescriptor>("horizontal_size", 6, 720, 0, [](auto& d) { return d.getHorizontalSize(); }),
                      probe<TargetBackgroundGridDescriptor>("vertical_size", 6, 576, 0, [](auto& d) { return d.getVerticalSize(); }),
                      probe<TargetBackgroundGridDescriptor>("aspect_ratio_information", 6, 3, 0, [](auto& d) { return d.getAspectRatioInformation(); })}});

    // Split like the grid above, 14 + 14 + 4 bits: 0x0028 shifted right by 2 is 10, 0x0147 shifted
    // right by 4 is 20, and the low 4 bits are 7.
    cases.push_back({"video_window", K::VideoWindow,
                     {0x08, 0x04,
                      0x00, 0x28,  // horizontal_offset 10
                      0x01, 0x47}, // vertical_offset 20, window_priority 7
                     {probe<VideoWindowDescriptor>("horizontal_offset", 6, 10, 0, [](auto& d) { return d.getHorizontalOffset(); }),
                      probe<VideoWindowDescriptor>("vertical_offset", 6, 20, 0, [](auto& d) { return d.getVerticalOffset(); }),
                      probe<VideoWindowDescriptor>("window_priority", 6, 7, 0, [](auto& d) { return d.getWindowPriority(); })}});

    // CA_PID keeps the low 13 bits, so 0xE123 becomes 0x0123. The default of 65535 can't be a PID,
    // whose highest value is 8191. Both numbers appear together at length 6, and private data
    // starts with the next byte.
    cases.push_back({"CA", K::CA,
                     {0x09, 0x06,
                      0x0B, 0x00,  // CA_system_ID
                      0xE1, 0x23,  // reserved, CA_PID 0x0123
                      0xAA, 0xBB}, // private_data_byte
                     {probe<CADescriptor>("CA_system_ID", 6, 0x0B00, 65535, [](auto& d) { return d.getCaSystemId(); }),
                      probe<CADescriptor>("CA_PID", 6, 0x0123, 65535, [](auto& d) { return d.getCaPid(); }),
                      probe<CADescriptor>("private_data_byte", 7, 0xAA, -1, [](auto& d) {
                          uint16_t length = 0;
                          const uint8_t* run = d.getPrivateDataBytes(length);
                          return firstByte(run, length);
                      })}});

    {
        // Built apart from the push_back because its probe needs expectedAt, which the probe
        // helper doesn't set. The probe list starts empty and is filled before the case is copied
        // into the table.
        AccessorCase languages{"ISO_639_language", K::ISO639Language,
                               {0x0A, 0x08,
                                'e', 'n', 'g', 0x01,   // entry 1: ISO_639_language_code, audio_type
                                'd', 'e', 'u', 0x02},  // entry 2
                               {}};
        // The three zeros are placeholders that expected never reads once expectedAt is set below.
        Probe walk = probe<ISO639LanguageDescriptor>("entries", 0, 0, 0, [](auto& d) { return walkLanguages(d); });
        walk.expectedAt = [](size_t length) -> int64_t {
            // An entry counts only when all 4 of its bytes are there: lengths 6 to 9 give one
            // entry, 10 gives two. The test for 2 keeps the unsigned subtraction from wrapping
            // round at length 1.
            size_t entries = length >= 2 ? (length - 2) / 4 : 0;
            int64_t result = 0;
            // Has to mirror the formula in walkLanguages. Each entry here adds 1102 (1000 + 101 +
            // 1, then 1000 + 100 + 2), so the sum is 0, 1102 or 2204.
            if (entries >= 1)
                result += 1000 + 'e' + 1;
            if (entries >= 2)
                result += 1000 + 'd' + 2;
            return result;
        };
        languages.probes.push_back(walk);
        cases.push_back(languages);
    }

    // 0xEA is 1 1 101010 in bits: the indicator, a reserved bit, then 42. The top three bits of
    // 0xBF, 101, give the exponent 5. The first byte's fields also wait for the second, so nothing
    // is given at length 3.
    cases.push_back({"system_clock", K::SystemClock,
                     {0x0B, 0x02,
                      0xEA,   // external_clock_reference_indicator 1, reserved, clock_accuracy_integer 42
                      0xBF},  // clock_accuracy_exponent 5, reserved
                     {probe<SystemClockDescriptor>("external_clock_reference_indicator", 4, 1, 0, [](auto& d) { return d.getExternalClockReferenceIndicator(); }),
                      probe<SystemClockDescriptor>("clock_accuracy_integer", 4, 42, 0, [](auto& d) { return d.getClockAccuracyInteger(); }),
                      probe<SystemClockDescriptor>("clock_accuracy_exponent", 4, 5, 0, [](auto& d) { return d.getClockAccuracyExponent(); })}});

    // The top bit of 0x84D2 is the flag and the other 15 bits, 0x04D2, are 1234. In 0x90E1 the top
    // bit is reserved and has to be masked off: 0x10E1 is 4321, while the unmasked value would be
    // 37089.
    cases.push_back({"multiplex_buffer_utilization", K::MultiplexBufferUtilisation,
                     {0x0C, 0x04,
                      0x84, 0xD2,  // bound_valid_flag 1, LTW_offset_lower_bound 1234
                      0x90, 0xE1}, // reserved, LTW_offset_upper_bound 4321
                     {probe<MultiplexBufferUtilisationDescriptor>("bound_valid_flag", 6, 1, 0, [](auto& d) { return d.getBoundValidFlag(); }),
                      probe<MultiplexBufferUtilisationDescriptor>("LTW_offset_lower_bound", 6, 1234, 0, [](auto& d) { return d.getLtwOffsetLowerBound(); }),
                      probe<MultiplexBufferUtilisationDescriptor>("LTW_offset_upper_bound", 6, 4321, 0, [](auto& d) { return d.getLtwOffsetUpperBound(); })}});

    // Has the same shape as the registration case: a 32-bit number valid from length 6, then a
    // tail without a length field that exists from the first byte on, here 0x77 at length 7.
    cases.push_back({"copyright", K::CopyRight,
                     {0x0D, 0x05,
                      0x00, 0x00, 0x00, 0x2A,  // copyright_identifier
                      0x77},                   // additional_copyright_info
                     {probe<CopyRightDescriptor>("copyright_identifier", 6, 42, 0, [](auto& d) { return d.getCopyrightIdentifier(); }),
                      probe<CopyRightDescriptor>("additional_copyright_info", 7, 0x77, -1, [](auto& d) {
                          uint16_t length = 0;
                          const uint8_t* run = d.getAdditionalCopyrightInfo(length);
                          return firstByte(run, length);
                      })}});

    // The top two bits are reserved and set; masking 0xC186A0 to 22 bits leaves 0x0186A0, which is
    // 100000. The getter gives the field as it stands in the descriptor, with no conversion of
    // units.
    cases.push_back({"maximum_bitrate", K::MaximumBitRate,
                     {0x0E, 0x03,
                      0xC1, 0x86, 0xA0},  // reserved, maximum_bitrate 100000
                     {probe<MaximumBitRateDescriptor>("maximum_bitrate", 5, 100000, 0, [](auto& d) { return d.getMaximumBitrate(); })}});

    // All four bytes are needed. A cut after 0x23 gives 0 and not a partly built number.
    cases.push_back({"private_data_indicator", K::PrivateDataIndicator,
                     {0x0F, 0x04,
                      0x00, 0x00, 0x23, 0x3A},  // private_data_indicator
                     {probe<PrivateDataIndicatorDescriptor>("private_data_indicator", 6, 0x233A, 0, [](auto& d) { return d.getPrivateDataIndicator(); })}});

    // A second tag for the same kind and accessor type. It needs its own case because the test
    // compares getTag with the first byte, so the accessor has to report 0x5F and not a fixed
    // 0x0F.
    cases.push_back({"private_data_specifier", K::PrivateDataIndicator,
                     {0x5F, 0x04,
                      0x00, 0x00, 0x00, 0x28},  // private_data_specifier
                     {probe<PrivateDataIndicatorDescriptor>("private_data_specifier", 6, 0x28, 0, [](auto& d) { return d.getPrivateDataIndicator(); })}});

    // Two 24-bit groups, each with two reserved bits on top: 0xC01388 gives 0x1388 or 5000, and
    // 0xC11170 gives 0x11170 or 70000. sb_leak_rate is complete at length 5 but is held back until
    // sb_size is there too, at 8.
    cases.push_back({"smoothing_buffer", K::SmoothingBuffer,
                     {0x10, 0x06,
                      0xC0, 0x13, 0x88,   // reserved, sb_leak_rate 5000
                      0xC1, 0x11, 0x70},  // reserved, sb_size 70000
                     {probe<SmoothingBufferDescriptor>("sb_leak_rate", 8, 5000, 0, [](auto& d) { return d.getSbLeakRate(); }),
                      probe<SmoothingBufferDescriptor>("sb_size", 8, 70000, 0, [](auto& d) { return d.getSbSize(); })}});

    // The flag shares its byte with reserved bits that are set, so the getter has to return 1 and
    // not the whole byte, 255.
    cases.push_back({"STD", K::STD,
                     {0x11, 0x01,
                      0xFF},  // reserved, leak_valid_flag 1
                     {probe<STDDescriptor>("leak_valid_flag", 3, 1, 0, [](auto& d) { return d.getLeakValidFlag(); })}});

    // The two flags are the top bits of 0xC00F and max_gop_length is the 14 bits below them, 15.
    // The flags sit in the first payload byte but are given only from length 4, with the number.
    cases.push_back({"IBP", K::IBP,
                     {0x12, 0x02,
                      0xC0, 0x0F},  // closed_gop_flag 1, identical_gop_flag 1, max_gop_length 15
                     {probe<IBPDescriptor>("closed_gop_flag", 4, 1, 0, [](auto& d) { return d.getClosedGopFlag(); }),
                      probe<IBPDescriptor>("identical_gop_flag", 4, 1, 0, [](auto& d) { return d.getIdenticalGopFlag(); }),
                      probe<IBPDescriptor>("max_gop_length", 4, 15, 0, [](auto& d) { return d.getMaxGopLength(); })}});

    {
        // Adapts a getter of the nested CarouselFormatSpecifier to the descriptor type that probe
        // passes in. The inner getter is captured by value because the probe outlives this block.
        auto spec = [](auto getter) {
            return [getter](CarouselIdDescriptor& d) -> int64_t {
                const CarouselFormatSpecifier* s = d.getFormatSpecifier();
                // A missing specifier is turned into 0, the fallback of the probes built with
                // this. They hold whether the specifier is absent or present but too short for its
                // fields.
                return s == nullptr ? 0 : static_cast<int64_t>(getter(*s));
            };
        };
        // The specifier pointer appears at length 9, but its fixed fields end at byte 22, so they
        // give 0 until length 23; having a specifier doesn't mean having its values. The key comes
        // last and needs its 2 bytes, hence 25. The format bytes begin with FormatID itself: their
        // first byte is 1, where ModuleVersion would give 3.
        cases.push_back({"carousel_identifier", K::CarouselId,
                         {0x13, 0x17,
                          0x00, 0x00, 0x00, 0x07,  // carousel_id
                          0x01,                    // FormatID
                          0x03,                    // ModuleVersion
                          0x01, 0x02,              // ModuleId
                          0x0F, 0xE2,              // BlockSize
                          0x00, 0x01, 0x00, 0x00,  // ModuleSize
                          0x08,                    // CompressionMethod
                          0x00, 0x02, 0x00, 0x00,  // OriginalSize
                          0x05,                    // TimeOut
                          0x02,                    // ObjectKeyLength
                          0xAB, 0xCD},             // ObjectKeyData
                         {probe<CarouselIdDescriptor>("carousel_id", 6, 7, 0, [](auto& d) { return d.getCarouselId(); }),
                          probe<CarouselIdDescriptor>("FormatID", 7, 1, 0, [](auto& d) { return d.getFormatId(); }),
                          probe<CarouselIdDescriptor>("format bytes", 7, 1, -1, [](auto& d) {
                              uint16_t length = 0;
                              const uint8_t* run = d.getFormatBytes(length);
                              return firstByte(run, length);
                          }),
                          probe<CarouselIdDescriptor>("FormatSpecifier", 9, 1, 0, [](auto& d) { return d.getFormatSpecifier() != nullptr; }),
                          probe<CarouselIdDescriptor>("ModuleVersion", 23, 3, 0, spec([](auto& s) { return s.getModuleVersion(); })),
                          probe<CarouselIdDescriptor>("ModuleId", 23, 0x0102, 0, spec([](auto& s) { return s.getModuleId(); })),
                          probe<CarouselIdDescriptor>("BlockSize", 23, 4066, 0, spec([](auto& s) { return s.getBlockSize(); })),
                          probe<CarouselIdDescriptor>("ModuleSize", 23, 0x10000, 0, spec([](auto& s) { return s.getModuleSize(); })),
                          probe<CarouselIdDescriptor>("CompressionMethod", 23, 8, 0, spec([](auto& s) { return s.getCompressionMethod(); })),
                          probe<CarouselIdDescriptor>("OriginalSize", 23, 0x20000, 0, spec([](auto& s) { return s.getOriginalSize(); })),
                          probe<CarouselIdDescriptor>("TimeOut", 23, 5, 0, spec([](auto& s) { return s.getTimeOut(); })),
                          probe<CarouselIdDescriptor>("ObjectKeyLength", 23, 2, 0, spec([](auto& s) { return s.getObjectKeyLength(); })),
                          probe<CarouselIdDescriptor>("ObjectKeyData", 25, 0xAB, -1, [](auto& d) -> int64_t {
                              const CarouselFormatSpecifier* s = d.getFormatSpecifier();
                              // Written out instead of using spec because the default for a byte
                              // run is -1, while spec gives 0 when there is no specifier.
                              if (s == nullptr)
                                  return -1;
                              uint8_t length = 0;
                              const uint8_t* key = s->getObjectKeyData(length);
                              // Also checks that the reported size equals ObjectKeyLength. At
                              // length 24 one key byte is there, but the key has to count as
                              // absent and not be handed out in part.
                              return key == nullptr || length != 2 ? -1 : key[0];
                          })}});
    }

    // The selector has a length byte of its own, so it's given whole or not at all: 3 bytes after
    // the 7 fixed ones make 10. At lengths 8 and 9 some of it is there, and the pointer must still
    // be null.
    cases.push_back({"association_tag", K::AssociationTag,
                     {0x14, 0x08,
                      0x00, 0x0B,         // association_tag
                      0x01, 0x00,         // use
                      0x03,               // selector_length
                      0xA1, 0xA2, 0xA3},  // selector_byte
                     {probe<AssociationTagDescriptor>("association_tag", 7, 0x0B, 0, [](auto& d) { return d.getAssociationTag(); }),
                      probe<AssociationTagDescriptor>("use", 7, 0x0100, 0, [](auto& d) { return d.getUse(); }),
                      probe<AssociationTagDescriptor>("selector", 10, 0xA1, -1, [](auto& d) {
                          uint16_t length = 0;
                          const uint8_t* run = d.getSelector(length);
                          return firstByte(run, length);
                      }),
                      probe<AssociationTagDescriptor>("selector_length", 7, 3, 0, [](auto& d) {
                          // The reported length is the declared selector_length, already 3 at
                          // length 7, while the selector probe above shows a null pointer until
                          // length 10. Callers therefore have to test the pointer and not the
                          // length.
                          uint16_t length = 0;
                          d.getSelector(length);
                          return length;
                      })}});

    // A loop length of 4 bytes means two tags. The count waits for the whole loop, at length 7,
    // but tag 0 can be read at 5, as soon as its own bytes are there. Index 2 is past the loop and
    // must give 0 at every length; reading on would return 0x1234 from transport_stream_id. The
    // fields after the loop are found by skipping the loop length.
    cases.push_back({"deferred_association_tags", K::DeferredAssociationTags,
                     {0x15, 0x0A,
                      0x04,        // association_tags_loop_length
                      0x00, 0x01,  // association_tag 0
                      0x00, 0x02,  // association_tag 1
                      0x12, 0x34,  // transport_stream_id
                      0x00, 0x55,  // program_number
                      0xEE},       // private_data
                     {probe<DeferredAssociationTagsDescriptor>("count", 7, 2, 0, [](auto& d) { return d.getAssociationTagCount(); }),
                      probe<DeferredAssociationTagsDescriptor>("association_tag 0", 5, 1, 0, [](auto& d) { return d.getAssociationTag(0); }),
                      probe<DeferredAssociationTagsDescriptor>("association_tag 1", 7, 2, 0, [](auto& d) { return d.getAssociationTag(1); }),
                      probe<DeferredAssociationTagsDescriptor>("association_tag 2", 0, 0, 0, [](auto& d) { return d.getAssociationTag(2); }),
                      probe<DeferredAssociationTagsDescriptor>("transport_stream_id", 9, 0x1234, 0, [](auto& d) { return d.getTransportStreamId(); }),
                      probe<DeferredAssociationTagsDescriptor>("program_number", 11, 0x55, 0, [](auto& d) { return d.getProgramNumber(); }),
                      probe<DeferredAssociationTagsDescriptor>("private_data", 12, 0xEE, -1, [](auto& d) {
                          // Private data takes whatever follows program_number, here the single
                          // byte 0xEE at length 12.
                          uint16_t length = 0;
                          const uint8_t* run = d.getPrivateData(length);
                          return firstByte(run, length);
                      })}});

    // The value is the payload byte as it stands, with no mask, so it's valid from length 3 and 0
    // before that.
    cases.push_back({"MPEG-4_video", K::MPEG4Video,
                     {0x1B, 0x01, 0x15},  // MPEG-4_visual_profile_and_level
                     {probe<MPEG4VideoDescriptor>("MPEG-4_visual_profile_and_level", 3, 0x15, 0, [](auto& d) { return d.getMpeg4VisualProfileAndLevel(); })}});

    // Same layout as the video case but another tag, 0x1C, and another kind, so a mix-up of the
    // two in dispatch fails on getKind.
    cases.push_back({"MPEG-4_audio", K::MPEG4Audio,
                     {0x1C, 0x01, 0x50},  // MPEG-4_audio_profile_and_level
                     {probe<MPEG4AudioDescriptor>("MPEG-4_audio_profile_and_level", 3, 0x50, 0, [](auto& d) { return d.getMpeg4AudioProfileAndLevel(); })}});

    // Every optional part is present here. 0xFFFF and 0xFF bring in the two 4-byte identifiers,
    // the locator flag adds a counted record, and carriage 1 adds the program and transport stream
    // fields. Each part moves all later ones, which is why the minimum lengths climb step by step
    // from 8 to 25. The application format alone needs 7 and not 4, the size of the shortest
    // complete descriptor: header, format, metadata_format, service id and flags.
    cases.push_back({"metadata_pointer", K::MetaDataPointer,
                     {0x25, 0x18,
                      0xFF, 0xFF,              // metadata_application_format
                      0x11, 0x22, 0x33, 0x44,  // metadata_application_format_identifier
                      0xFF,                    // metadata_format
                      0x55, 0x66, 0x77, 0x88,  // metadata_format_identifier
                      0x09,                    // metadata_service_id
                      0xBF,                    // metadata_locator_record_flag 1, MPEG_carriage_flags 1, reserved
                      0x02, 0xAA, 0xBB,        // metadata_locator_record_length, bytes
                      0x01, 0x02,              // program_number
                      0x03, 0x04,              // transport_stream_location
                      0x05, 0x06,              // transport_stream_id
                      0xCC, 0xDD},             // private_data_byte
                     {probe<MetaDataPointerDescriptor>("metadata_application_format", 7, 0xFFFF, 0, [](auto& d) { return d.getMetadataApplicationFormat(); }),
                      probe<MetaDataPointerDescriptor>("metadata_application_format_identifier", 8, 0x11223344, 0, [](auto& d) { return d.getMetadataApplicationFormatIdentifier(); }),
                      probe<MetaDataPointerDescriptor>("metadata_format", 9, 0xFF, 0, [](auto& d) { return d.getMetadataFormat(); }),
                      probe<MetaDataPointerDescriptor>("metadata_format_identifier", 13, 0x55667788, 0, [](auto& d) { return d.getMetadataFormatIdentifier(); }),
                      probe<MetaDataPointerDescriptor>("metadata_service_id", 14, 9, 0, [](auto& d) { return d.getMetadataServiceId(); }),
                      probe<MetaDataPointerDescriptor>("metadata_locator_record_flag", 15, 1, 0, [](auto& d) { return d.getMetadataLocatorRecordFlag(); }),
                      probe<MetaDataPointerDescriptor>("MPEG_carriage_flags", 15, 1, 0, [](auto& d) { return d.getMpegCarriageFlags(); }),
                      probe<MetaDataPointerDescriptor>("metadata_locator_record", 18, 0xAA, -1, [](auto& d) {
                          // The record is counted by its own length byte, so both bytes have to be
                          // there: it starts at byte 16 and is given from length 18.
                          uint16_t length = 0;
                          const uint8_t* run = d.getMetadataLocatorRecord(length);
                          return firstByte(run, length);
                      }),
                      probe<MetaDataPointerDescriptor>("program_number", 20, 0x0102, 0, [](auto& d) { return d.getProgramNumber(); }),
                      probe<MetaDataPointerDescriptor>("transport_stream_location", 22, 0x0304, 0, [](auto& d) { return d.getTransportStreamLocation(); }),
                      probe<MetaDataPointerDescriptor>("transport_stream_id", 24, 0x0506, 0, [](auto& d) { return d.getTransportStreamId(); }),
                      probe<MetaDataPointerDescriptor>("private_data", 25, 0xCC, -1, [](auto& d) {
                          // This tail has no count, so at length 25 it's the one byte 0xCC and at
                          // 26 both; the first byte is the same in either case.
                          uint16_t length = 0;
                          const uint8_t* run = d.getPrivateData(length);
                          return firstByte(run, length);
                      })}});

    {
        // Without a structure: -1 for the flag and the runs, 0 for the numbers.
        auto structure = [](auto getter, int64_t none = -1) {
            return [getter, none](MetaDataDescriptor& d) -> int64_t {
                const MetaDataPrivateStructure* s = d.getPrivateStructure();
                // The caller picks the result for a missing structure, so it can match the default
                // that the inner getter gives when the structure exists but is too short.
                return s == nullptr ? none : static_cast<int64_t>(getter(*s));
            };
        };
        // Neither format has the value that brings in an identifier, so the fixed part ends at
        // length 7. Bits 001 and 1 at the top of 0x3F give the two flags. Two counted records
        // follow, ending at 10 and 12, and the private bytes from byte 12 on are read a second
        // time as a structure: flags, a second byte, a count, 16-bit entries, a counted run and
        // the rest.
        cases.push_back({"metadata", K::MetaData,
                         {0x26, 0x12,
                          0x01, 0x01,  // metadata_application_format
                          0x3F,        // metadata_format
                          0x07,        // metadata_service_id
                          0x3F,        // decoder_config_flags 1, DSM-CC_flag 1, reserved
                          0x02, 0x51, 0x52,  // service_identification_length, record
                          0x01, 0x61,        // decoder_config_length, decoder_config_byte
                          0x00,        // private data: flags (F clear)
                          0x00,        //   second byte
                          0x01,        //   count
                          0x12, 0x34,  //   entry 0
                          0x01, 0x77,  //   run length, run
                          0x88},       //   the rest
                         {probe<MetaDataDescriptor>("metadata_application_format", 7, 0x0101, 0, [](auto& d) { return d.getMetadataApplicationFormat(); }),
                          probe<MetaDataDescriptor>("metadata_format", 7, 0x3F, 0, [](auto& d) { return d.getMetadataFormat(); }),
                          probe<MetaDataDescriptor>("metadata_service_id", 7, 7, 0, [](auto& d) { return d.getMetadataServiceId(); }),
                          probe<MetaDataDescriptor>("decoder_config_flags", 7, 1, 0, [](auto& d) { return d.getDecoderConfigFlags(); }),
                          probe<MetaDataDescriptor>("DSM-CC_flag", 7, 1, 0, [](auto& d) { return d.getDsmccFlag(); }),
                          probe<MetaDataDescriptor>("service_identification_record", 10, 0x51, -1, [](auto& d) {
                              // Skips the length byte 0x02 in front: the run begins with 0x51 and
                              // needs both of its bytes, 8 + 2 = 10.
                              uint16_t length = 0;
                              const uint8_t* run = d.getServiceIdentificationRecord(length);
                              return firstByte(run, length);
                          }),
                          probe<MetaDataDescriptor>("decoder_config", 12, 0x61, -1, [](auto& d) {
                              uint16_t length = 0;
                              const uint8_t* run = d.getDecoderConfig(length);
                              return firstByte(run, length);
                          }),
                          probe<MetaDataDescriptor>("private_data", 13, 0x00, -1, [](auto& d) {
                              // Begins with the structure's flags byte, so its first byte is a
                              // true 0x00. The -1 default keeps that apart from no private data at
                              // all.
                              uint16_t length = 0;
                              const uint8_t* run = d.getPrivateData(length);
                              return firstByte(run, length);
                          }),
                          probe<MetaDataDescriptor>("structure flag F", 13, 0, -1, structure([](auto& s) { return s.getFlagF(); })),
                          probe<MetaDataDescriptor>("structure count", 15, 1, 0, structure([](auto& s) { return s.getCount(); }, 0)),
                          probe<MetaDataDescriptor>("structure entry 0", 17, 0x1234, 0, structure([](auto& s) { return s.getEntry(0); }, 0)),
                          probe<MetaDataDescriptor>("structure run", 19, 0x77, -1, structure([](auto& s) {
                              // The run's place depends on the count: one entry of 2 bytes after
                              // byte 14 puts the run length at byte 17 and the run at 18, hence
                              // the 19.
                              uint16_t length = 0;
                              const uint8_t* run = s.getRun(length);
                              return firstByte(run, length);
                          })),
                          probe<MetaDataDescriptor>("structure rest", 20, 0x88, -1, structure([](auto& s) {
                              // Whatever is left behind the run. At length 19 nothing is left, so
                              // the probe expects -1, and the last byte makes it 0x88.
                              uint16_t length = 0;
                              const uint8_t* run = s.getRest(length);
                              return firstByte(run, length);
                          }))}});
    }

    // 0xA3 is 1 0 1 00011 in bits: the three constraint flags, then 3 in the 5 compatible bits.
    // 0xBF starts with 1 0. All four bytes have to be there before any field is given, so
    // profile_idc gives 0 at length 3 although its byte is present. A probe whose value is 0
    // expects 0 at every length.
    cases.push_back({"AVC_video", K::AVCVideo,
                     {0x28, 0x04,
                      0x64,   // profile_idc
                      0xA3,   // constraint_set0 1, set1 0, set2 1, AVC_compatible_flags 3
                      0x28,   // level_idc
                      0xBF},  // AVC_still_present 1, AVC_24_hour_picture_flag 0, reserved
                     {probe<AVCVideoDescriptor>("profile_idc", 6, 0x64, 0, [](auto& d) { return d.getProfileIdc(); }),
                      probe<AVCVideoDescriptor>("constraint_set0_flag", 6, 1, 0, [](auto& d) { return d.getConstraintSet0Flag(); }),
                      probe<AVCVideoDescriptor>("constraint_set1_flag", 6, 0, 0, [](auto& d) { return d.getConstraintSet1Flag(); }),
                      probe<AVCVideoDescriptor>("constraint_set2_flag", 6, 1, 0, [](auto& d) { return d.getConstraintSet2Flag(); }),
                      probe<AVCVideoDescriptor>("AVC_compatible_flags", 6, 3, 0, [](auto& d) { return d.getAvcCompatibleFlags(); }),
                      probe<AVCVideoDescriptor>("level_idc", 6, 0x28, 0, [](auto& d) { return d.getLevelIdc(); }),
                      probe<AVCVideoDescriptor>("AVC_still_present", 6, 1, 0, [](auto& d) { return d.getAvcStillPresent(); }),
                      probe<AVCVideoDescriptor>("AVC_24_hour_picture_flag", 6, 0, 0, [](auto& d) { return d.getAvc24HourPictureFlag(); })}});

    // With 90kHz_flag 0, N and K stand before num_units_in_tick. The first two flags need their
    // own byte and 90kHz_flag the next, but the rest comes as one block at length 17: N is
    // complete at 8 and still gives 0 until then. The last byte, 1 0 1 in its top bits, holds the
    // three closing flags.
    cases.push_back({"AVC_timing_and_HRD (27 MHz)", K::AVCTimingHRD,
                     {0x2A, 0x0F,
                      0xFF,                    // hrd_management_valid_flag 1, reserved, picture_and_timing_info_present 1
                      0x7F,                    // 90kHz_flag 0, reserved
                      0x00, 0x00, 0x00, 0x01,  // N
                      0x00, 0x00, 0x00, 0x02,  // K
                      0x00, 0x00, 0x0E, 0x10,  // num_units_in_tick
                      0xBF},                   // fixed_frame_rate 1, temporal_poc 0, picture_to_display_conversion 1
                     {probe<AVCTimingHRDDescriptor>("hrd_management_valid_flag", 3, 1, 0, [](auto& d) { return d.getHrdManagementValidFlag(); }),
                      probe<AVCTimingHRDDescriptor>("picture_and_timing_info_present", 3, 1, 0, [](auto& d) { return d.getPictureAndTimingInfoPresent(); }),
                      probe<AVCTimingHRDDescriptor>("90kHz_flag", 4, 0, 0, [](auto& d) { return d.get90kHzFlag(); }),
                      probe<AVCTimingHRDDescriptor>("N", 17, 1, 0, [](auto& d) { return d.getN(); }),
                      probe<AVCTimingHRDDescriptor>("K", 17, 2, 0, [](auto& d) { return d.getK(); }),
                      probe<AVCTimingHRDDescriptor>("num_units_in_tick", 17, 0xE10, 0, [](auto& d) { return d.getNumUnitsInTick(); }),
                      probe<AVCTimingHRDDescriptor>("fixed_frame_rate_flag", 17, 1, 0, [](auto& d) { return d.getFixedFrameRateFlag(); }),
                      probe<AVCTimingHRDDescriptor>("temporal_poc_flag", 17, 0, 0, [](auto& d) { return d.getTemporalPocFlag(); }),
                      probe<AVCTimingHRDDescriptor>("picture_to_display_conversion_flag", 17, 1, 0, [](auto& d) { return d.getPictureToDisplayConversionFlag(); })}});

    // With 90kHz_flag 1 there is no N or K, so num_units_in_tick moves from byte 12 to byte 4 and
    // the descriptor is complete at 9 bytes and not 17. N has to give 0 at every length and must
    // not pick up the 0xE10 that now stands in its place.
    cases.push_back({"AVC_timing_and_HRD (90 kHz)", K::AVCTimingHRD,
                     {0x2A, 0x07,
                      0x7F,                    // hrd_management_valid_flag 0, reserved, info present 1
                      0xFF,                    // 90kHz_flag 1, reserved
                      0x00, 0x00, 0x0E, 0x10,  // num_units_in_tick
                      0x3F},                   // fixed_frame_rate 0, temporal_poc 0, picture_to_display 1
                     {probe<AVCTimingHRDDescriptor>("90kHz_flag", 4, 1, 0, [](auto& d) { return d.get90kHzFlag(); }),
                      probe<AVCTimingHRDDescriptor>("N", 0, 0, 0, [](auto& d) { return d.getN(); }),
                      probe<AVCTimingHRDDescriptor>("num_units_in_tick", 9, 0xE10, 0, [](auto& d) { return d.getNumUnitsInTick(); }),
                      probe<AVCTimingHRDDescriptor>("picture_to_display_conversion_flag", 9, 1, 0, [](auto& d) { return d.getPictureToDisplayConversionFlag(); })}});

    // With no timing info, the byte after the first flags is already the one with
    // fixed_frame_rate_flag. It must not be taken for the 90kHz_flag byte, which is absent too,
    // and num_units_in_tick is 0 at every length.
    cases.push_back({"AVC_timing_and_HRD (no timing info)", K::AVCTimingHRD,
                     {0x2A, 0x02,
                      0x80,   // hrd_management_valid_flag 1, reserved 0, info present 0
                      0x80},  // fixed_frame_rate 1
                     {probe<AVCTimingHRDDescriptor>("hrd_management_valid_flag", 3, 1, 0, [](auto& d) { return d.getHrdManagementValidFlag(); }),
                      probe<AVCTimingHRDDescriptor>("num_units_in_tick", 0, 0, 0, [](auto& d) { return d.getNumUnitsInTick(); }),
                      probe<AVCTimingHRDDescriptor>("fixed_frame_rate_flag", 4, 1, 0, [](auto& d) { return d.getFixedFrameRateFlag(); })}});

    return cases;
}

}  // namespace orv::test
