/*
 * Walks the group records one after another, since each record's size is known only from the
 * lengths inside it. The first record that does not fit ends the walk, keeping the groups before
 * it; the announced group count is kept even when fewer were read.
 */
#include "engine/handlers/carousel/GroupInfoIndication.h"

namespace orv {

using namespace dsmcc;

std::optional<GroupInfoIndication> GroupInfoIndication::parse(ByteSpan bytes)
{
    if (bytes.size() < 2)
        return std::nullopt;
    GroupInfoIndication out;
    out.numberOfGroups_ = u16At(bytes, 0);
    uint64_t position = 2;
    bool loopFits = true;
    for (uint16_t i = 0; i < out.numberOfGroups_; ++i) {
        // groupId(4) groupSize(4) GroupCompatibility(2 + n) GroupInfoLength(2) group info.
        if (!fitsAt(bytes, position, 10)) {
            loopFits = false;
            break;
        }
        GroupRecord group;
        group.groupId = u32At(bytes, position);
        group.groupSize = u32At(bytes, position + 4);
        group.compatibility = CompatibilityDescriptor::parse(tailFrom(bytes, position + 8));
        // With position 2 and a 6-byte compatibility part, the info length lies at 16; an info
        // length of 5 puts the next group at 23.
        const uint64_t infoLengthAt = position + 8 + (group.compatibility ? group.compatibility->getTotalLength() : 0);
        if (!fitsAt(bytes, infoLengthAt, 2)) {
            loopFits = false;
            break;
        }
        const uint16_t infoLength = u16At(bytes, infoLengthAt);
        group.groupInfo = DsmccDescriptorLoop(clampedAt(bytes, infoLengthAt + 2, infoLength & 0x0FFF));
        out.groups_.push_back(group);
        position = infoLengthAt + 2 + infoLength;
    }
    // After a broken loop, position still points at the unread group, whose bytes would pass for a
    // private data length.
    if (loopFits && fitsAt(bytes, position, 2))
        out.privateData_ = sliceAt(bytes, position + 2, u16At(bytes, position));
    return out;
}

}  // namespace orv
