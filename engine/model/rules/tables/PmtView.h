#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace orv {

class PmtTable;

// What the PMT checks read of one PMT, copied out of the table once (the table hands out one
// stream entry and one accessor per descriptor kind at a time, and the checks compare streams
// with each other and with the previous PMT of the program).

// One elementary stream.
struct PmtStreamView {
    uint8_t streamType = 0;
    uint16_t elementaryPid = 0;
    // Descriptor tags 0x00 to 0x7F present in the ES_info loop.
    std::array<bool, 0x80> hasTag{};
    bool hasSupplementaryAudio = false;  // extension descriptor 0x06
    // component_tag of each well-formed stream_identifier_descriptor, in loop order.
    std::vector<uint8_t> componentTags;
    // ISO_639_language_descriptors: their entries in all, and the audio_type of each one's first
    // entry.
    int languageEntries = 0;
    std::vector<int> firstAudioTypes;
    // The first supplementary_audio_descriptor.
    uint8_t supplementaryMixType = 0;
    bool supplementaryLanguageCodePresent = false;
    int relatedContentDescriptors = 0;  // 0x74
    // maximum_bitrate of the first maximum_bitrate_descriptor, in bit/s (0 for a malformed one).
    std::optional<int64_t> maximumBitrate;
    // data_broadcast_id of every data_broadcast_id_descriptor, in loop order.
    std::vector<uint16_t> dataBroadcastIds;
    // The component classifier's answers.
    bool isAudio = false;
    bool isVideo = false;
    bool isPrivateWithLanguage = false;
    bool isSsuCarousel = false;

    bool has(uint8_t tag) const { return tag < hasTag.size() && hasTag[tag]; }
    // Back to a stream without descriptors, keeping what its lists hold room for.
    void clear();
};

// A scheduled service move (the first service_move_descriptor of program_info).
struct ServiceMove {
    uint16_t newTransportStreamId = 0;
    uint16_t newServiceId = 0;
};

struct PmtView {
    uint16_t programNumber = 0;
    uint16_t pcrPid = 0;
    bool scrambled = false;
    std::optional<int64_t> maximumBitrate;  // of program_info, as for a stream
    std::optional<ServiceMove> serviceMove;
    std::vector<PmtStreamView> streams;
};

// Reads the PMT's loops; the table's iterators are left wherever the reading ends.
PmtView readPmtView(PmtTable& pmt);
// The same into `view`, whose buffers (the streams and their lists) are kept for the next PMT: a
// program whose every version names hundreds of streams reads them without asking the heap for
// room each time.
void readPmtView(PmtTable& pmt, PmtView& view);

// The views the PMT rule reads each new PMT and the program's previous one into, kept by the rule
// factory from one PMT to the next (the rules of one scan run on one thread).
struct PmtViews {
    PmtView now;
    PmtView before;
};

}  // namespace orv
