#pragma once

#include <array>

#include "engine/model/rules/RuleFormat.h"
#include "engine/model/rules/tables/TableRule.h"

namespace orv {

class PmtTable;

struct PmtRows {
    enum Row : uint8_t {
        PidDelivery,
        ComponentTagReused,
        StreamIdentifierOmitted,
        RelatedContentCount,
        ReservedPid,
        DualMonoAudio,
        PrivateWithoutSignalling,
        PrivateWithoutRegistration,
        AudioWithoutLanguage,
        AdWithoutSupplementaryAudio,
        AdWithoutMainAudio,
        AacWithoutDescriptor,
        SimulcastMpegAac,
        SimulcastAll,
        SimulcastWithoutDts,
        SimulcastWithoutEac3,
        SimulcastAacAc3,
        MaximumBitrateExceeded,
        SsuLinkageOmitted,
        AudioSignalling,
        Placement,
        RelatedContentOnPrivateStream,
        LanguageOnVideo,
        MissingPcrAssociation,
        StreamTypeCoding,
        FreeCaWithScrambledPmt,
        FreeCaWithClearPmt,
        CarouselIdOmitted,
        Count
    };
};

inline constexpr std::array<RuleFormat, PmtRows::Count> kPmtFormats{{
    {"PMT.PidDelivery", 0, "%s delivered PID (0x%04X) clashes with a component PID"},
    {"PMT.ComponentTag", 0,
     "%s has component tag (0x%02X) used more than once for different components"},
    {"PMT.DescriptorOmitted", 0,
     "%s PID (0x%04X) omits mandatory stream identifier descriptor same stream types"},
    {"PMT.ComponentTagError", 0, "%s has too many (%d) Related content descriptors found"},
    {"PMT.ReservedPid", 0, "%s component pid (0x%04X) assignment DVB reserved"},
    {"PMT.DualMonoAudio", 3, "PMT program %d ISO639_language_descriptor has dual mono audio"},
    {"PMT.StreamTypeErr", 0,
     "%s stream PID (0x%04X) private stream type (0x%02X) omits signalling descriptors"},
    {"PMT.StreamTypeErr", 0,
     "%s stream PID (0x%04X) private stream type (0x%02X) without registration"},
    {"PMT.DescriptorOmitted", 0,
     "PMT program %d PID (0x%04X) audio stream without ISO_639 language code"},
    {"PMT.DescriptorOmitted", 0,
     "PMT program %d PID (0x%04X) AD stream without supplementary_audio_descriptor"},
    {"PMT.AudioDescription", 0, "PMT program %d AD stream without main channel to mix"},
    {"PMT.NoAudioLabel", 3,
     "PMT program %d has %d AAC audio streams without (optional) AAC descriptor"},
    {"PMT.AudioSimulcast", 3, "Program %d simulcasts MPEG and AAC audio streams", FindingList::DynamicChanges},
    {"PMT.AudioSimulcast", 3, "Program %d simulcasts MPEG, AAC, AC3, EAC3 and DTS audio streams"},
    {"PMT.AudioSimulcast", 3, "Program %d simulcasts MPEG, AAC, AC3, EAC3 audio streams", FindingList::DynamicChanges},
    {"PMT.AudioSimulcast", 3, "Program %d simulcasts MPEG, AAC, AC3 audio streams", FindingList::DynamicChanges},
    {"PMT.AudioSimulcast", 3, "Program %d simulcasts AAC and AC3 audio streams", FindingList::DynamicChanges},
    // The sum of the streams' rates is 64-bit: two streams can pass 2^31 bit/s together.
    {"PMT.DescriptorError", 3,
     "%s 2nd loop maximum bit rate descriptors (%lld) exceed 1st loop (%lld)"},
    {"NIT.LinkageRefError", 0,
     "NIT omits linkage to SSU download available on PMT program %d PID (0x%04X)"},
    {"PMT.AudioSignalling", 0, "%s audio component (0x%04X) not correctly signalled"},
    {"PMT.DescriptorError", 0, "%s inappropriate location"},
    {"PMT.DescriptorError", 0,
     "%s 2nd Loop stream has inappropriate descriptor (0x%02X) for location"},
    {"PMT.DescriptorError", 0,
     "%s 2nd Loop Descriptor(0x%X) ISO639_language_descriptor assigned to video stream"},
    {"PMT.MissingPcrAssociation", 0, "%s has no PCR association"},
    {"PMT.StreamTypeCoding", 1,
     "%s program component (0x%04X) has unknown mpeg stream type (0x%02X)"},
    {"SDT.freeCA", 0,
     "%s free_CA(0) set incorrectly in SDT as PMT components have CA_descriptor (scrambled)"},
    {"SDT.freeCA", 0,
     "%s free_CA(1) set incorrectly in SDT as PMT components have no CA_descriptor"},
    {"PMT.DescriptorError", 0,
     "%s PID (0x%04X) has data broadcast id descriptor (0x%02x) without associated carousel ID descriptor (0x%02X)"},
}};

// The rule of one PMT: PIDs, stream types, the signalling of audio, subtitle, data and carousel
// components, the placement of program_info descriptors, the PMT against the SDT and NIT in the
// store, and the changes against the previous PMT of the program (PMTChangeChecks), which the
// store still holds while this runs. The descriptor loop rule runs over the program_info loop
// (first loop) and over every elementary stream loop (second loop), in loop order.
class PMTRule : public TableRule<PmtTable> {
public:
    using TableRule::TableRule;
    int32_t check(ViolationLog* log) override;
};

}  // namespace orv
