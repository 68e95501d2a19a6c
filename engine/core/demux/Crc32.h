#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace orv {

// CRC-32 of MPEG-2 systems (ISO/IEC 13818-1 Annex A): polynomial 0x04C11DB7, initial value
// 0xFFFFFFFF, no reflection, no final inversion. Run over a whole PSI section, CRC_32 field
// included, it gives 0 when the section is intact.
uint32_t crc32Mpeg2(const uint8_t* data, size_t size, uint32_t crc = 0xFFFFFFFFu);

inline uint32_t crc32Mpeg2(std::span<const uint8_t> data, uint32_t crc = 0xFFFFFFFFu)
{
    return crc32Mpeg2(data.data(), data.size(), crc);
}

// 1 when a whole section (at least 2 bytes) has no CRC_32 (section_syntax_indicator 0) or its
// CRC_32 checks, else 0.
inline uint8_t sectionCrcOk(const uint8_t* section, size_t length)
{
    const bool hasCrc = (section[1] & 0x80) != 0;
    return (!hasCrc || crc32Mpeg2(section, length) == 0) ? 1 : 0;
}

} // namespace orv
