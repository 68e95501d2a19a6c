/*
 * Reads the fields of one PES packet in place, from a pointer that set() stores without copying,
 * so the bytes must stay alive and unchanged while the header is in use. Getters work from the raw
 * bytes on demand and treat a packet that is not valid as having none. The optional header's
 * fields depend on optionalHeaderEnd(), where 0 means absent, and the time stamp getters check
 * hasPts() or hasDts() before decoding. PCR and delay are values given to set(), not parsed from
 * the packet.
 */
#include "engine/core/filters/PesHeader.h"

#include <algorithm>

namespace orv {

namespace {
constexpr uint32_t kFixedHeader = 6;     // packet_start_code_prefix, stream_id, PES_packet_length
constexpr uint32_t kOptionalStart = 9;   // after the two flag bytes and PES_header_data_length
constexpr uint32_t kPtsOffset = 9;
constexpr uint32_t kDtsOffset = 14;
constexpr uint32_t kTimeStampBytes = 5;
constexpr uint64_t kTimeStampModulo = uint64_t(1) << 33;
} // namespace

bool PesHeader::hasOptionalHeader(uint8_t streamId)
{
    switch (streamId) {
    case 0xBC:
    case 0xBE:
    case 0xBF:
    case 0xF0:
    case 0xF1:
    case 0xF2:
    case 0xF8:
    case 0xFF:
        return false;
    default:
        return true;
    }
}

void PesHeader::set(const uint8_t* data, uint32_t length, uint16_t pid, uint32_t pcrBaseHigh, uint8_t pcrBaseLowBit,
                    uint16_t pcrExtension, uint16_t delayMs, PtsSpacing ptsSpacing)
{
    data_ = data;
    // Null data forces the length to 0, which also makes valid_ false, so data_[3] below is never
    // read through a null pointer.
    length_ = data != nullptr ? length : 0;
    pid_ = pid;
    pcrBaseHigh_ = pcrBaseHigh;
    pcrBaseLowBit_ = pcrBaseLowBit;
    pcrExtension_ = pcrExtension;
    delayMs_ = delayMs;
    ptsSpacing_ = ptsSpacing;
    valid_ = length_ >= kFixedHeader;
    streamId_ = valid_ ? data_[3] : 0;
}

// The PID, PCR, delay and PTS spacing of the last packet stay readable after this.
void PesHeader::clear()
{
    data_ = nullptr;
    length_ = 0;
    streamId_ = 0;
    valid_ = false;
}

const uint8_t* PesHeader::getBytes(uint32_t& length) const
{
    length = valid_ ? length_ : 0;
    return valid_ ? data_ : nullptr;
}

uint8_t PesHeader::byteAt(uint32_t i) const
{
    return valid_ && i < length_ ? data_[i] : 0;
}

uint8_t PesHeader::getStreamId() const
{
    return valid_ ? streamId_ : 0;
}

uint32_t PesHeader::getPacketLength() const
{
    if (!valid_)
        return 0;
    return ((uint32_t(data_[4]) << 8) | data_[5]) + kFixedHeader;
}

// A result other than 0 is at least 9, so callers that see one may read bytes 6 to 8 without
// another check.
uint32_t PesHeader::optionalHeaderEnd() const
{
    if (!valid_ || !hasOptionalHeader(streamId_) || length_ < kOptionalStart)
        return 0;
    // With data_[8] = 5 this is 14, just enough for a PTS in bytes 9 to 13; with only 12 bytes
    // held it is 12 and the PTS reads as absent.
    return std::min<uint32_t>(length_, kOptionalStart + data_[8]);
}

const uint8_t* PesHeader::getPayload(uint32_t& length) const
{
    length = 0;
    if (!valid_ || streamId_ == 0xBE)
        return nullptr;
    uint32_t headerLength = kFixedHeader;
    if (hasOptionalHeader(streamId_)) {
        if (length_ < kOptionalStart)
            return nullptr;
        // Not cut to the bytes held, unlike optionalHeaderEnd(), so that a header running past
        // them is refused below.
        headerLength = kOptionalStart + data_[8];
    }
    const uint32_t declared = getPacketLength();
    // An unbounded packet (PES_packet_length 0) runs to the end of the bytes held.
    const uint32_t end = declared == kFixedHeader ? length_ : std::min(declared, length_);
    if (headerLength > end)
        return nullptr;
    // A declared length of 106 and a 14-byte header give 92 bytes, or 46 if only 60 are held. A
    // header ending exactly at the end gives length 0 with a pointer that is not null.
    length = end - headerLength;
    return data_ + headerLength;
}

uint8_t PesHeader::getScramblingControl() const
{
    return optionalHeaderEnd() > 0 ? uint8_t((data_[6] >> 4) & 3) : 0;
}

uint8_t PesHeader::getDataAlignmentIndicator() const
{
    return optionalHeaderEnd() > 0 ? uint8_t((data_[6] >> 2) & 1) : 0;
}

uint8_t PesHeader::getCopyright() const
{
    // The valid_ test keeps an invalid packet at 0 rather than 1.
    if (valid_ && !hasOptionalHeader(streamId_))
        return 1;
    return optionalHeaderEnd() > 0 ? uint8_t((data_[6] >> 1) & 1) : 0;
}

uint8_t PesHeader::getOriginalOrCopy() const
{
    if (valid_ && !hasOptionalHeader(streamId_))
        return 1;
    return optionalHeaderEnd() > 0 ? uint8_t(data_[6] & 1) : 0;
}

uint8_t PesHeader::ptsDtsFlags() const
{
    return optionalHeaderEnd() > 0 ? uint8_t(data_[7] >> 6) : 0;
}

bool PesHeader::hasPts() const
{
    const uint8_t flags = ptsDtsFlags();
    // The flag value 1 counts as no PTS.
    return (flags == 2 || flags == 3) && optionalHeaderEnd() >= kPtsOffset + kTimeStampBytes;
}

bool PesHeader::hasDts() const
{
    return ptsDtsFlags() == 3 && optionalHeaderEnd() >= kDtsOffset + kTimeStampBytes;
}

bool PesHeader::hasCrc() const
{
    return optionalHeaderEnd() > 0 && (data_[7] & 0x02) != 0;
}

bool PesHeader::hasExtension() const
{
    return optionalHeaderEnd() > 0 && (data_[7] & 0x01) != 0;
}

// Checks neither bounds nor marker bits: call it only after hasPts() or hasDts(). Bytes 21 00 05
// BF 21 (hex) give 65536 + 24448 + 16 = 90000.
uint64_t PesHeader::timeStampAt(uint32_t offset) const
{
    // Three fields of 3, 15 and 15 bits, each followed by a marker bit.
    const uint8_t* p = data_ + offset;
    return (uint64_t((p[0] >> 1) & 0x07) << 30) | (uint64_t(p[1]) << 22) | (uint64_t(p[2] >> 1) << 15) |
           (uint64_t(p[3]) << 7) | uint64_t(p[4] >> 1);
}

uint64_t PesHeader::getPts() const
{
    return hasPts() ? timeStampAt(kPtsOffset) : 0;
}

// The status tells a PTS of 0 from a missing one, which getPts() cannot.
int PesHeader::getPtsParts(uint32_t& low32, uint8_t& bit32) const
{
    low32 = 0;
    bit32 = 0;
    if (!hasPts())
        return -1;
    const uint64_t pts = timeStampAt(kPtsOffset);
    low32 = uint32_t(pts);
    bit32 = uint8_t(pts >> 32);
    return 0;
}

int PesHeader::getDtsParts(uint32_t& low32, uint8_t& bit32) const
{
    low32 = 0;
    bit32 = 0;
    if (!hasDts())
        return -1;
    const uint64_t dts = timeStampAt(kDtsOffset);
    low32 = uint32_t(dts);
    bit32 = uint8_t(dts >> 32);
    return 0;
}

int PesHeader::getPcr(uint32_t& pcrBaseHigh, uint8_t& pcrBaseLowBit, uint16_t& pcrExtension) const
{
    pcrBaseHigh = pcrBaseHigh_;
    pcrBaseLowBit = pcrBaseLowBit_;
    pcrExtension = pcrExtension_;
    return 0;
}

uint64_t PesHeader::getPcrBase() const
{
    return (uint64_t(pcrBaseHigh_) << 1) | (pcrBaseLowBit_ & 1);
}

int32_t PesHeader::ptsMinusPcr() const
{
    if (!hasPts())
        return 0;
    // PTS 100 with PCR base 2^33 - 50 gives 150. PTS 100 with base 250 gives 2^33 - 150, in the
    // upper half, so the step below turns it into -150.
    const uint64_t difference = (getPts() - getPcrBase()) & (kTimeStampModulo - 1);
    int64_t signedDifference = int64_t(difference);
    if (difference >= kTimeStampModulo / 2)
        signedDifference -= int64_t(kTimeStampModulo);
    // The signed difference spans -2^32 to 2^32 - 1, wider than the return type, so a plain cast
    // could flip its sign.
    return int32_t(std::clamp<int64_t>(signedDifference, INT32_MIN, INT32_MAX));
}

uint16_t PesHeader::getDelayMs() const
{
    return delayMs_;
}

} // namespace orv
