/*
 * Decodes the metadata descriptor in two stages. Aiming the accessor runs onAim, which walks the
 * variable layout once and stores values and spans in layout_; the getters then only return what
 * was stored. The private bytes left at the end can be viewed through MetaDataPrivateStructure,
 * which works out its offsets anew on each call. The spans are views, so the descriptor's bytes
 * must outlive their use.
 */
#include "engine/si/descriptors/mpeg/MetaDataDescriptor.h"
#include "engine/si/descriptors/mpeg/MetadataHead.h"

namespace orv {

uint8_t MetaDataPrivateStructure::getHighNibble() const
{
    return static_cast<uint8_t>(readField(bytes_, 1, 0, 4));
}

bool MetaDataPrivateStructure::getBit1() const
{
    return readField(bytes_, 1, 6, 1) != 0;
}

bool MetaDataPrivateStructure::getFlagF() const
{
    return readField(bytes_, 1, 7, 1) != 0;
}

uint8_t MetaDataPrivateStructure::getCount() const
{
    if (getFlagF())
        return 0;
    return static_cast<uint8_t>(readField(bytes_, 3, 16, 8));
}

uint16_t MetaDataPrivateStructure::getEntry(uint16_t index) const
{
    if (index >= getCount())
        return 0;
    // Entries start at byte 3 and take two bytes each, so index 2 is read from byte 7.
    return static_cast<uint16_t>(readField(bytes_, 0, (3 + 2 * size_t{index}) * 8, 16));
}

size_t MetaDataPrivateStructure::runOffset() const
{
    // With F set the run's length byte is byte 1; with F clear and a count of 2 it is byte 3 + 4 =
    // 7.
    return getFlagF() ? 1 : 3 + 2 * size_t{getCount()};
}

const uint8_t* MetaDataPrivateStructure::getRun(uint16_t& length) const
{
    size_t offset = runOffset();
    uint32_t runLength = readField(bytes_, 0, offset * 8, 8);
    if (offset >= bytes_.size()) {
        length = 0;
        return nullptr;
    }
    return readByteRun(bytes_, offset + 1, runLength, length);
}

const uint8_t* MetaDataPrivateStructure::getRest(uint16_t& length) const
{
    size_t offset = runOffset();
    if (offset >= bytes_.size()) {
        length = 0;
        return nullptr;
    }
    // Skips the length byte and the run: with F set and a run length of 4, the rest starts at 1 +
    // 1 + 4 = byte 6.
    return readBytesFrom(bytes_, offset + 1 + readField(bytes_, 0, offset * 8, 8), length);
}

const uint8_t* MetaDataDescriptor::run(std::span<const uint8_t> bytes, uint16_t& length)
{
    length = static_cast<uint16_t>(bytes.size());
    // An absent field and one of zero length both give null here, so callers can't tell them
    // apart.
    return bytes.empty() ? nullptr : bytes.data();
}

void MetaDataDescriptor::onAim()
{
    // Clears the previous descriptor's values first, since every early return below leaves later
    // fields as they are.
    layout_ = Layout{};
    // Seven bytes is the shortest form: tag, length, two of application format, then format,
    // service id and the flags byte.
    if (wholeLength() < 7)
        return;
    BitReader reader = readerAt(2);
    auto ok = [&reader] { return !reader.hasError(); };

    if (!readMetadataHead(reader, layout_))
        return;
    uint8_t flags = static_cast<uint8_t>(reader.readBits(3));
    bool dsmcc = reader.readFlag();
    // Uses up the last four bits of the flags byte, so the reads that follow start on a byte
    // boundary.
    reader.readBits(4);
    if (!ok())
        return;
    layout_.decoderConfigFlags = flags;
    layout_.dsmccFlag = dsmcc;
    if (dsmcc) {
        // The length byte and the bytes it counts share one check, which relies on the reader's
        // error staying set.
        std::span<const uint8_t> record = reader.readBytes(reader.readU8());
        if (!ok())
            return;
        layout_.serviceIdentification = record;
    }
    switch (flags) {
    case 1: {
        std::span<const uint8_t> config = reader.readBytes(reader.readU8());
        if (!ok())
            return;
        layout_.decoderConfig = config;
        break;
    }
    case 3: {
        std::span<const uint8_t> record = reader.readBytes(reader.readU8());
        if (!ok())
            return;
        layout_.decConfigIdentification = record;
        break;
    }
    case 4: {
        uint8_t id = reader.readU8();
        if (!ok())
            return;
        layout_.decoderConfigServiceId = id;
        break;
    }
    case 5:
    case 6:
        // The bytes aren't kept, but must be passed over or they would be taken as private data.
        reader.readBytes(reader.readU8());  // reserved_data
        if (!ok())
            return;
        break;
    default:
        break;
    }
    layout_.privateData = reader.remainingBytes();
}

const MetaDataPrivateStructure* MetaDataDescriptor::getPrivateStructure()
{
    if (layout_.privateData.empty())
        return nullptr;
    // Aims the one member object again, so a pointer from an earlier call sees the new bytes too.
    privateStructure_.aim(layout_.privateData);
    return &privateStructure_;
}

}  // namespace orv
