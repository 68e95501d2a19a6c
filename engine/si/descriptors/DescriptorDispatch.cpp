#include "engine/si/descriptors/DescriptorDispatch.h"

#include <array>

#include "engine/si/descriptors/DescriptorDispatchTable.h"

namespace orv {

namespace {

// The tags whose type depends on nothing but the tag, indexed by tag: the rows of the table
// folded once, so that the common case is one array read.
constexpr std::array<DescriptorKind, 256> kByTag = [] {
    std::array<DescriptorKind, 256> index{};
    for (size_t i = kDescriptorDispatchTable.size(); i-- > 0;) {
        const DescriptorDispatchRow& row = kDescriptorDispatchTable[i];
        if (row.extensionTag != kNoExtension || row.specifier != kAnySpecifier)
            continue;
        if (row.tagFirst >= 0x7F)
            continue;
        for (unsigned t = row.tagFirst; t <= row.tagLast; ++t)
            index[t] = row.kind;  // walking backwards, so the first row wins
    }
    return index;
}();

}  // namespace

DescriptorKind lookupDescriptorKind(uint8_t tag, int extensionTag, uint32_t privateDataSpecifier)
{
    if (tag < 0x7F)
        return kByTag[tag];
    if (tag == 0xFF)
        return DescriptorKind::None;
    for (const DescriptorDispatchRow& row : kDescriptorDispatchTable) {
        if (tag < row.tagFirst || tag > row.tagLast)
            continue;
        if (tag == 0x7F) {
            if (extensionTag >= 0 && row.extensionTag == extensionTag)
                return row.kind;
            continue;
        }
        if (row.specifier == kAnySpecifier || row.specifier == static_cast<int64_t>(privateDataSpecifier))
            return row.kind;
    }
    return DescriptorKind::None;
}

}  // namespace orv
