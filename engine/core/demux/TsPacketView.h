#pragma once

// Parses one transport packet header and adaptation field in place. Every offset it hands out is
// checked against the packet's length; payloadLength is 0 for packets without payload
// (adaptation_field_control 0 or 2), so nothing downstream reads past the packet.

#include <cstdint>

namespace orv {

inline uint16_t packetPid(const uint8_t* p) { return uint16_t(((p[1] & 0x1F) << 8) | p[2]); }
inline uint8_t packetAdaptationControl(const uint8_t* p) { return uint8_t((p[3] >> 4) & 3); }
inline bool packetHasPayload(const uint8_t* p) { return (p[3] & 0x10) != 0; }
inline bool packetTransportError(const uint8_t* p) { return (p[1] & 0x80) != 0; }
inline bool packetPusi(const uint8_t* p) { return (p[1] & 0x40) != 0; }
inline uint8_t packetContinuityCounter(const uint8_t* p) { return uint8_t(p[3] & 0x0F); }
inline uint8_t packetScrambling(const uint8_t* p) { return uint8_t(p[3] >> 6); }

// adaptation_field_length counts the bytes after it, which lie inside the 188 bytes of the
// transport packet: at most 183 (the parity bytes of a 204-byte packet are no part of it).
inline constexpr uint8_t kMaxAdaptationFieldLength = 183;

// True when adaptation_field_control announces an adaptation field whose length runs past the
// packet: a damaged header. Nothing in such a field (flags, PCR, splicing, private data) is read.
inline bool packetAdaptationFieldTooLong(const uint8_t* p)
{
    return (p[3] & 0x20) != 0 && p[4] > kMaxAdaptationFieldLength;
}

// True when the packet really carries a PCR: an adaptation field that fits in the packet, long
// enough for the flags byte and the six PCR bytes, with PCR_flag set. The packet holds at least
// 12 bytes (it is 188).
inline bool packetCarriesPcr(const uint8_t* p)
{
    return (p[3] & 0x20) != 0 && p[4] >= 7 && p[4] <= kMaxAdaptationFieldLength && (p[5] & 0x10) != 0;
}

// The PCR of a packet that carries one (packetCarriesPcr), in 27 MHz ticks: program_clock_reference
// base (33 bits, bytes 6 to 10) x 300 + extension (9 bits). An extension over 299 (a damaged
// field) is taken as it stands; the caller folds the sum into the clock's range.
inline uint64_t packetPcrClock(const uint8_t* p)
{
    const uint64_t base = (uint64_t(p[6]) << 25) | (uint64_t(p[7]) << 17) | (uint64_t(p[8]) << 9) |
                          (uint64_t(p[9]) << 1) | (p[10] >> 7);
    return base * 300 + ((uint64_t(p[10] & 1) << 8) | p[11]);
}

// True when the adaptation field has a flags byte and it is 0: a field of length 0 (one stuffing
// byte) has no flags byte, and a field longer than the packet is not read.
inline bool packetAdaptationFlagsEmpty(const uint8_t* p)
{
    return (p[3] & 0x20) != 0 && p[4] >= 1 && p[4] <= kMaxAdaptationFieldLength && p[5] == 0;
}

class TsPacketView {
public:
    // 0, or -1 when length is not 188 or 204 (nothing changes) or the adaptation field claims
    // more bytes than the transport packet has (error set).
    int parse(const uint8_t* packet, uint32_t length)
    {
        if (length != 188 && length != 204)
            return -1;
        packet_ = packet;
        length_ = uint8_t(length == 188 ? 188 : 204);
        pusi_ = packetPusi(packet);
        const uint8_t afc = packetAdaptationControl(packet);
        adaptationFieldLength_ = (afc & 2) ? packet[4] : 0;
        headerLength_ = (afc & 2) ? uint16_t(adaptationFieldLength_ + 5) : 4;
        if (packetAdaptationFieldTooLong(packet)) {
            error_ = -1;
            payloadLength_ = 0;
            return -1;
        }
        error_ = 0;
        payloadLength_ = (afc & 1) ? uint16_t(length - headerLength_) : 0;
        return 0;
    }

    int error() const { return error_; }
    const uint8_t* packet() const { return packet_; }
    uint32_t getLength() const { return length_; }
    // Offset of the payload in the packet and its length (0 on error or without payload).
    uint32_t payloadOffset() const { return headerLength_; }
    uint32_t payloadLength() const { return error_ ? 0 : payloadLength_; }
    bool getPusi() const { return error_ ? false : pusi_; }
    uint8_t getContinuityCounter() const { return error_ ? 0 : packetContinuityCounter(packet_); }
    uint8_t getAdaptationFieldLength() const { return error_ ? 0 : adaptationFieldLength_; }
    uint8_t getAdaptationFieldControl() const { return packetAdaptationControl(packet_); }
    uint8_t getScramblingControl() const { return error_ ? 0 : packetScrambling(packet_); }
    uint16_t getPid() const { return error_ ? 0x1FFF : packetPid(packet_); }
    bool hasPcr() const { return !error_ && packetCarriesPcr(packet_); }

    // 0 with the PCR split as the adaptation field holds it (bits 31..0 of the 33-bit base, its
    // bit 32, the 9-bit extension); -1 with all three 0 when the packet carries none.
    int getPcr(uint32_t& baseLow32, uint32_t& baseBit32, uint32_t& extension) const
    {
        if (!hasPcr()) {
            baseLow32 = baseBit32 = extension = 0;
            return -1;
        }
        const uint8_t* a = packet_ + 6;
        baseBit32 = a[0] >> 7;
        baseLow32 = (uint32_t(a[0]) << 25) | (uint32_t(a[1]) << 17) | (uint32_t(a[2]) << 9) |
                    (uint32_t(a[3]) << 1) | (a[4] >> 7);
        extension = (uint32_t(a[4] & 1) << 8) | a[5];
        return 0;
    }

private:
    const uint8_t* packet_ = nullptr;
    int error_ = -1;
    uint8_t length_ = 0;
    bool pusi_ = false;
    uint8_t adaptationFieldLength_ = 0;
    uint16_t headerLength_ = 4;
    uint16_t payloadLength_ = 0;
};

} // namespace orv
