/*
 * Walks the metadata pointer descriptor once when the accessor is aimed and stores the result in
 * layout_, which the getters return. The order of reads matters because each optional field shifts
 * those after it.
 */
#include "engine/si/descriptors/mpeg/MetaDataPointerDescriptor.h"
#include "engine/si/descriptors/mpeg/MetadataHead.h"

namespace orv {

const uint8_t* MetaDataPointerDescriptor::run(std::span<const uint8_t> bytes, uint16_t& length)
{
    length = static_cast<uint16_t>(bytes.size());
    return bytes.empty() ? nullptr : bytes.data();
}

void MetaDataPointerDescriptor::onAim()
{
    // Starts from defaults, so an early return can't leave fields of the descriptor aimed at
    // before.
    layout_ = Layout{};
    if (wholeLength() < 7)
        return;
    BitReader reader = readerAt(2);
    // Each field is kept only when it was read whole; the walk stops at the first that is not.
    auto ok = [&reader] { return !reader.hasError(); };

    if (!readMetadataHead(reader, layout_))
        return;
    bool locatorFlag = reader.readFlag();
    uint8_t carriage = static_cast<uint8_t>(reader.readBits(2));
    // One flag bit, two carriage bits and these five fill the flags byte, keeping later reads
    // byte-aligned.
    reader.readBits(5);
    if (!ok())
        return;
    layout_.locatorRecordFlag = locatorFlag;
    layout_.carriageFlags = carriage;
    if (locatorFlag) {
        uint8_t recordLength = reader.readU8();
        std::span<const uint8_t> record = reader.readBytes(recordLength);
        if (!ok())
            return;
        layout_.locatorRecord = record;
    }
    // With no identifiers or locator and carriage 1, the program number is at bytes 7-8, the
    // location at 9-10, the stream id at 11-12 and private data from 13.
    if (carriage <= 2) {
        uint16_t programNumber = reader.readU16();
        if (!ok())
            return;
        layout_.programNumber = programNumber;
    }
    if (carriage == 1) {
        uint16_t location = reader.readU16();
        if (!ok())
            return;
        layout_.transportStreamLocation = location;
        uint16_t transportStreamId = reader.readU16();
        if (!ok())
            return;
        layout_.transportStreamId = transportStreamId;
    }
    layout_.privateData = reader.remainingBytes();
}

}  // namespace orv
