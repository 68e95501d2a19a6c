/*
 * Turns the body bytes of each segment type into plain fields, and its trailing list into entries
 * handed out one at a time. Each constructor runs one reader over the fixed fields, while the
 * types with a list keep a second reader, entries_, placed just past them. The next... methods
 * advance that reader, so a list can be walked once per object. Constructors never reject a short
 * body; callers check complete() before relying on the fields.
 */
#include "engine/handlers/subtitles/SubtitleSegments.h"

namespace orv {

namespace {

// The entries that follow the fixed fields: a reader over the bytes after them (none when the body
// is shorter).
BitReader entriesAfter(std::span<const uint8_t> body, size_t fixedLength)
{
    // The size test is required because subspan with an offset beyond the end is undefined; a
    // short body gets an empty reader, whose loop ends at once.
    return BitReader(body.size() > fixedLength ? body.subspan(fixedLength) : std::span<const uint8_t>{});
}

}  // namespace

PageComposition::PageComposition(std::span<const uint8_t> body)
    : available_(body.size()), entries_(entriesAfter(body, kMinimumLength))
{
    // Fields follow in bit order, so reads can't be reordered. A second byte of 0x24 gives version
    // 2 and state 1; its last two bits are left unread.
    BitReader r(body);
    timeOut = r.readU8();
    version = uint8_t(r.readBits(4));
    state = uint8_t(r.readBits(2));
}

bool PageComposition::nextRegion(PageRegionEntry& entry)
{
    // Checking the whole entry first leaves the caller's entry untouched at the end, and a
    // trailing fragment of 1 to 5 bytes is ignored.
    if (entries_.bytesLeft() < 6)
        return false;
    entry.regionId = entries_.readU8();
    entries_.skipBytes(1);  // reserved
    entry.horizontalAddress = entries_.readU16();
    entry.verticalAddress = entries_.readU16();
    return true;
}

RegionComposition::RegionComposition(std::span<const uint8_t> body)
    : available_(body.size()), entries_(entriesAfter(body, kMinimumLength))
{
    BitReader r(body);
    regionId = r.readU8();
    version = uint8_t(r.readBits(4));
    fillFlag = uint8_t(r.readBits(1));
    r.skipBits(3);
    width = r.readU16();
    height = r.readU16();
    // Both are 3-bit codes, not bit counts: a byte of 0x48 gives 2 for each, meaning 4-bit.
    levelOfCompatibility = uint8_t(r.readBits(3));
    depth = uint8_t(r.readBits(3));
    r.skipBits(2);
    clutId = r.readU8();
    pixelCode8 = r.readU8();
    pixelCode4 = uint8_t(r.readBits(4));
    pixelCode2 = uint8_t(r.readBits(2));
}

bool RegionComposition::nextObject(RegionObjectEntry& entry)
{
    if (entries_.bytesLeft() < 6)
        return false;
    entry.objectId = entries_.readU16();
    entry.type = uint8_t(entries_.readBits(2));
    entry.providerFlag = uint8_t(entries_.readBits(2));
    entry.horizontalPosition = uint16_t(entries_.readBits(12));
    entries_.skipBits(4);  // reserved
    entry.verticalPosition = uint16_t(entries_.readBits(12));
    if (entry.type == 1 || entry.type == 2) {
        // foreground_pixel_code and background_pixel_code
        if (entries_.bytesLeft() < 2) {
            // The entry has already been filled in by now, so its contents must not be used once
            // false is returned.
            entries_.skipBytes(entries_.bytesLeft());
            return false;
        }
        entries_.skipBytes(2);
    }
    return true;
}

ClutDefinition::ClutDefinition(std::span<const uint8_t> body)
    : available_(body.size()), entries_(entriesAfter(body, kMinimumLength))
{
    BitReader r(body);
    clutId = r.readU8();
    version = uint8_t(r.readBits(4));
}

bool ClutDefinition::nextEntry(ClutEntry& entry)
{
    if (entries_.bytesLeft() < 2)
        return false;
    // Held in locals until the colour bytes are known to be present, so a truncated entry leaves
    // the caller's one unchanged.
    const uint8_t id = entries_.readU8();
    const uint8_t flags = entries_.readU8();
    const bool fullRange = (flags & 0x01) != 0;
    if (entries_.bytesLeft() < (fullRange ? 4u : 2u)) {
        // Draining matters: a full-range entry with 3 bytes left would otherwise have its colour
        // bytes read as a new entry by the next call.
        entries_.skipBytes(entries_.bytesLeft());
        return false;
    }
    entry.entryId = id;
    entry.flag2Bit = (flags & 0x80) != 0;
    entry.flag4Bit = (flags & 0x40) != 0;
    entry.flag8Bit = (flags & 0x20) != 0;
    entry.fullRange = fullRange;
    if (fullRange) {
        entry.y = entries_.readU8();
        entry.cr = entries_.readU8();
        entry.cb = entries_.readU8();
        entry.t = entries_.readU8();
    } else {
        // The four fields fill exactly 16 bits (6+4+4+2). Shifting leaves the low bits zero, so
        // the largest values are 252, 240, 240 and 192.
        entry.y = uint8_t(entries_.readBits(6) << 2);
        entry.cr = uint8_t(entries_.readBits(4) << 4);
        entry.cb = uint8_t(entries_.readBits(4) << 4);
        entry.t = uint8_t(entries_.readBits(2) << 6);
    }
    // Applies to both entry forms, after widening, so code using the entry sees transparency as T
    // 255 and never meets a Y of 0.
    if (entry.y == 0) {
        entry.y = 16;
        entry.cr = 0;
        entry.cb = 0;
        entry.t = 255;
    }
    return true;
}

ObjectData::ObjectData(std::span<const uint8_t> body) : available_(body.size())
{
    BitReader r(body);
    objectId = r.readU16();
    version = uint8_t(r.readBits(4));
    codingMethod = uint8_t(r.readBits(2));
    nonModifyingColourFlag = uint8_t(r.readBits(1));
    r.skipBits(1);
    if (codingMethod == kCodingPixels) {
        // Taken before the two lengths are read, so that the span still begins with them. It
        // refers to the caller's bytes and is valid only as long as they are.
        pixelData = r.remainingBytes();
        topFieldLength = r.readU16();
        bottomFieldLength = r.readU16();
    } else if (codingMethod == kCodingCharacters) {
        numberOfCodes = r.readU8();
    }
}

DisplayDefinition::DisplayDefinition(std::span<const uint8_t> body) : available_(body.size())
{
    BitReader r(body);
    version = uint8_t(r.readBits(4));
    windowFlag = uint8_t(r.readBits(1));
    r.skipBits(3);
    width = r.readU16();
    height = r.readU16();
    // Read whether or not windowFlag is set, so these four mean something only when it is set and
    // complete() holds.
    horizontalMin = r.readU16();
    horizontalMax = r.readU16();
    verticalMin = r.readU16();
    verticalMax = r.readU16();
}

}  // namespace orv
