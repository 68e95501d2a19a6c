#pragma once

// Says what kind of component one elementary stream entry of a PMT carries: subtitles, teletext,
// VBI data, which video or audio coding, which kind of DSM-CC carousel. Every answer is a pure
// function of the entry's stream_type and of the descriptors of its ES_info loop, worked out afresh
// on each question. The component factory, the PMT rules and tree writer, the PID describer, the
// program extractor and the model builders all ask one of these, so a stream is named and handled
// the same way everywhere.
//
// The entry (and the PMT that owns it) must stay alive while questions are asked. A classifier
// without an entry answers false to every question and 0 to every audio kind output. It reads the
// entry through the entry's one descriptor iterator: one owner, one thread.

#include <cstdint>

namespace orv {

class PmtStream;

// The AAC family and parameters of an audio stream.
struct AudioKind {
    // 0 neither MPEG nor AAC audio, 1 MPEG audio, 3 AAC, 4 AAC with an unlisted
    // profile_and_level, 5 HE-AAC, 6 HE-AAC version 2.
    uint32_t codec = 0;
    // Level 1 to 5 of the AAC profile (EN 300 468 Annex H); 0 when unknown.
    uint8_t level = 0;
    // Channel code from AAC_type: 1 mono, 2 stereo, 3 5.1 (surround); 0 when unknown.
    uint32_t channels = 0;
};

class ComponentClassifier {
public:
    // Format identifiers of registration descriptors: the four ASCII characters, big-endian.
    static constexpr uint32_t kFormatAc3 = 0x41432D33;   // "AC-3"
    static constexpr uint32_t kFormatEac3 = 0x45414333;  // "EAC3"
    static constexpr uint32_t kFormatHevc = 0x48455643;  // "HEVC"
    static constexpr uint32_t kFormatDirac = 0x64726163; // "drac"
    static constexpr uint32_t kFormatDts1 = 0x44545331;  // "DTS1"
    static constexpr uint32_t kFormatDts2 = 0x44545332;  // "DTS2"
    static constexpr uint32_t kFormatDts3 = 0x44545333;  // "DTS3"
    static constexpr uint32_t kFormatDtsH = 0x44545348;  // "DTSH"
    // data_broadcast_ids of the carousels told apart.
    static constexpr uint16_t kSystemSoftwareUpdate = 0x000A;
    static constexpr uint16_t kOverAirDownload = 0x0111;
    static constexpr uint16_t kMheg5 = 0x0106;
    static constexpr uint16_t kMhp = 0x00F0;
    static constexpr uint16_t kGuidePlus = 0x010C;
    static constexpr uint16_t kHbbTv = 0x0123;

    // Keeps the entry for the following questions (null forgets it).
    void setEntry(PmtStream* entry) { entry_ = entry; }
    PmtStream* entry() const { return entry_; }

    bool hasSubtitlingDescriptor() const;
    // Some entry of some subtitling descriptor has subtitling_type 0x14 or 0x24.
    bool hasHdSubtitles() const;
    bool hasTeletextDescriptor() const;
    bool hasVbiDataDescriptor() const;
    bool isVideo() const;
    bool isMpegVideo() const;
    bool isMpeg4Video() const;
    bool isHevc() const;
    bool isDirac() const;
    // An audio coding, or a user-private stream type (0x80 and above) with an ISO 639 descriptor.
    bool isAudio() const;
    // No audio coding, but a user-private stream type with an ISO 639 descriptor.
    bool isPrivateWithLanguage() const;
    bool isMpegAudio() const;
    bool isAacAdts() const;
    bool isAac() const;
    AudioKind audioKind() const;
    // AC-3: stream_type 0x06 with an AC-3 descriptor, or stream_type 0x81 registered as "AC-3"
    // (with or without the ATSC AC-3 audio descriptor 0x81 that ATSC adds).
    bool isAc3() const;
    // Dolby TrueHD: stream_type 0x83 registered as AC-3.
    bool isAc3Type83() const;
    bool isDts() const;
    // DTS on stream_type 0x06 registered as DTS1, DTS2 or DTS3 (core frames of 512, 1024 or 2048
    // samples) or DTSH (DTS-HD).
    bool isDtsRegistered() const;
    // DTS-HD: stream_type 0x06 registered as DTSH.
    bool isDtsHdRegistered() const;
    // Enhanced AC-3: an enhanced AC-3 descriptor on any stream type; stream_type 0x84 registered as
    // AC-3 with the ATSC descriptor; stream_type 0x87 (ATSC A/52 Annex G); stream_type 0x81
    // registered as "EAC3".
    bool isEnhancedAc3() const;
    bool isDsmcc() const;
    bool isSsuCarousel() const;
    bool isOadCarousel() const;
    bool isMetadataCarousel() const;
    bool isObjectCarouselKind() const;
    bool isMheg5Carousel() const;
    bool isMhpCarousel() const;
    bool isGuidePlusCarousel() const;
    bool isHbbTvCarousel() const;
    bool hasRelatedContentDescriptor() const;
    bool hasApplicationSignalling() const;

private:
    bool hasDescriptor(int tag) const;
    bool hasStreamType(uint8_t type) const;
    // format_identifier of the entry's first registration descriptor (0 when none or short).
    uint32_t formatIdentifier() const;
    // data_broadcast_id of the entry's first data_broadcast_id descriptor (65535 when none or short).
    uint32_t dataBroadcastId() const;
    // A DSM-CC stream type whose first data_broadcast_id is `id`.
    bool isCarousel(uint16_t id) const;
    // The AC-3 registration with descriptor 0x81 on stream type `type`.
    bool isRegisteredAc3(uint8_t type) const;
    // The audio codings: MPEG audio, AAC, AC-3, Dolby TrueHD, Enhanced AC-3, DTS.
    bool hasAudioCoding() const;
    // A user-private stream type with an ISO 639 language descriptor.
    bool isPrivateTypeWithLanguage() const;

    PmtStream* entry_ = nullptr;
};

}  // namespace orv
