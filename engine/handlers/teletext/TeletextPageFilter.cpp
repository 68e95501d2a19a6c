#include "engine/handlers/teletext/TeletextPageFilter.h"

#include "engine/handlers/teletext/TeletextDataUnit.h"
#include "engine/handlers/teletext/TeletextPacketDecoders.h"

namespace orv {

namespace {
constexpr uint8_t kHeaderPacket = 0;
constexpr uint8_t kLastPagePacket = 28;  // X/26, X/27 and X/28 enhance the page they follow
}  // namespace

TeletextPageFilter::TeletextPageFilter(uint8_t magazine, uint8_t page)
    : magazine_(magazine == 0 || magazine > 8 ? 8 : magazine), page_(page)
{
}

bool TeletextPageFilter::follow(const TeletextDataUnit& unit)
{
    if (!unit.isValidDataField())
        return false;
    const uint8_t magazine = unit.getMagazine();
    const uint8_t packet = unit.getPacketNumber();
    if (magazine < 1 || magazine > 8)
        return false;
    if (packet == kHeaderPacket) {
        uint32_t page = 0;
        uint32_t control = 0;
        const bool readable = TeletextPacketDecoders::readPageHeader(unit.getDataBlock(), page, control);
        // Whatever its mode, a header that cannot be read ends the page of its own magazine; the
        // packets of other magazines are not ours either way.
        if (readable && TeletextPacketDecoders::isMagazineSerial(control))
            open_.fill(false);
        open_[magazine] = readable && magazine == magazine_ && page == page_;
        return open_[magazine];
    }
    return packet <= kLastPagePacket && magazine == magazine_ && open_[magazine];
}

}  // namespace orv
