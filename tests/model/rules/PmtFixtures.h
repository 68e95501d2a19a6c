#pragma once

// PMT fixtures for the PMT rule tests: the descriptors of program_info and of the elementary
// streams, written field by field, and the PMT itself.

#include <memory>
#include <string_view>
#include <vector>

#include "engine/si/tables/PmtTable.h"
#include "si/tables/TestSectionSet.h"
#include "support/SectionBuilder.h"

namespace orv::test::pmt_fixtures {

inline Bytes textBytes(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

// ISO_639_language_descriptor with one entry per (language, audio_type).
inline Bytes languages(const std::vector<std::pair<std::string_view, uint8_t>>& entries)
{
    Bytes body;
    for (const auto& [language, audioType] : entries) {
        putBytes(body, textBytes(language));
        put8(body, audioType);
    }
    return descriptor(0x0A, body);
}

inline Bytes english(uint8_t audioType = 0)
{
    return languages({{"eng", audioType}});
}

// supplementary_audio_descriptor: mix_type, editorial_classification 1, and the language when given.
inline Bytes supplementaryAudio(uint8_t mixType, std::string_view language = {})
{
    Bytes body{0x06, static_cast<uint8_t>(mixType << 7 | 1 << 2 | 0x02 | (language.empty() ? 0 : 1))};
    putBytes(body, textBytes(language));
    return descriptor(0x7F, body);
}

inline Bytes registration(std::string_view format)
{
    return descriptor(0x05, textBytes(format));
}

inline Bytes streamIdentifier(uint8_t componentTag)
{
    return descriptor(0x52, Bytes{componentTag});
}

inline Bytes ac3()
{
    return descriptor(0x6A, Bytes{0x00});
}

inline Bytes enhancedAc3()
{
    return descriptor(0x7A, Bytes{0x00});
}

inline Bytes dts()
{
    return descriptor(0x7B, Bytes{0x30, 0x40, 0x00, 0x10, 0x00});  // 48 kHz, bit rate, nblks, fsize
}

inline Bytes aac()
{
    return descriptor(0x7C, Bytes{0x50});  // AAC profile level 1
}

inline Bytes subtitling()
{
    return descriptor(0x59, Bytes{'e', 'n', 'g', 0x10, 0x00, 0x01, 0x00, 0x01});
}

// maximum_bitrate_descriptor in bit/s (a multiple of 400).
inline Bytes maximumBitrate(uint32_t bitsPerSecond)
{
    Bytes body;
    put24(body, 0xC00000 | (bitsPerSecond / 400));
    return descriptor(0x0E, body);
}

inline Bytes dataBroadcastId(uint16_t id)
{
    Bytes body;
    put16(body, id);
    return descriptor(0x66, body);
}

inline Bytes carouselIdentifier()
{
    return descriptor(0x13, Bytes{0x00, 0x00, 0x00, 0x01, 0x00});
}

inline Bytes serviceMove(uint16_t transportStreamId, uint16_t serviceId)
{
    Bytes body;
    put16(body, 0x233A);
    put16(body, transportStreamId);
    put16(body, serviceId);
    return descriptor(0x60, body);
}

inline Bytes relatedContent()
{
    return descriptor(0x74, Bytes{});
}

struct PmtSpec {
    Bytes programInfo{};
    std::vector<PmtStream> streams{};
    uint16_t pcrPid = 0x101;
    uint8_t version = 1;
    uint16_t pid = 0x100;  // the PID the PMT came from
};

// The PMT of program 1.
inline std::unique_ptr<PmtTable> pmtOf(const PmtSpec& spec)
{
    SectionHeader header;
    header.version = spec.version;
    TestSectionSet sections(spec.pid, {pmt(1, spec.pcrPid, spec.programInfo, spec.streams, header)});
    return std::make_unique<PmtTable>(sections, nullptr);
}

}  // namespace orv::test::pmt_fixtures
