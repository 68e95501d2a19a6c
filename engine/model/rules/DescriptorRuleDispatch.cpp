/*
 * Decides which rule a descriptor gets from its tag, extension tag and the specifier in force,
 * without making the rule. Fixed cases come first, then the tag table or the parser's own lookup,
 * and last the private tags no accessor kind covers. The helpers read the extension tag and the
 * scoping value from the raw bytes.
 */
#include "engine/model/rules/DescriptorRuleDispatch.h"

#include <algorithm>

#include "engine/model/rules/DescriptorRuleTable.h"
#include "engine/si/descriptors/DescriptorAccessor.h"
#include "engine/si/descriptors/DescriptorDispatch.h"
#include "engine/si/descriptors/DescriptorDispatchTable.h"
#include "engine/si/descriptors/DescriptorFields.h"

namespace orv {

namespace {

using Rule = DescriptorRuleChoice::Rule;

constexpr uint8_t kTagExtension = 0x7F;

bool hasTagRule(uint8_t tag)
{
    // Rows for 0x00 and 0x01 match too, but chooseDescriptorRule has answered those tags before it
    // asks.
    return std::any_of(kTagRuleTable.begin(), kTagRuleTable.end(), [tag](const TagRuleRow& row) { return row.tag == tag; });
}

bool definesOnlyLogicalChannel(uint32_t specifier)
{
    return std::find(kLogicalChannelOnlySpecifiers.begin(), kLogicalChannelOnlySpecifiers.end(), specifier) !=
           kLogicalChannelOnlySpecifiers.end();
}

DescriptorRuleChoice typed(DescriptorKind kind)
{
    // Without an accessor kind there is nothing for a typed rule to read, so the choice is no
    // rule.
    if (kind == DescriptorKind::None)
        return {};
    return {Rule::Typed, kind};
}

}  // namespace

int extensionTagOf(const uint8_t* bytes, uint16_t wholeLength)
{
    if (bytes == nullptr || wholeLength < 3)
        return -1;
    return bytes[2];
}

int extensionTagOf(const DescriptorAccessor& descriptor)
{
    uint16_t length = 0;
    const uint8_t* bytes = descriptor.getBytes(length);
    return extensionTagOf(bytes, length);
}

uint32_t scopingValueOf(const DescriptorAccessor& descriptor)
{
    uint16_t length = 0;
    const uint8_t* bytes = descriptor.getBytes(length);
    if (bytes == nullptr)
        return 0;
    // Reads 32 bits from bit 16, just after tag and length, which takes 6 bytes in all: 5F 04 00
    // 00 00 28 gives 0x28.
    return readField({bytes, length}, 6, 16, 32);
}

DescriptorRuleChoice chooseDescriptorRule(uint8_t tag, int extensionTag, uint32_t privateDataSpecifier)
{
    if (tag == 0x00 || tag == 0x01)
        return {Rule::Reserved, DescriptorKind::None};
    if (tag == 0x4B)
        return {Rule::Unchecked, DescriptorKind::NVODReference};
    if (tag == 0xFF)
        return {};
    if (tag == kTagExtension) {
        // Catches the -1 of a descriptor too short for an extension tag before it reaches the
        // lookup, where -1 stands for a descriptor that is not an extension.
        if (extensionTag < 0 || extensionTag > 0xFF)
            return {};
        if (extensionTag == 0x13)
            return {Rule::Unchecked, DescriptorKind::URILinkage};
        return typed(lookupDescriptorKind(tag, extensionTag, privateDataSpecifier));
    }
    if (!isUserPrivateTag(tag)) {
        if (hasTagRule(tag))
            return {Rule::ByTag, DescriptorKind::None};
        return typed(lookupDescriptorKind(tag, -1, privateDataSpecifier));
    }

    // User-private tags: the profile's own descriptors where the parser reads them; tags of the
    // profiles' own range (0x83 to 0x89) the parser does not read get nothing; other tags under a
    // specifier whose profile is known are undefined by that profile.
    DescriptorKind kind = lookupDescriptorKind(tag, -1, privateDataSpecifier);
    if (kind != DescriptorKind::None)
        return typed(kind);
    // Has to precede the specifier test: with no accessor kind, 0x84 under specifier 0x28 gets no
    // rule, while 0x90 goes on and becomes UndefinedPrivate.
    if (tag >= 0x83 && tag <= 0x89)
        return {};
    if (privateDataSpecifier == kSpecifierUkDtt || definesOnlyLogicalChannel(privateDataSpecifier))
        return {Rule::UndefinedPrivate, DescriptorKind::None};
    return {};
}

}  // namespace orv
