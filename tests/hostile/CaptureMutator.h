#pragma once

// Damages a clean capture the ways real ones are damaged, and the ways a hostile one would be:
// bits flipped at a rate, the file cut inside a packet or inside a section, length and count
// fields set to their extremes (sections, loops, descriptors, adaptation fields, PES headers,
// DSM-CC messages), continuity counters scrambled, packets of several strides mixed, and the PMT
// pointing a PID at another handler kind. Every mutant is a pure function of the clean bytes, the
// kind and a seed, so a failure found once is made again from its name.

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "CaptureLayout.h"

namespace orv::test::hostile {

// A small generator of our own, so that a seed gives the same mutant with every standard library.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t next()
    {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // In [0, n); 0 when n is 0.
    size_t below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(next() % n); }
    template <typename T>
    const T& pick(const std::vector<T>& items) { return items[below(items.size())]; }

private:
    uint64_t state_;
};

enum class Mutation {
    BitFlipsRare,        // one bit in 100 000
    BitFlips,            // one bit in 10 000
    BitFlipsDense,       // one bit in 1 000
    BitFlipsOnePid,      // one payload bit in 200 on the packets of one PID
    SectionBitFlips,     // bits flipped inside sections whose CRC is then repaired
    TruncateMidPacket,
    TruncateMidSection,
    SectionLength,       // section_length at 0, 1, 0xFFF, one past or short of the truth
    LoopLengths,         // descriptor loop lengths and entry counts at extremes, CRC repaired
    DescriptorLengths,   // descriptor lengths at 0, 1, 0xFF, one past the truth, CRC repaired
    DsmccLengths,        // DSM-CC message, module and block fields at extremes, CRC repaired
    AdaptationField,     // adaptation field lengths and flags at extremes
    PesHeader,           // PES packet and header lengths and flags at extremes
    ContinuityCounters,  // counters scrambled, packets dropped and repeated
    StrideMix,           // runs of 188-, 192- and 204-byte packets, and junk between packets
    HandlerSwap,         // stream types and descriptor tags of the PMT changed, CRC repaired
};

inline constexpr Mutation kEveryMutation[] = {
    Mutation::BitFlipsRare,     Mutation::BitFlips,          Mutation::BitFlipsDense,     Mutation::BitFlipsOnePid,
    Mutation::SectionBitFlips,  Mutation::TruncateMidPacket, Mutation::TruncateMidSection, Mutation::SectionLength,
    Mutation::LoopLengths,      Mutation::DescriptorLengths, Mutation::DsmccLengths,      Mutation::AdaptationField,
    Mutation::PesHeader,        Mutation::ContinuityCounters, Mutation::StrideMix,        Mutation::HandlerSwap,
};

inline const char* mutationName(Mutation mutation)
{
    switch (mutation) {
    case Mutation::BitFlipsRare: return "BitFlipsRare";
    case Mutation::BitFlips: return "BitFlips";
    case Mutation::BitFlipsDense: return "BitFlipsDense";
    case Mutation::BitFlipsOnePid: return "BitFlipsOnePid";
    case Mutation::SectionBitFlips: return "SectionBitFlips";
    case Mutation::TruncateMidPacket: return "TruncateMidPacket";
    case Mutation::TruncateMidSection: return "TruncateMidSection";
    case Mutation::SectionLength: return "SectionLength";
    case Mutation::LoopLengths: return "LoopLengths";
    case Mutation::DescriptorLengths: return "DescriptorLengths";
    case Mutation::DsmccLengths: return "DsmccLengths";
    case Mutation::AdaptationField: return "AdaptationField";
    case Mutation::PesHeader: return "PesHeader";
    case Mutation::ContinuityCounters: return "ContinuityCounters";
    case Mutation::StrideMix: return "StrideMix";
    case Mutation::HandlerSwap: return "HandlerSwap";
    }
    return "?";
}

namespace detail {

inline void flipBits(std::vector<uint8_t>& bytes, Random& random, size_t flips)
{
    for (size_t k = 0; k < flips && !bytes.empty(); ++k)
        bytes[random.below(bytes.size())] ^= static_cast<uint8_t>(1u << random.below(8));
}

// The sections that carry one of the fields of `kinds`, with those fields.
struct SectionFields {
    const SectionAt* section;
    std::vector<FieldAt> fields;
};

inline std::vector<SectionFields> sectionsWith(const std::vector<uint8_t>& bytes, const CaptureLayout& layout,
                                               std::initializer_list<FieldAt::Kind> kinds)
{
    std::vector<SectionFields> found;
    for (const SectionAt& section : layout.sections) {
        SectionFields entry{&section, {}};
        for (const FieldAt& field : fieldsOf(sectionBytes(bytes, section)))
            if (std::find(kinds.begin(), kinds.end(), field.kind) != kinds.end())
                entry.fields.push_back(field);
        if (!entry.fields.empty())
            found.push_back(std::move(entry));
    }
    return found;
}

// The section itself, or (half of the times) every section of the capture with the same bytes: a
// receiver keeps the first copy of a version, so a change to one copy alone may never be parsed.
inline std::vector<const SectionAt*> copiesOf(const std::vector<uint8_t>& bytes, const CaptureLayout& layout,
                                             const SectionAt& section, Random& random)
{
    if (random.below(2) == 0)
        return {&section};
    const std::vector<uint8_t> own = sectionBytes(bytes, section);
    std::vector<const SectionAt*> copies;
    for (const SectionAt& other : layout.sections)
        if (other.pid == section.pid && other.bytes.size() == own.size() && sectionBytes(bytes, other) == own)
            copies.push_back(&other);
    return copies;
}

// Sets `count` fields of the given kinds across the capture's sections to one of `values` (or a
// value next to the field's own), repairing the CRC of each section touched.
inline void extremeFields(std::vector<uint8_t>& bytes, const CaptureLayout& layout, Random& random, size_t count,
                          std::initializer_list<FieldAt::Kind> kinds)
{
    const std::vector<SectionFields> candidates = sectionsWith(bytes, layout, kinds);
    for (size_t k = 0; k < count && !candidates.empty(); ++k) {
        const SectionFields& chosen = random.pick(candidates);
        std::vector<uint8_t> s = sectionBytes(bytes, *chosen.section);
        const FieldAt& field = random.pick(chosen.fields);
        const uint32_t max = field.bits == 32 ? 0xFFFFFFFFu : (1u << field.bits) - 1;
        uint32_t own = 0;
        for (int b = 0; b < (field.bits + 7) / 8 && field.index + b < s.size(); ++b)
            own = (own << 8) | s[field.index + b];
        own &= max;
        const std::vector<uint32_t> values = {0, 1, max, max - 1, own + 1, own == 0 ? 0 : own - 1, own + 2,
                                              static_cast<uint32_t>(random.next()) & max};
        setField(s, field, random.pick(values) & max);
        for (const SectionAt* copy : copiesOf(bytes, layout, *chosen.section, random))
            writeSection(bytes, *copy, s, hasCrc(s) ? s.size() - 4 : 0);
    }
}

}  // namespace detail

// The mutant of a clean capture by kind and seed.
inline std::vector<uint8_t> mutate(std::vector<uint8_t> bytes, Mutation mutation, uint64_t seed)
{
    Random random(seed * 0x100000001B3ull + static_cast<uint64_t>(mutation));
    const CaptureLayout layout = layoutOf(bytes);
    const size_t bits = bytes.size() * 8;
    switch (mutation) {
    case Mutation::BitFlipsRare:
        detail::flipBits(bytes, random, std::max<size_t>(1, bits / 100000));
        break;
    case Mutation::BitFlips:
        detail::flipBits(bytes, random, std::max<size_t>(1, bits / 10000));
        break;
    case Mutation::BitFlipsDense:
        detail::flipBits(bytes, random, std::max<size_t>(1, bits / 1000));
        break;
    case Mutation::BitFlipsOnePid: {
        if (layout.packets.empty())
            break;
        const uint16_t pid = random.pick(layout.packets).pid;
        for (const PacketAt& packet : layout.packets)
            if (packet.pid == pid)
                for (size_t at = packet.payload; at < packet.end; ++at)
                    for (int b = 0; b < 8; ++b)
                        if (random.below(200) == 0)
                            bytes[at] ^= static_cast<uint8_t>(1u << b);
        break;
    }
    case Mutation::SectionBitFlips:
        for (size_t k = 0; k < 40 && !layout.sections.empty(); ++k) {
            const SectionAt& section = random.pick(layout.sections);
            std::vector<uint8_t> s = sectionBytes(bytes, section);
            if (s.size() <= 12)
                continue;
            for (size_t f = 0, n = 1 + random.below(4); f < n; ++f)
                s[3 + random.below(s.size() - 7)] ^= static_cast<uint8_t>(1u << random.below(8));
            for (const SectionAt* copy : detail::copiesOf(bytes, layout, section, random))
                writeSection(bytes, *copy, s, hasCrc(s) ? s.size() - 4 : 0);
        }
        break;
    case Mutation::TruncateMidPacket:
        if (bytes.size() > 2 * layout.stride) {
            size_t at = layout.stride + random.below(bytes.size() - layout.stride);
            if (at % layout.stride == 0)
                at -= 1 + random.below(layout.stride - 1);
            bytes.resize(at);
        }
        break;
    case Mutation::TruncateMidSection: {
        std::vector<const SectionAt*> long_;
        for (const SectionAt& section : layout.sections)
            if (section.bytes.size() > 3)
                long_.push_back(&section);
        if (long_.empty())
            break;
        const SectionAt& section = *random.pick(long_);
        bytes.resize(section.bytes[1 + random.below(section.bytes.size() - 2)]);
        break;
    }
    case Mutation::SectionLength:
        // No CRC repair: a changed length moves the CRC, which is part of what is under test.
        for (size_t k = 0; k < 12 && !layout.sections.empty(); ++k) {
            const SectionAt& section = random.pick(layout.sections);
            std::vector<uint8_t> s = sectionBytes(bytes, section);
            const size_t own = s.size() - 3;
            const std::vector<uint32_t> values = {0, 1, 2, 5, 0xFFF, 0x3FD, 0x3FE, static_cast<uint32_t>(own + 1),
                                                  static_cast<uint32_t>(own > 9 ? own - 9 : 0)};
            const uint32_t value = random.pick(values);
            setField(s, FieldAt{FieldAt::Kind::SectionLength, 1, 12}, value);
            // A shorter section that still holds a valid CRC at its new end reaches the table parsers.
            const size_t crcAt = value + 3 >= 8 + 4 && value < own ? value + 3 - 4 : 0;
            writeSection(bytes, section, s, hasCrc(s) ? crcAt : 0);
        }
        break;
    case Mutation::LoopLengths:
        detail::extremeFields(bytes, layout, random, 12, {FieldAt::Kind::LoopLength});
        break;
    case Mutation::DescriptorLengths:
        detail::extremeFields(bytes, layout, random, 20, {FieldAt::Kind::DescriptorLength});
        break;
    case Mutation::DsmccLengths:
        detail::extremeFields(bytes, layout, random, 12, {FieldAt::Kind::MessageLength, FieldAt::Kind::ModuleField});
        break;
    case Mutation::AdaptationField:
        for (size_t k = 0; k < 40 && !layout.packets.empty(); ++k) {
            const PacketAt& packet = random.pick(layout.packets);
            uint8_t* p = bytes.data() + packet.offset;
            p[3] = static_cast<uint8_t>((p[3] & 0xCF) | (random.below(2) == 0 ? 0x30 : 0x20));
            const std::vector<uint8_t> lengths = {0, 1, 2, 7, 8, 182, 183, 184, 0xFF};
            p[4] = random.pick(lengths);
            if (random.below(2) == 0)
                p[5] = random.below(2) == 0 ? 0xFF : static_cast<uint8_t>(random.next());
        }
        break;
    case Mutation::PesHeader:
        for (size_t k = 0; k < 30 && !layout.pesStarts.empty(); ++k) {
            const size_t at = random.pick(layout.pesStarts);
            if (at + 12 > bytes.size())
                continue;
            uint8_t* pes = bytes.data() + at;
            switch (random.below(5)) {
            case 0: {  // PES_packet_length
                const std::vector<uint16_t> lengths = {0, 1, 3, 8, 0xFFFF};
                const uint16_t length = random.pick(lengths);
                pes[4] = static_cast<uint8_t>(length >> 8), pes[5] = static_cast<uint8_t>(length);
                break;
            }
            case 1: {  // PES_header_data_length
                const std::vector<uint8_t> lengths = {0, 1, 0xB0, 0xB4, 0xFF};
                pes[8] = random.pick(lengths);
                break;
            }
            case 2:  // every optional field claimed
                pes[7] = 0xFF;
                break;
            case 3:  // the first payload byte (a data_identifier for teletext and subtitles)
                if (at + 9 + pes[8] < bytes.size())
                    pes[9 + pes[8]] = static_cast<uint8_t>(random.next());
                break;
            default:  // the byte after it (a segment, a data unit or a frame header)
                if (at + 10 + pes[8] < bytes.size())
                    pes[10 + pes[8]] = random.below(2) == 0 ? 0xFF : 0x00;
                break;
            }
        }
        break;
    case Mutation::ContinuityCounters: {
        std::vector<uint8_t> out;
        out.reserve(bytes.size() + bytes.size() / 8);
        size_t previous = 0;
        for (const PacketAt& packet : layout.packets) {
            // Whatever lies between packets (a 192-byte timestamp, a 204-byte trailer) stays.
            const size_t from = packet.offset - layout.syncOffset;
            out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(previous),
                       bytes.begin() + static_cast<std::ptrdiff_t>(from));
            const size_t to = std::min(from + layout.stride, bytes.size());  // a last trailer may be missing
            std::vector<uint8_t> copy(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                                      bytes.begin() + static_cast<std::ptrdiff_t>(to));
            previous = to;
            const size_t roll = random.below(20);
            if (roll == 0)
                continue;  // dropped
            if (roll < 4)
                copy[layout.syncOffset + 3] = static_cast<uint8_t>((copy[layout.syncOffset + 3] & 0xF0) | random.below(16));
            out.insert(out.end(), copy.begin(), copy.end());
            if (roll == 4 || roll == 5)
                out.insert(out.end(), copy.begin(), copy.end());  // repeated, once or twice
            if (roll == 5)
                out.insert(out.end(), copy.begin(), copy.end());
        }
        out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(previous, bytes.size())), bytes.end());
        bytes = std::move(out);
        break;
    }
    case Mutation::StrideMix: {
        std::vector<uint8_t> out;
        out.reserve(bytes.size() * 11 / 10);
        size_t stride = 188;
        size_t run = 0;
        for (const PacketAt& packet : layout.packets) {
            if (run == 0) {
                const std::vector<size_t> strides = {188, 192, 204};
                stride = random.pick(strides);
                run = 1 + random.below(40);
                if (random.below(3) == 0)  // junk, which may itself hold a sync byte
                    for (size_t k = 0, n = 1 + random.below(300); k < n; ++k)
                        out.push_back(random.below(8) == 0 ? 0x47 : static_cast<uint8_t>(random.next()));
            }
            --run;
            if (stride == 192)
                for (int k = 0; k < 4; ++k)
                    out.push_back(static_cast<uint8_t>(random.next()));
            out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(packet.offset),
                       bytes.begin() + static_cast<std::ptrdiff_t>(packet.end));
            if (stride == 204)
                for (int k = 0; k < 16; ++k)
                    out.push_back(random.below(2) == 0 ? 0xFF : static_cast<uint8_t>(random.next()));
        }
        bytes = std::move(out);
        break;
    }
    case Mutation::HandlerSwap: {
        // Point elementary streams at other handlers: their payloads then reach decoders that
        // expect something else entirely, which a damaged PMT does on air.
        const std::vector<uint32_t> streamTypes = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x0B, 0x0C, 0x0D,
                                                   0x0F, 0x11, 0x1B, 0x24, 0x81, 0x82, 0x86, 0x87, 0xC0};
        const std::vector<uint32_t> tags = {0x45, 0x46, 0x52, 0x56, 0x59, 0x5F, 0x66, 0x6A, 0x6F,
                                            0x7A, 0x7B, 0x7C, 0x13, 0x14, 0x7F, 0x0A, 0x05};
        const std::vector<uint32_t> broadcastIds = {0x0005, 0x0006, 0x0007, 0x0008, 0x000A, 0x000B,
                                                    0x00F0, 0x0106, 0x0123, 0x0140, 0xFFFF};
        std::vector<detail::SectionFields> pmts;
        for (detail::SectionFields& entry :
             detail::sectionsWith(bytes, layout, {FieldAt::Kind::StreamType, FieldAt::Kind::DescriptorTag}))
            if (bytes[entry.section->bytes[0]] == 0x02)
                pmts.push_back(std::move(entry));
        for (size_t k = 0; k < 8 && !pmts.empty(); ++k) {
            const detail::SectionFields& chosen = random.pick(pmts);
            std::vector<uint8_t> s = sectionBytes(bytes, *chosen.section);
            const FieldAt& field = random.pick(chosen.fields);
            if (field.kind == FieldAt::Kind::StreamType) {
                setField(s, field, random.pick(streamTypes));
            } else if (s[field.index] == 0x66 && field.index + 4 <= s.size() - 4) {
                setField(s, FieldAt{FieldAt::Kind::ModuleField, field.index + 2, 16}, random.pick(broadcastIds));
            } else {
                setField(s, field, random.pick(tags));
            }
            for (const SectionAt* copy : detail::copiesOf(bytes, layout, *chosen.section, random))
                writeSection(bytes, *copy, s, hasCrc(s) ? s.size() - 4 : 0);
        }
        break;
    }
    }
    return bytes;
}

}  // namespace orv::test::hostile
