#pragma once

// One PES packet handed out by a PES filter: its bytes, the fields of its PES header, its time
// stamps and the PCR current when it completed. Every field is bounded by the bytes really held:
// a field whose bytes are missing reads as absent (0, or -1 for the status getters), the optional
// header's fields must lie inside PES_header_data_length, and the payload ends at the declared
// PES_packet_length or at the last byte held, whichever comes first.
//
// Stream ids without the optional PES header (ISO/IEC 13818-1): 0xBC program_stream_map, 0xBE
// padding_stream, 0xBF private_stream_2, 0xF0 ECM, 0xF1 EMM, 0xF2 DSM-CC, 0xF8 ITU-T H.222.1
// type E, 0xFF program_stream_directory.

#include "engine/core/demux/PtsSpacing.h"

#include <cstddef>
#include <cstdint>

namespace orv {

class PesHeader {
public:
    PesHeader() = default;
    PesHeader(const PesHeader&) = delete;
    PesHeader& operator=(const PesHeader&) = delete;

    // The whole PES packet and its length; null and 0 when not valid.
    const uint8_t* getBytes(uint32_t& length) const;
    // The bytes after the PES header (6 bytes for the stream ids above, else 9 +
    // PES_header_data_length); null for padding (0xBE) and when the header is longer than the
    // bytes held.
    const uint8_t* getPayload(uint32_t& length) const;
    uint8_t byteAt(uint32_t i) const;
    uint8_t getStreamId() const;
    // PES_packet_length + 6 as the packet declares it (up to 65541; 6 for an unbounded packet).
    uint32_t getPacketLength() const;
    uint8_t getScramblingControl() const;
    uint8_t getDataAlignmentIndicator() const;
    // 1 for the stream ids without the optional header.
    uint8_t getCopyright() const;
    uint8_t getOriginalOrCopy() const;
    bool hasPts() const;
    bool hasDts() const;
    bool hasCrc() const;
    bool hasExtension() const;
    // The 33-bit PTS (0 without one).
    uint64_t getPts() const;
    // 0 with bits 31-0 and bit 32 of the PTS; -1 without one.
    int getPtsParts(uint32_t& low32, uint8_t& bit32) const;
    int getDtsParts(uint32_t& low32, uint8_t& bit32) const;
    // The PCR stamped on the packet: bits 32-1 of its base, bit 0, the extension. 0.
    int getPcr(uint32_t& pcrBaseHigh, uint8_t& pcrBaseLowBit, uint16_t& pcrExtension) const;
    uint64_t getPcrBase() const;
    // PTS minus the PCR base in 90 kHz units, taken modulo 2^33 (so a PTS that wrapped past the
    // PCR still gives the small difference), limited to 32 signed bits; 0 without a PTS.
    int32_t ptsMinusPcr() const;
    uint16_t getDelayMs() const;
    // The spacing of the PTS values that arrived on the PID up to this packet's, as the
    // demultiplexer measured it (see PtsSpacing); unsaid for a packet that came by another road.
    const PtsSpacing& ptsSpacing() const { return ptsSpacing_; }
    bool isValid() const { return valid_; }
    void invalidate() { valid_ = false; }
    uint16_t getPid() const { return pid_; }

    // Points the header at a packet (the filter's read); valid when it has at least 6 bytes.
    void set(const uint8_t* data, uint32_t length, uint16_t pid, uint32_t pcrBaseHigh, uint8_t pcrBaseLowBit,
             uint16_t pcrExtension, uint16_t delayMs, PtsSpacing ptsSpacing = {});
    void clear();

    static bool hasOptionalHeader(uint8_t streamId);

private:
    // Bytes of the packet that belong to the optional header and are held (0 without one).
    uint32_t optionalHeaderEnd() const;
    uint8_t ptsDtsFlags() const;
    uint64_t timeStampAt(uint32_t offset) const;

    const uint8_t* data_ = nullptr;
    uint32_t length_ = 0;
    uint8_t streamId_ = 0;
    uint16_t pid_ = 0x1FFF;
    uint32_t pcrBaseHigh_ = 0;
    uint8_t pcrBaseLowBit_ = 0;
    uint16_t pcrExtension_ = 0;
    uint16_t delayMs_ = 0;
    PtsSpacing ptsSpacing_;
    bool valid_ = false;
};

} // namespace orv
