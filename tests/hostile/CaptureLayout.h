#pragma once

// Where things sit in a capture's bytes, for the mutators that damage them on purpose: each
// packet's sync byte, PID and payload; each complete section with the file position of every one
// of its bytes (a section may span packets, so a mutator edits it through these positions and can
// repair its CRC afterwards); each PES header start; and, inside the sections of the common tables,
// the length and count fields that a parser trusts (loop lengths, descriptor lengths, DSM-CC
// message and module lengths).

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "engine/core/demux/Crc32.h"

namespace orv::test::hostile {

struct PacketAt {
    size_t offset = 0;   // of the sync byte
    uint16_t pid = 0;
    bool unitStart = false;
    size_t payload = 0;  // file position of the first payload byte; == end when none
    size_t end = 0;      // one past the packet's 188 bytes
};

struct SectionAt {
    uint16_t pid = 0;
    std::vector<size_t> bytes;  // file position of each byte of the section, CRC included
};

// A length or count field inside a section: its first byte's index in the section and its width.
struct FieldAt {
    enum class Kind { SectionLength, LoopLength, DescriptorLength, DescriptorTag, StreamType, MessageLength, ModuleField };
    Kind kind = Kind::LoopLength;
    size_t index = 0;
    int bits = 8;  // 8, 12 (the low 12 bits of two bytes), 16 or 32
};

struct CaptureLayout {
    size_t stride = 188;
    size_t syncOffset = 0;  // 4 for 192-byte packets, whose timestamp comes first
    std::vector<PacketAt> packets;
    std::vector<SectionAt> sections;
    std::vector<size_t> pesStarts;  // file position of each 00 00 01 that opens a PES packet
};

// The stride whose sync bytes line up best over the first packets.
inline void findStride(std::span<const uint8_t> bytes, CaptureLayout& layout)
{
    struct Try {
        size_t stride, sync;
    };
    size_t best = 0;
    for (const Try t : {Try{188, 0}, Try{204, 0}, Try{192, 4}}) {
        size_t hits = 0;
        for (size_t at = t.sync; at < bytes.size() && hits < 64; at += t.stride) {
            if (bytes[at] != 0x47)
                break;
            ++hits;
        }
        if (hits > best) {
            best = hits;
            layout.stride = t.stride;
            layout.syncOffset = t.sync;
        }
    }
}

// Follows every PID's sections the way a demultiplexer would, without CRC checks (a mutated
// capture is made from a clean one) and without continuity checks.
inline CaptureLayout layoutOf(std::span<const uint8_t> bytes)
{
    CaptureLayout layout;
    findStride(bytes, layout);
    struct Pending {
        std::vector<size_t> bytes;
        size_t want = 0;  // 0 until the three header bytes are in
        bool open = false;
    };
    std::map<uint16_t, Pending> pending;
    const auto feed = [&](uint16_t pid, Pending& p, size_t position) {
        p.bytes.push_back(position);
        if (p.bytes.size() == 3)
            p.want = 3 + (((bytes[p.bytes[1]] & 0x0F) << 8) | bytes[p.bytes[2]]);
        if (p.want != 0 && p.bytes.size() == p.want) {
            layout.sections.push_back({pid, std::move(p.bytes)});
            p = Pending{};
        }
    };
    for (size_t at = layout.syncOffset; at + 188 <= bytes.size(); at += layout.stride) {
        if (bytes[at] != 0x47)
            continue;
        PacketAt packet;
        packet.offset = at;
        packet.end = at + 188;
        packet.pid = static_cast<uint16_t>(((bytes[at + 1] & 0x1F) << 8) | bytes[at + 2]);
        packet.unitStart = (bytes[at + 1] & 0x40) != 0;
        const uint8_t control = (bytes[at + 3] >> 4) & 0x3;
        packet.payload = packet.end;
        if (control == 1)
            packet.payload = at + 4;
        else if (control == 3 && at + 5 + bytes[at + 4] < packet.end)
            packet.payload = at + 5 + bytes[at + 4];
        layout.packets.push_back(packet);
        if (packet.pid == 0x1FFF || packet.payload >= packet.end)
            continue;
        Pending& p = pending[packet.pid];
        size_t position = packet.payload;
        if (packet.unitStart) {
            if (position + 3 <= packet.end && bytes[position] == 0 && bytes[position + 1] == 0 && bytes[position + 2] == 1) {
                layout.pesStarts.push_back(position);
                p = Pending{};
                continue;
            }
            const size_t pointer = bytes[position++];
            for (size_t k = 0; k < pointer && position < packet.end; ++k, ++position)
                if (p.open)
                    feed(packet.pid, p, position);
            p = Pending{};
            while (position < packet.end && bytes[position] != 0xFF) {
                p.open = true;
                while (position < packet.end && p.open)
                    feed(packet.pid, p, position++);
            }
        } else if (p.open) {
            for (; position < packet.end && p.open; ++position)
                feed(packet.pid, p, position);
        }
    }
    return layout;
}

// The descriptors of a loop [from, to) of a section: each one's tag and length fields.
inline void descriptorFields(const std::vector<uint8_t>& s, size_t from, size_t to, std::vector<FieldAt>& fields)
{
    to = std::min(to, s.size());
    while (from + 2 <= to) {
        fields.push_back({FieldAt::Kind::DescriptorTag, from, 8});
        fields.push_back({FieldAt::Kind::DescriptorLength, from + 1, 8});
        from += 2 + s[from + 1];
    }
}

inline size_t length12(const std::vector<uint8_t>& s, size_t at)
{
    return at + 1 < s.size() ? ((s[at] & 0x0F) << 8) | s[at + 1] : 0;
}

// The length and count fields a parser of this section trusts, by its table_id. `s` holds the
// section's bytes, CRC included.
inline std::vector<FieldAt> fieldsOf(const std::vector<uint8_t>& s)
{
    std::vector<FieldAt> fields;
    if (s.size() < 8)
        return fields;
    fields.push_back({FieldAt::Kind::SectionLength, 1, 12});
    const uint8_t tableId = s[0];
    const size_t end = s.size() >= 4 ? s.size() - 4 : 0;  // the CRC's first byte
    // A loop of entries, each with `fixed` bytes before a 12-bit descriptor loop length.
    const auto entries = [&](size_t at, size_t to, size_t fixed) {
        while (at + fixed + 2 <= to) {
            fields.push_back({FieldAt::Kind::LoopLength, at + fixed, 12});
            const size_t length = length12(s, at + fixed);
            descriptorFields(s, at + fixed + 2, std::min(at + fixed + 2 + length, to), fields);
            at += fixed + 2 + length;
        }
    };
    switch (tableId) {
    case 0x01:  // CAT
        descriptorFields(s, 8, end, fields);
        break;
    case 0x02: {  // PMT
        fields.push_back({FieldAt::Kind::LoopLength, 10, 12});
        const size_t info = 12 + length12(s, 10);
        descriptorFields(s, 12, info, fields);
        for (size_t at = info; at + 5 <= end; at += 5 + length12(s, at + 3)) {
            fields.push_back({FieldAt::Kind::StreamType, at, 8});
            fields.push_back({FieldAt::Kind::LoopLength, at + 3, 12});
            descriptorFields(s, at + 5, std::min(at + 5 + length12(s, at + 3), end), fields);
        }
        break;
    }
    case 0x40:
    case 0x41:
    case 0x4A: {  // NIT, BAT
        fields.push_back({FieldAt::Kind::LoopLength, 8, 12});
        const size_t loop = 10 + length12(s, 8);
        descriptorFields(s, 10, loop, fields);
        if (loop + 2 <= end) {
            fields.push_back({FieldAt::Kind::LoopLength, loop, 12});
            entries(loop + 2, end, 4);
        }
        break;
    }
    case 0x42:
    case 0x46:  // SDT
        entries(11, end, 3);
        break;
    case 0x73:  // TOT
        fields.push_back({FieldAt::Kind::LoopLength, 8, 12});
        descriptorFields(s, 10, end, fields);
        break;
    case 0x74: {  // AIT
        fields.push_back({FieldAt::Kind::LoopLength, 8, 12});
        const size_t loop = 10 + length12(s, 8);
        descriptorFields(s, 10, loop, fields);
        if (loop + 2 <= end) {
            fields.push_back({FieldAt::Kind::LoopLength, loop, 12});
            entries(loop + 2, end, 7);
        }
        break;
    }
    case 0x3B:
    case 0x3C: {  // DSM-CC download messages: DSI, DII and DDB
        if (s.size() < 20)
            break;
        fields.push_back({FieldAt::Kind::MessageLength, 17, 8});   // adaptationLength
        fields.push_back({FieldAt::Kind::MessageLength, 18, 16});  // messageLength
        const size_t body = 20 + s[17];
        const unsigned messageId = (s[10] << 8) | s[11];
        if (tableId == 0x3B && messageId == 0x1002 && body + 22 <= end) {  // DII
            fields.push_back({FieldAt::Kind::MessageLength, body + 16, 16});  // compatibilityDescriptorLength
            const size_t count = body + 18 + ((s[body + 16] << 8) | s[body + 17]);
            if (count + 2 <= end)
                fields.push_back({FieldAt::Kind::ModuleField, count, 16});  // numberOfModules
            if (count + 10 <= end) {
                fields.push_back({FieldAt::Kind::ModuleField, count + 4, 32});  // moduleSize
                fields.push_back({FieldAt::Kind::ModuleField, count + 9, 8});   // moduleInfoLength
            }
        } else if (tableId == 0x3B && messageId == 0x1006 && body + 24 <= end) {  // DSI
            fields.push_back({FieldAt::Kind::MessageLength, body + 20, 16});
            fields.push_back({FieldAt::Kind::MessageLength, body + 22, 16});
        } else if (tableId == 0x3C && body + 6 <= end) {  // DDB
            fields.push_back({FieldAt::Kind::ModuleField, body, 16});      // moduleId
            fields.push_back({FieldAt::Kind::ModuleField, body + 4, 16});  // blockNumber
        }
        break;
    }
    default:
        if (tableId >= 0x4E && tableId <= 0x6F)  // EIT
            entries(14, end, 10);
        break;
    }
    return fields;
}

// Sections whose last four bytes are a CRC the receiver checks.
inline bool hasCrc(const std::vector<uint8_t>& s)
{
    if (s.size() < 8)
        return false;
    if (s[0] == 0x73)
        return true;
    if (s[0] == 0x70 || s[0] == 0x71 || s[0] == 0x72)
        return false;
    return (s[1] & 0x80) != 0;
}

// A section's bytes read through its positions.
inline std::vector<uint8_t> sectionBytes(std::span<const uint8_t> bytes, const SectionAt& section)
{
    std::vector<uint8_t> s;
    s.reserve(section.bytes.size());
    for (size_t position : section.bytes)
        s.push_back(bytes[position]);
    return s;
}

// Writes a section's bytes back through its positions; with a CRC over the first `crcAt` bytes
// written at crcAt when asked (crcAt + 4 <= size).
inline void writeSection(std::span<uint8_t> bytes, const SectionAt& section, std::vector<uint8_t> s, size_t crcAt = 0)
{
    if (crcAt != 0 && crcAt + 4 <= s.size()) {
        const uint32_t crc = crc32Mpeg2(s.data(), crcAt);
        for (int k = 0; k < 4; ++k)
            s[crcAt + k] = static_cast<uint8_t>(crc >> (24 - 8 * k));
    }
    for (size_t k = 0; k < s.size() && k < section.bytes.size(); ++k)
        bytes[section.bytes[k]] = s[k];
}

// Sets a field of a section's bytes, keeping the high nibble of a 12-bit field.
inline void setField(std::vector<uint8_t>& s, const FieldAt& field, uint32_t value)
{
    const auto put = [&](size_t at, uint8_t v) {
        if (at < s.size())
            s[at] = v;
    };
    switch (field.bits) {
    case 8:
        put(field.index, static_cast<uint8_t>(value));
        break;
    case 12:
        if (field.index < s.size())
            put(field.index, static_cast<uint8_t>((s[field.index] & 0xF0) | ((value >> 8) & 0x0F)));
        put(field.index + 1, static_cast<uint8_t>(value));
        break;
    default:
        for (int k = field.bits / 8 - 1, at = 0; k >= 0; --k, ++at)
            put(field.index + at, static_cast<uint8_t>(value >> (8 * k)));
        break;
    }
}

}  // namespace orv::test::hostile
