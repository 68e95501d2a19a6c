/*
 * Walks VBI entries by their declared lengths and lends out one reader, aimed at the current
 * entry's bytes, which then steps byte by byte through the lines.
 */
#include "engine/si/descriptors/dvb/VBIDataDescriptor.h"

namespace orv {

bool VbiLineReader::nextLine()
{
    if (!hasLine())
        return false;
    ++position_;
    return true;
}

bool VBIDataDescriptor::hasEntry() const
{
    return position_ + 2 <= wholeLength() && position_ + 2 + declaredLength() <= wholeLength();
}

bool VBIDataDescriptor::next()
{
    // Only the header must fit here, while hasEntry() wants the declared bytes too: a cut-off last
    // entry is still stepped over, to the end.
    if (position_ + 2 > wholeLength())
        return false;
    position_ = stepWithin(position_, 2 + declaredLength(), wholeLength());
    return true;
}

uint8_t VBIDataDescriptor::getDataServiceId() const
{
    if (!hasEntry())
        return 0;
    return static_cast<uint8_t>(field(0, position_ * 8, 8));
}

VbiLineReader* VBIDataDescriptor::getLines()
{
    switch (getDataServiceId()) {
    // An entry that does not fit gives id 0 and so falls to the default.
    case 1: case 2: case 4: case 5: case 6: case 7:
        break;
    default:
        return nullptr;
    }
    BitReader reader = readerAt(position_ + 2);
    std::span<const uint8_t> run = reader.readBytes(declaredLength());
    if (reader.hasError())
        return nullptr;
    lines_.aim(run);
    return &lines_;
}

}  // namespace orv
