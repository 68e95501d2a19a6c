#pragma once

// Builds transport streams for test fixtures: packets with any header and adaptation field
// (PCR included), sections packetised with a correct pointer_field (one per packet or packed
// back to back), PES packets, null packets, per-PID continuity counters, strides 188, 192 and
// 204, and the faults of real captures: garbage bytes, lost sync, continuity gaps, duplicate
// packets, bad pointer_field, adaptation fields longer than their packet.

#include "SectionBuilder.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orv::test {

using Packet = std::array<uint8_t, 188>;

// Fields of one transport packet.
struct PacketFields {
    uint16_t pid = 0;
    bool pusi = false;
    bool transportError = false;
    bool priority = false;
    uint8_t scrambling = 0;
    std::optional<uint8_t> continuityCounter;  // none: the builder's next counter for the PID
    bool hasPayload = true;
    bool adaptationField = false;  // forced even without flags (length 0 or more)
    std::optional<uint64_t> pcr;   // 27 MHz value (base * 300 + extension); implies an adaptation field
    bool discontinuity = false;
    bool randomAccess = false;
    Bytes payload;                 // at most the room left; the rest is adaptation-field stuffing
    // Explicit adaptation_field_length (then the payload must fit exactly or is cut to the room).
    std::optional<uint8_t> adaptationFieldLength;
};

// One 188-byte packet; the continuity counter must be given (fields.continuityCounter or 0).
Packet makePacket(const PacketFields& fields);
// The 27 MHz PCR a packet carries, as base (33 bits) and extension (9 bits).
uint64_t pcrBase(uint64_t pcr27);
uint32_t pcrExtension(uint64_t pcr27);

class TsBuilder {
public:
    // stride 188 (plain), 192 (4-byte prefix before each packet) or 204 (16 bytes after).
    explicit TsBuilder(size_t stride = 188);

    size_t stride() const { return stride_; }
    size_t packetCount() const { return packets_; }
    const Bytes& bytes() const { return out_; }
    // The 188-byte packets as written (without prefix/suffix), in order; garbage not included.
    const std::vector<Packet>& packets() const { return list_; }

    // Appends one packet; the PID's continuity counter advances when the packet has a payload
    // and no explicit counter was given.
    TsBuilder& packet(PacketFields fields);
    // An adaptation-only packet carrying a PCR.
    TsBuilder& pcrPacket(uint16_t pid, uint64_t pcr27);
    TsBuilder& nullPackets(size_t count);

    // Sections on a PID. pack = false: each section starts a new packet (pointer_field 0) and
    // its last packet is filled with 0xFF. pack = true: sections follow each other without gap,
    // pointer_field points at the first section that starts in a packet; 0xFF fills the end.
    TsBuilder& sections(uint16_t pid, const std::vector<Bytes>& sections, bool pack = false);
    TsBuilder& section(uint16_t pid, const Bytes& section) { return sections(pid, {section}); }

    // A PES packet on a PID; a PCR (27 MHz) may ride in the first packet's adaptation field.
    // The last packet is padded with adaptation-field stuffing.
    TsBuilder& pes(uint16_t pid, const Bytes& pes, std::optional<uint64_t> pcr27 = {});

    // Faults.
    TsBuilder& garbage(size_t count, uint8_t value = 0x00);  // bytes outside any packet
    TsBuilder& raw(const Bytes& bytes);                       // any bytes, as given
    TsBuilder& skipContinuity(uint16_t pid, int count = 1);   // the next counter jumps by count
    TsBuilder& duplicateLast();                               // repeats the last packet as is
    TsBuilder& breakSyncOfLast();                             // the last packet's sync byte becomes 0x47 ^ 0xFF
    // Byte 4 of the last packet (its adaptation_field_length) becomes length, any value, the rest
    // of the packet as it was: a field that runs past the packet when above 183.
    TsBuilder& adaptationFieldLengthOfLast(uint8_t length);

    // Next continuity counter of a PID (what the next payload packet gets).
    uint8_t nextCounter(uint16_t pid) const { return cc_[pid & 0x1FFF]; }

    // Writes the stream to a file; returns the path.
    std::string writeFile(const std::string& path) const;

private:
    void append(const Packet& p);

    size_t stride_;
    size_t packets_ = 0;
    Bytes out_;
    std::vector<Packet> list_;
    std::array<uint8_t, 8192> cc_{};
};

// A temporary file removed at destruction.
class TempFile {
public:
    explicit TempFile(const std::string& name);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

} // namespace orv::test
