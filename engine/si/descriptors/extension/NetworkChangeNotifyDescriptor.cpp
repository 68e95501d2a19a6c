/*
 * Walks two nested loops: the descriptor steps over cells, and its one member reader is aimed at
 * the changes of the current cell. The context goes along with the bytes because the reader needs
 * it to decode start times. Moving to another cell does not re-aim the reader; getChanges() must
 * be called again.
 */
#include "engine/si/descriptors/extension/NetworkChangeNotifyDescriptor.h"

namespace orv {

bool NetworkChangeReader::next()
{
    if (!hasEntry())
        return false;
    // hasEntry() vouches for 12 bytes only, so a last 16-byte change that is cut short moves to
    // the end.
    position_ = stepWithin(position_, getInvariantTsPresent() ? 16 : 12, byteCount());
    return true;
}

const UtcTime* NetworkChangeReader::getStartTimeOfChange() const
{
    if (!hasEntry())
        return nullptr;
    return decodeTimeAt(context_, viewBytes(), position_ + 2);
}

uint32_t NetworkChangeReader::getChangeDuration() const
{
    if (!hasEntry())
        return 0;
    uint16_t length = 0;
    const uint8_t* run = readByteRun(viewBytes(), position_ + 7, 3, length);
    // The digits 01 30 00 give 5400 seconds.
    return run == nullptr ? 0 : durationSeconds({run, length});
}

bool NetworkChangeReader::getInvariantTs(uint16_t& originalNetworkId, uint16_t& transportStreamId) const
{
    if (!hasEntry() || !getInvariantTsPresent() || position_ + 16 > byteCount())
        return false;
    // The transport stream id comes first in the bytes, though it is the second parameter.
    transportStreamId = static_cast<uint16_t>(at(position_ + 12, 0, 16));
    originalNetworkId = static_cast<uint16_t>(at(position_ + 14, 0, 16));
    return true;
}

bool NetworkChangeNotifyDescriptor::next()
{
    if (!hasEntry())
        return false;
    // The 3 covers cell_id and the length byte: a loop of 24 bytes moves the position by 27.
    position_ = stepWithin(position_, 3 + loopLength(), wholeLength());
    return true;
}

uint16_t NetworkChangeNotifyDescriptor::getCellId() const
{
    if (!hasEntry())
        return kNoCell;
    return static_cast<uint16_t>(field(0, position_ * 8, 16, kNoCell));
}

NetworkChangeReader* NetworkChangeNotifyDescriptor::getChanges()
{
    if (!hasEntry())
        return nullptr;
    BitReader reader = readerAt(position_ + 3);
    std::span<const uint8_t> run = reader.readBytes(loopLength());
    if (reader.hasError())
        return nullptr;
    changes_.aim(run, context());
    return &changes_;
}

}  // namespace orv
