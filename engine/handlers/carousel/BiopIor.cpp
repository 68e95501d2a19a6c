/*
 * Reads BIOP object references as views, copying no message bytes, so the message buffer must
 * outlive the objects made here. BiopIor::parse steps over the type_id and cuts out the tagged
 * profiles; each profile then finds its ObjectLocation behind the fixed bytes and its ConnBinder
 * right behind that. Components are looked up when asked for, and one with the wrong tag or a
 * length that does not fit comes back as none.
 */
#include "engine/handlers/carousel/BiopIor.h"

namespace orv {

using namespace dsmcc;

uint32_t decodeObjectKind(ByteSpan bytes)
{
    if (bytes.size() < 4)
        return kObjectKindNone;
    // All four bytes count, the closing zero included, so "dir" followed by another character is
    // no directory.
    switch (u32At(bytes, 0)) {
    case 0x64697200:  // "dir"
        return kObjectKindDirectory;
    case 0x66696C00:  // "fil"
        return kObjectKindFile;
    case 0x73747200:  // "str"
        return kObjectKindStream;
    case 0x73726700:  // "srg"
        return kObjectKindServiceGateway;
    case 0x73746500:  // "ste"
        return kObjectKindStreamEvent;
    default:
        return kObjectKindNone;
    }
}

std::optional<BiopObjectLocation> BiopObjectLocation::read(ByteSpan bytes)
{
    // Only a component that says it is an object location gives a module and a key: the bytes of
    // any other profile or component would name objects that are not there.
    if (bytes.size() < 14 || u32At(bytes, 0) != kTagObjectLocation || !fitsAt(bytes, 0, uint64_t(u8At(bytes, 4)) + 5))
        return std::nullopt;
    BiopObjectLocation location;
    // Cut to the component's own length, which getLength relies on. A component_data_length of 10
    // gives 15 bytes: the key length at 13 and a one-byte key at 14.
    location.bytes_ = sliceAt(bytes, 0, uint64_t(u8At(bytes, 4)) + 5);
    return location;
}

ByteSpan BiopObjectLocation::getObjectKey() const
{
    return sliceAt(bytes_, 14, u8At(bytes_, 13));
}

std::optional<BiopConnBinder> BiopConnBinder::read(ByteSpan bytes)
{
    if (bytes.size() < 14 || u32At(bytes, 0) != kTagConnBinder || !fitsAt(bytes, 0, uint64_t(u8At(bytes, 4)) + 5))
        return std::nullopt;
    BiopConnBinder binder;
    // Unlike the ObjectLocation, the view is not cut to the component length, because getTaps
    // reads its slots up to the end of the profile.
    binder.bytes_ = bytes;
    return binder;
}

std::vector<std::optional<DsmccTap>> BiopConnBinder::getTaps() const
{
    std::vector<std::optional<DsmccTap>> taps;
    for (uint32_t i = 0; i < getTapsCount(); ++i) {
        // The slots start after tag, length and count: slot 0 at byte 6, slot 1 at 23. A slot
        // without a tap still gets an entry, so indexes match the coded order.
        const ByteSpan slot = sliceAt(bytes_, 6 + uint64_t(i) * kTapSlotBytes, kTapSlotBytes);
        taps.push_back(slot.empty() ? std::nullopt : readTap(slot));
    }
    return taps;
}

std::optional<BiopObjectLocation> BiopProfile::getObjectLocation() const
{
    return BiopObjectLocation::read(tailFrom(bytes_, kFixedBytes));
}

std::optional<BiopConnBinder> BiopProfile::getConnBinder() const
{
    if (bytes_.size() < 14 || u32At(bytes_, kFixedBytes) != kTagObjectLocation)
        return std::nullopt;
    // With a location data length of 10 the binder starts at 10 + 5 + 10 = 25.
    const uint64_t locationEnd = kFixedBytes + 5ull + u8At(bytes_, kFixedBytes + 4);
    if (locationEnd > bytes_.size())
        return std::nullopt;
    return BiopConnBinder::read(tailFrom(bytes_, locationEnd));
}

void BiopIor::parse(ByteSpan bytes)
{
    *this = BiopIor();
    bytes_ = bytes;
    if (bytes.size() <= 4)
        return;
    // Held in 64 bits so that adding to a length near the 32-bit limit does not wrap past the
    // checks.
    const uint64_t typeIdLength = u32At(bytes, 0);
    if (!fitsAt(bytes, 4 + typeIdLength, 4))
        return;
    profilesCount_ = u32At(bytes, 4 + typeIdLength);
    uint64_t position = 8 + typeIdLength;
    // Each profile takes at least 8 bytes, so the walk ends within the bytes whatever the count.
    for (uint32_t i = 0; i < profilesCount_; ++i) {
        // Leaving here or below keeps the profiles already taken but leaves totalLength_ at 0, so
        // the total, not the list, tells whether the walk was complete.
        if (!fitsAt(bytes, position, BiopProfile::kFixedBytes))
            return;
        const uint64_t length = 8ull + u32At(bytes, position + 4);
        if (!fitsAt(bytes, position, length))
            return;
        profiles_.emplace_back(sliceAt(bytes, position, length));
        position += length;
    }
    // Reached only when every counted profile fitted. A 4-byte type_id and no profiles give 12.
    totalLength_ = position;
}

ByteSpan BiopIor::getTypeId() const
{
    if (bytes_.size() < 4)
        return {};
    return sliceAt(bytes_, 4, u32At(bytes_, 0));
}

}  // namespace orv
