/*
 * Keeps a view of one data unit's field and splits its address byte into magazine and packet
 * number.
 */
#include "engine/handlers/teletext/TeletextDataUnit.h"

#include "engine/handlers/teletext/EbuBitCodec.h"

namespace orv {

void TeletextDataUnit::parse(uint64_t pts, std::span<const uint8_t> field)
{
    pts_ = pts;
    field_ = field;
    uint32_t address = 0xFF;
    if (field.size() < 4 || ebu::decodeHamming84Bytes(field.subspan(2, 2), address) != 0)
        address = 0xFF;
    magazine_ = uint8_t(address & 7);
    if (magazine_ == 0)
        magazine_ = 8;
    // Address 0x08 gives magazine 8, packet 1.
    packetNumber_ = uint8_t(address >> 3);
}

}  // namespace orv
