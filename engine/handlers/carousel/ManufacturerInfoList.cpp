/*
 * Splits a byte run into manufacturer records whose data are views into the input, so the input
 * must outlive them.
 */
#include "engine/handlers/carousel/ManufacturerInfoList.h"

namespace orv {

using namespace dsmcc;

std::vector<ManufacturerRecord> ManufacturerInfoList::parse(ByteSpan bytes)
{
    std::vector<ManufacturerRecord> records;
    if (bytes.size() < kMinimumBytes)
        return records;
    uint64_t position = 0;
    while (fitsAt(bytes, position, kMinimumBytes)) {
        // A wrong tag discards the records already read, whereas a bad length below keeps them.
        if (u8At(bytes, position) != kRecordTag)
            return {};
        const uint16_t length = u16At(bytes, position + 1);
        if (length < kMinimumRecordLength || !fitsAt(bytes, position + 3, length))
            break;
        ManufacturerRecord record;
        record.manufacturerId = beAt(bytes, position + 3, 3);
        record.versionId = u32At(bytes, position + 6);
        // Length 12 leaves 5 data bytes and puts the next record 15 bytes on.
        record.data = sliceAt(bytes, position + 10, length - kMinimumRecordLength);
        records.push_back(record);
        position += 3u + length;
    }
    return records;
}

}  // namespace orv
