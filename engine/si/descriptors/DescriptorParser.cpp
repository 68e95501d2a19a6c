/*
 * Maps a descriptor's tag, extension tag and private specifier to a kind and aims that kind's
 * accessor at the bytes. parse asks the dispatch lookup for the kind, and accessorOf finds or
 * makes the accessor, which is then reused for later descriptors of that kind. The accessors share
 * one context, whose text decoder and time helper are made at first request. A second parser type
 * overrides parse to yield nothing and keeps only that context.
 */
#include "engine/si/descriptors/DescriptorParser.h"

#include <algorithm>

#include "engine/si/descriptors/DescriptorDispatch.h"
#include "engine/si/descriptors/DescriptorDispatchTable.h"
#include "engine/si/text/DvbTextDecoder.h"
#include "engine/si/time/UtcTimeHelper.h"

namespace orv {

namespace {

constexpr uint8_t kExtensionTag = 0x7F;

class DescriptorContextParser : public DescriptorParser {
public:
    DescriptorAccessor* parse(std::span<const uint8_t>, uint32_t, uint32_t) override { return nullptr; }
};

}  // namespace

DescriptorContext::DescriptorContext() = default;
DescriptorContext::~DescriptorContext() = default;

DvbTextDecoder* DescriptorContext::textDecoder() const
{
    if (!textDecoder_)
        textDecoder_ = newDvbTextDecoder();
    return textDecoder_.get();
}

UtcTimeHelper* DescriptorContext::timeHelper() const
{
    if (!timeHelper_)
        timeHelper_ = newUtcTimeHelper();
    return timeHelper_.get();
}

DescriptorParser::DescriptorParser() = default;

DescriptorParser::~DescriptorParser() = default;

DescriptorAccessor* DescriptorParser::accessorOf(DescriptorKind kind)
{
    if (kind == DescriptorKind::None || static_cast<size_t>(kind) >= kDescriptorKindCount)
        return nullptr;
    for (const auto& [made, accessor] : accessors_)
        if (made == kind)
            return accessor.get();
    // The factories are asked until one makes the accessor, and each gets the parser's own
    // context, so an accessor must not outlive the parser.
    std::unique_ptr<DescriptorAccessor> accessor = newMpegDescriptorAccessor(kind, &context_);
    if (!accessor)
        accessor = newDvbDescriptorAccessor(kind, &context_);
    if (!accessor)
        accessor = newExtensionDescriptorAccessor(kind, &context_);
    if (!accessor)
        accessor = newPrivateDescriptorAccessor(kind, &context_);
    // A kind without an accessor class is remembered too, so it is not looked for again.
    accessors_.emplace_back(kind, std::move(accessor));
    // Null for a remembered kind without a class. The vector may grow, but the accessors sit
    // behind unique_ptr, so pointers given out earlier stay valid.
    return accessors_.back().second.get();
}

DescriptorAccessor* DescriptorParser::parse(std::span<const uint8_t> descriptor, uint32_t /*formatIdentifier*/,
                                            uint32_t privateDataSpecifier)
{
    if (descriptor.empty() || descriptor.data() == nullptr)
        return nullptr;
    uint8_t tag = descriptor[0];
    int extensionTag = -1;
    if (tag == kExtensionTag) {
        // The extension tag is the byte after descriptor_length, so at least three bytes are
        // needed.
        if (descriptor.size() < 3)
            return nullptr;
        extensionTag = descriptor[2];
        // The extension descriptor is as long as it says, and never longer than what is there.
        descriptor = descriptor.first(std::min<size_t>(descriptor.size(), size_t{descriptor[1]} + 2));
    } else if (isUserPrivateTag(tag) && descriptor.size() < 2 &&
               (privateDataSpecifier == kSpecifierUkDtt || privateDataSpecifier == kSpecifierFsat ||
                privateDataSpecifier == kSpecifierFrei)) {
        // A lone tag byte has no descriptor_length, so under these specifiers it is given no
        // accessor.
        return nullptr;
    }
    DescriptorKind kind = lookupDescriptorKind(tag, extensionTag, privateDataSpecifier);
    DescriptorAccessor* accessor = accessorOf(kind);
    if (accessor != nullptr)
        accessor->aim(descriptor, privateDataSpecifier);
    return accessor;
}

std::unique_ptr<DescriptorParser> newDescriptorParser()
{
    return std::make_unique<DescriptorParser>();
}

std::unique_ptr<DescriptorParser> newDescriptorContext()
{
    return std::make_unique<DescriptorContextParser>();
}

}  // namespace orv
