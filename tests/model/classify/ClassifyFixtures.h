#pragma once

// PMTs of one program built from a list of streams, for the classifier and describer tests, and
// the descriptors they carry, one comment per field.

#include <memory>
#include <string_view>
#include <vector>

#include "engine/si/tables/PmtTable.h"
#include "si/tables/TestSectionSet.h"
#include "support/SectionBuilder.h"

namespace orv::test {

inline std::unique_ptr<PmtTable> pmtWith(const std::vector<test::PmtStream>& streams, uint16_t programNumber = 5,
                                         uint16_t pcrPid = 0x1FFF, const Bytes& programInfo = {})
{
    TestSectionSet sections(0x100, {pmt(programNumber, pcrPid, programInfo, streams)});
    return std::make_unique<PmtTable>(sections, nullptr);
}

// The first stream entry of a PMT (the PMT keeps it).
inline orv::PmtStream* firstStream(PmtTable& table)
{
    EntryIterator<orv::PmtStream>* streams = table.getStreamLoop();
    return streams != nullptr && streams->hasNext() ? streams->next() : nullptr;
}

inline Bytes ascii(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

inline Bytes registration(std::string_view format)
{
    return descriptor(0x05, ascii(format));  // format_identifier
}

inline Bytes dataBroadcastId(uint16_t id)
{
    Bytes body;
    put16(body, id);  // data_broadcast_id
    return descriptor(0x66, body);
}

// ISO_639_language_descriptor with (code, audio_type) entries.
inline Bytes iso639(std::initializer_list<std::pair<std::string_view, uint8_t>> entries)
{
    Bytes body;
    for (const auto& [code, audioType] : entries) {
        putBytes(body, ascii(code));  // ISO_639_language_code
        put8(body, audioType);        // audio_type
    }
    return descriptor(0x0A, body);
}

// subtitling_descriptor with (code, subtitling_type) entries.
inline Bytes subtitlingOf(std::initializer_list<std::pair<std::string_view, uint8_t>> entries)
{
    Bytes body;
    for (const auto& [code, type] : entries) {
        putBytes(body, ascii(code));  // ISO_639_language_code
        put8(body, type);             // subtitling_type
        put16(body, 0x0001);          // composition_page_id
        put16(body, 0x0002);          // ancillary_page_id
    }
    return descriptor(0x59, body);
}

// teletext_descriptor with one entry per code.
inline Bytes teletextOf(std::initializer_list<std::string_view> codes)
{
    Bytes body;
    for (std::string_view code : codes) {
        putBytes(body, ascii(code));  // ISO_639_language_code
        put8(body, 0x09);             // teletext_type 1, magazine 1
        put8(body, 0x00);             // page_number
    }
    return descriptor(0x56, body);
}

// AAC_descriptor: profile_and_level, then the AAC_type_flag byte and AAC_type when given.
inline Bytes aac(uint8_t profileAndLevel, int aacType = -1)
{
    Bytes body{profileAndLevel};
    if (aacType >= 0) {
        put8(body, 0x80);  // AAC_type_flag 1, reserved
        put8(body, static_cast<uint8_t>(aacType));
    } else {
        put8(body, 0x00);  // AAC_type_flag 0
    }
    return descriptor(0x7C, body);
}

}  // namespace orv::test
