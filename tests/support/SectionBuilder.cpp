/*
 * Assembles PSI/SI sections and PES packets as plain byte vectors, most significant byte first,
 * with no state kept between calls. Descriptor builders return bytes that a caller passes to the
 * table builders, which lay out a body with the put helpers and end in longSection or
 * shortSection. Those two write section_length, refuse a body that is too long and append the
 * CRC_32 last where there is one, since it covers all bytes before it. PES packets take a separate
 * path that shares only the byte helpers.
 */
#include "SectionBuilder.h"

#include <algorithm>
#include <stdexcept>

namespace orv::test {

// The register starts as all ones, takes bits most significant first and gets no final inversion,
// so empty data returns 0xFFFFFFFF. Run over a section that ends in its own correct CRC_32, it
// returns 0.
uint32_t referenceCrc32(std::span<const uint8_t> data)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t byte : data) {
        for (int bit = 7; bit >= 0; --bit) {
            const bool in = ((byte >> bit) & 1) != 0;
            const bool top = (crc & 0x80000000u) != 0;
            crc <<= 1;
            // The polynomial goes in only when the incoming bit differs from the bit shifted out;
            // two equal bits cancel and leave just the shift.
            if (in != top)
                crc ^= 0x04C11DB7u;
        }
    }
    return crc;
}

void put8(Bytes& out, uint32_t v) { out.push_back(uint8_t(v)); }
void put16(Bytes& out, uint32_t v) { out.push_back(uint8_t(v >> 8)); out.push_back(uint8_t(v)); }
// put16 keeps the low 16 bits of v, so no mask is needed: 0x013000 gives 01, then 30 00.
void put24(Bytes& out, uint32_t v) { put8(out, v >> 16); put16(out, v); }
void put32(Bytes& out, uint32_t v) { put16(out, v >> 16); put16(out, v); }
void putBytes(Bytes& out, std::span<const uint8_t> bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

void putLoop(Bytes& out, std::span<const uint8_t> loop)
{
    // The length wraps above 4095 while all the bytes are still written. A table body holding such
    // a loop is refused later by the section_length check.
    put16(out, 0xF000u | (uint32_t(loop.size()) & 0x0FFFu));
    putBytes(out, loop);
}

static void appendCrc(Bytes& s)
{
    // The CRC is computed in full before put32 starts to grow s, so it covers only the bytes
    // present now and the span is not used after a reallocation.
    put32(s, referenceCrc32(s));
}

Bytes longSection(const SectionHeader& h, std::span<const uint8_t> body)
{
    // section_length counts what follows it: 5 more header bytes, the body and 4 CRC bytes. An
    // empty body gives 9 and a section of 12 bytes; the largest body is 4084 bytes, for 4096 in
    // all.
    const size_t sectionLength = 5 + body.size() + 4;
    if (sectionLength > 4093)
        throw std::length_error("section_length above 4093");
    Bytes s;
    put8(s, h.tableId);
    // The top bits are section_syntax_indicator, the private bit and two reserved ones. The check
    // above keeps the length within its 12 bits, so it cannot spill into them.
    put16(s, 0x8000u | (h.privateIndicator ? 0x4000u : 0) | 0x3000u | uint32_t(sectionLength));
    put16(s, h.tableIdExtension);
    // Two reserved bits, five version bits, then current_next: version 3 and current gives 0xC7. A
    // version above 31 wraps.
    put8(s, 0xC0u | ((h.version & 0x1Fu) << 1) | (h.currentNext ? 1u : 0u));
    put8(s, h.sectionNumber);
    put8(s, h.lastSectionNumber);
    putBytes(s, body);
    appendCrc(s);
    return s;
}

Bytes shortSection(uint8_t tableId, std::span<const uint8_t> body, bool privateIndicator, bool withCrc)
{
    // Without the five extra header bytes of the long form, only the body and an optional CRC_32
    // count.
    const size_t sectionLength = body.size() + (withCrc ? 4 : 0);
    if (sectionLength > 4093)
        throw std::length_error("section_length above 4093");
    Bytes s;
    put8(s, tableId);
    put16(s, (privateIndicator ? 0x4000u : 0) | 0x3000u | uint32_t(sectionLength));
    putBytes(s, body);
    if (withCrc)
        appendCrc(s);
    return s;
}

std::vector<Bytes> subTable(const SectionHeader& header, const std::vector<Bytes>& bodies)
{
    std::vector<Bytes> out;
    SectionHeader h = header;
    // Works on a copy, so the numbering in the caller's header is ignored and left alone. Both
    // numbers are 8 bits wide, which limits a sub-table to 256 bodies; no bodies give an empty
    // result.
    h.lastSectionNumber = uint8_t(bodies.empty() ? 0 : bodies.size() - 1);
    for (size_t i = 0; i < bodies.size(); ++i) {
        h.sectionNumber = uint8_t(i);
        out.push_back(longSection(h, bodies[i]));
    }
    return out;
}

void corruptCrc(Bytes& section)
{
    // Flipping the same bit again restores the section, so a second call undoes the first.
    if (!section.empty())
        section.back() ^= 0x01;
}

Bytes truncated(const Bytes& section, size_t n)
{
    return Bytes(section.begin(), section.begin() + std::min(n, section.size()));
}

void fixCrc(Bytes& section)
{
    // The last four bytes are taken to be the old CRC_32 and are dropped, so this does not suit a
    // section without one or one that was cut. section_length stays as it is: change bytes in
    // place rather than adding or removing them.
    if (section.size() < 4)
        return;
    section.resize(section.size() - 4);
    appendCrc(section);
}

Bytes descriptor(uint8_t tag, std::span<const uint8_t> body)
{
    // The length field is a single byte, so a body has to stay within 255 bytes.
    Bytes d{tag, uint8_t(body.size())};
    putBytes(d, body);
    return d;
}

Bytes stuffingDescriptors(size_t bytes)
{
    Bytes out;
    for (size_t left = bytes; left >= 2;) {
        // At most 257 bytes each; none leaves a single byte behind.
        size_t take = std::min<size_t>(left, 257);
        // Applies when 258 bytes are left: taking 257 would strand one byte, less than a
        // descriptor's two-byte header, so it takes 256 and then 2.
        if (left - take == 1)
            --take;
        putBytes(out, descriptor(0x42, Bytes(take - 2, 0xFF)));
        left -= take;
    }
    return out;
}

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto& p : parts)
        putBytes(out, p);
    return out;
}

// Copies the characters as they are, with no length and no character table selector; callers write
// the length first where the field has one.
static void putText(Bytes& out, std::string_view text)
{
    out.insert(out.end(), text.begin(), text.end());
}

Bytes serviceDescriptor(uint8_t serviceType, std::string_view provider, std::string_view name)
{
    // Both strings and their two length bytes share the 255 bytes of one descriptor body with the
    // service type, so provider and name together may take 252.
    Bytes b{serviceType, uint8_t(provider.size())};
    putText(b, provider);
    put8(b, uint32_t(name.size()));
    putText(b, name);
    return descriptor(0x48, b);
}

Bytes networkNameDescriptor(std::string_view name)
{
    Bytes b;
    putText(b, name);
    return descriptor(0x40, b);
}

Bytes shortEventDescriptor(std::string_view language, std::string_view name, std::string_view text)
{
    Bytes b;
    // A longer code is cut to three characters, but a shorter one is not padded and would pull the
    // fields after it forward.
    putText(b, language.substr(0, 3));
    put8(b, uint32_t(name.size()));
    putText(b, name);
    put8(b, uint32_t(text.size()));
    putText(b, text);
    return descriptor(0x4D, b);
}

Bytes caDescriptor(uint16_t caSystemId, uint16_t caPid)
{
    Bytes b;
    put16(b, caSystemId);
    // The three reserved bits sit above the 13-bit PID, so higher bits of caPid are lost among
    // them.
    put16(b, 0xE000u | caPid);
    return descriptor(0x09, b);
}

// Holds for 0 to 99, one decimal digit to each half byte: 45 becomes 0x45.
static uint8_t bcd(int v) { return uint8_t(((v / 10) << 4) | (v % 10)); }

uint64_t utcTime(int year, int month, int day, int hour, int minute, int second)
{
    // EN 300 468 Annex C, the inverse of its MJD-to-date formula.
    const int l = (month == 1 || month == 2) ? 1 : 0;
    const int y = year - 1900;
    // January and February count as months 13 and 14 of the year before, which puts the leap day
    // last. For 29 February 2000, l is 1 and y is 100: 14956 + 29 + 36159 + 459 = 51603, or
    // 0xC993.
    const long mjd = 14956 + day + long((y - l) * 365.25) + long((month + 1 + l * 12) * 30.6001);
    return (uint64_t(mjd & 0xFFFF) << 24) | (uint64_t(bcd(hour)) << 16) | (uint64_t(bcd(minute)) << 8) | bcd(second);
}

uint32_t bcdDuration(int hours, int minutes, int seconds)
{
    return (uint32_t(bcd(hours)) << 16) | (uint32_t(bcd(minutes)) << 8) | bcd(seconds);
}

// Takes the header by value, so the caller's table_id and extension are replaced in a copy while
// version, numbering and flags pass through.
static SectionHeader withIds(SectionHeader h, uint8_t tableId, uint16_t extension)
{
    h.tableId = tableId;
    h.tableIdExtension = extension;
    return h;
}

Bytes pat(uint16_t transportStreamId, const std::vector<PatEntry>& programs, SectionHeader header)
{
    Bytes body;
    for (const auto& p : programs) {
        put16(body, p.programNumber);
        put16(body, 0xE000u | p.pid);
    }
    return longSection(withIds(header, 0x00, transportStreamId), body);
}

std::vector<Bytes> patSections(uint16_t transportStreamId, const std::vector<PatEntry>& programs, SectionHeader header)
{
    // 250 entries of 4 bytes plus 9 give a section_length of 1009, below the 1021 that a PAT may
    // have.
    constexpr size_t kEntriesPerSection = 250;
    // Rounds up, with at least one section so that an empty list still yields a valid empty PAT.
    // 600 programs make sections of 250, 250 and 100, with last_section_number 2.
    const size_t count = std::max<size_t>(1, (programs.size() + kEntriesPerSection - 1) / kEntriesPerSection);
    std::vector<Bytes> out;
    for (size_t i = 0; i < count; ++i) {
        const size_t first = i * kEntriesPerSection;
        const size_t last = std::min(programs.size(), first + kEntriesPerSection);
        SectionHeader h = header;
        h.sectionNumber = uint8_t(i);
        h.lastSectionNumber = uint8_t(count - 1);
        out.push_back(pat(transportStreamId,
                          std::vector<PatEntry>(programs.begin() + static_cast<std::ptrdiff_t>(first),
                                                programs.begin() + static_cast<std::ptrdiff_t>(last)),
                          h));
    }
    return out;
}

Bytes ait(uint16_t applicationType, uint16_t applicationId, SectionHeader header)
{
    Bytes body;
    putLoop(body, {});
    // The application entry is built apart because its length goes in front: 4 + 2 + 1 bytes and
    // an empty descriptor loop of 2 make 9.
    Bytes loop;
    put32(loop, 0x17);
    put16(loop, applicationId);
    put8(loop, 1);
    putLoop(loop, {});
    putLoop(body, loop);
    return longSection(withIds(header, 0x74, applicationType), body);
}

Bytes cat(const Bytes& descriptors, SectionHeader header)
{
    // The descriptors follow the header with no loop length of their own; a reader finds their end
    // from section_length. The extension field is reserved in a CAT, hence all ones.
    return longSection(withIds(header, 0x01, 0xFFFF), descriptors);
}

Bytes pmt(uint16_t programNumber, uint16_t pcrPid, const Bytes& programInfo,
          const std::vector<PmtStream>& streams, SectionHeader header)
{
    Bytes body;
    put16(body, 0xE000u | pcrPid);
    putLoop(body, programInfo);
    // The stream list has no total length in front, only one per stream for its descriptors, so it
    // runs up to the CRC_32.
    for (const auto& s : streams) {
        put8(body, s.streamType);
        put16(body, 0xE000u | s.pid);
        putLoop(body, s.descriptors);
    }
    return longSection(withIds(header, 0x02, programNumber), body);
}

// NIT and BAT share this layout: one descriptor loop, then a loop of transport streams that each
// hold their own descriptor loop.
static Bytes networkBody(const Bytes& firstLoop, const std::vector<TransportStreamEntry>& streams)
{
    Bytes body;
    putLoop(body, firstLoop);
    Bytes tsLoop;
    for (const auto& t : streams) {
        put16(tsLoop, t.transportStreamId);
        put16(tsLoop, t.originalNetworkId);
        putLoop(tsLoop, t.descriptors);
    }
    putLoop(body, tsLoop);
    return body;
}

Bytes nit(bool actual, uint16_t networkId, const Bytes& networkDescriptors,
          const std::vector<TransportStreamEntry>& streams, SectionHeader header)
{
    return longSection(withIds(header, actual ? 0x40 : 0x41, networkId), networkBody(networkDescriptors, streams));
}

Bytes bat(uint16_t bouquetId, const Bytes& bouquetDescriptors,
          const std::vector<TransportStreamEntry>& streams, SectionHeader header)
{
    return longSection(withIds(header, 0x4A, bouquetId), networkBody(bouquetDescriptors, streams));
}

Bytes sdt(bool actual, uint16_t transportStreamId, uint16_t originalNetworkId,
          const std::vector<SdtService>& services, SectionHeader header)
{
    Bytes body;
    put16(body, originalNetworkId);
    // A reserved byte that precedes the services.
    put8(body, 0xFF);
    for (const auto& s : services) {
        put16(body, s.serviceId);
        put8(body, 0xFCu | (s.eitSchedule ? 2u : 0u) | (s.eitPresentFollowing ? 1u : 0u));
        // putLoop does not fit here, as the four bits above the length carry meaning: status 4, no
        // CA and 20 descriptor bytes give 0x8014.
        put16(body, (uint32_t(s.runningStatus & 7) << 13) | (s.freeCaMode ? 0x1000u : 0u) |
                        (uint32_t(s.descriptors.size()) & 0x0FFFu));
        putBytes(body, s.descriptors);
    }
    return longSection(withIds(header, actual ? 0x42 : 0x46, transportStreamId), body);
}

Bytes eit(uint8_t tableId, uint16_t serviceId, uint16_t transportStreamId, uint16_t originalNetworkId,
          const std::vector<EitEvent>& events, SectionHeader header, uint8_t segmentLastSectionNumber,
          uint8_t lastTableId)
{
    Bytes body;
    put16(body, transportStreamId);
    put16(body, originalNetworkId);
    // 0xFF and 0 are the defaults that mean "not given": the segment then ends at the header's
    // last section, and the last table is this one.
    put8(body, segmentLastSectionNumber == 0xFF ? header.lastSectionNumber : segmentLastSectionNumber);
    put8(body, lastTableId == 0 ? tableId : lastTableId);
    for (const auto& e : events) {
        put16(body, e.eventId);
        // The 40-bit time goes out as its top byte and then the lower 32 bits.
        put8(body, uint32_t(e.startTime >> 32));
        put32(body, uint32_t(e.startTime));
        put24(body, e.duration);
        put16(body, (uint32_t(e.runningStatus & 7) << 13) | (e.freeCaMode ? 0x1000u : 0u) |
                        (uint32_t(e.descriptors.size()) & 0x0FFFu));
        putBytes(body, e.descriptors);
    }
    return longSection(withIds(header, tableId, serviceId), body);
}

Bytes tdt(uint64_t utc)
{
    Bytes body;
    put8(body, uint32_t(utc >> 32));
    put32(body, uint32_t(utc));
    return shortSection(0x70, body);
}

Bytes tot(uint64_t utc, const Bytes& descriptors)
{
    Bytes body;
    put8(body, uint32_t(utc >> 32));
    put32(body, uint32_t(utc));
    putLoop(body, descriptors);
    // Unlike the TDT, which ends after its 5 time bytes, this short section asks for a CRC_32.
    return shortSection(0x73, body, false, true);
}

Bytes privateLongSection(const SectionHeader& header, size_t totalLength)
{
    // 3 bytes up to section_length, 5 more of header and 4 of CRC_32. The upper limit is left to
    // longSection, which throws above 4096 in all.
    if (totalLength < 12)
        throw std::length_error("a long section has at least 12 bytes");
    Bytes body(totalLength - 12);
    // An odd step visits all 256 byte values before repeating, so lost or shifted bytes show in a
    // comparison.
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = uint8_t(i * 7 + 1);
    return longSection(header, body);
}

Bytes privateShortSection(uint8_t tableId, size_t totalLength)
{
    if (totalLength < 3)
        throw std::length_error("a section has at least 3 bytes");
    Bytes body(totalLength - 3);
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = uint8_t(i * 13 + 5);
    return shortSection(tableId, body, true);
}

static bool hasOptionalPesHeader(uint8_t streamId)
{
    // For these stream ids the payload follows PES_packet_length directly, so pesPacket writes no
    // flags for them and ignores pts.
    return streamId != 0xBC && streamId != 0xBE && streamId != 0xBF && streamId != 0xF0 &&
           streamId != 0xF1 && streamId != 0xFF && streamId != 0xF2 && streamId != 0xF8;
}

Bytes pesPacket(uint8_t streamId, std::span<const uint8_t> payload, bool unbounded, int64_t pts)
{
    Bytes header;
    if (hasOptionalPesHeader(streamId)) {
        put8(header, 0x80);
        // Zero is a valid PTS; only a negative value means none.
        if (pts >= 0) {
            put8(header, 0x80);
            put8(header, 5);
            const uint64_t p = uint64_t(pts);
            // The 33 bits are split 3, 15 and 15, each group followed by a marker bit of 1. A PTS
            // of 90000 gives 21, 00 05, BF 21.
            put8(header, 0x21u | uint32_t((p >> 29) & 0x0E));
            put16(header, uint32_t(((p >> 14) & 0xFFFE) | 1));
            put16(header, uint32_t(((p << 1) & 0xFFFE) | 1));
        } else {
            put8(header, 0x00);
            put8(header, 0);
        }
    }
    // Counts only what follows the length field, so the 6 bytes before the header are not in it.
    const size_t length = header.size() + payload.size();
    Bytes pes{0x00, 0x00, 0x01, streamId};
    put16(pes, (unbounded || length > 0xFFFF) ? 0 : uint32_t(length));
    putBytes(pes, header);
    putBytes(pes, payload);
    return pes;
}

Bytes pesOfLength(uint8_t streamId, size_t totalLength, bool unbounded)
{
    // 6 bytes up to the length field and 3 of header without a PTS, so the total holds for stream
    // ids that have the optional header.
    if (totalLength < 9)
        throw std::length_error("a PES packet with a header has at least 9 bytes");
    Bytes payload(totalLength - 9);
    // Mixing in i >> 8 makes neighbouring 256-byte blocks differ, so a swapped or missing block is
    // noticed.
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = uint8_t((i * 31 + 3) ^ (i >> 8));
    return pesPacket(streamId, payload, unbounded);
}

} // namespace orv::test
