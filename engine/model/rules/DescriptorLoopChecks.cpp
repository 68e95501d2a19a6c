/*
 * Walks a descriptor loop once per check, four in all, and reports what it finds to the log with
 * the loop's location. The checks share no state: forEachDescriptor rewinds the iterator first, so
 * no check depends on where an earlier walk stopped. The scoping and message checks carry state
 * from one descriptor to the next within their walk, while the other two judge each descriptor by
 * itself. RuleId joins the table name and the kind of finding into the identifier that is
 * reported.
 */
#include "engine/model/rules/DescriptorLoopChecks.h"

#include <cstdio>
#include <span>
#include <unordered_set>

#include "engine/model/rules/DescriptorRuleDispatch.h"
#include "engine/model/rules/RuleLocation.h"
#include "engine/model/violations/ViolationLog.h"
#include "engine/si/descriptors/DescriptorAccessor.h"
#include "engine/si/descriptors/DescriptorDispatch.h"
#include "engine/si/descriptors/DescriptorFields.h"
#include "engine/si/descriptors/DescriptorLoop.h"
#include "engine/si/registry/DvbRegistry.h"

namespace orv {

namespace {

constexpr uint8_t kTagRegistration = 0x05;
constexpr uint8_t kTagPrivateDataIndicator = 0x0F;
constexpr uint8_t kTagPrivateDataSpecifier = 0x5F;
constexpr uint8_t kTagRelatedContent = 0x74;
constexpr uint8_t kTagExtension = 0x7F;
constexpr uint8_t kTagForbidden = 0xFF;
constexpr uint8_t kExtensionMessage = 0x08;

std::span<const uint8_t> bytesOf(const DescriptorAccessor& descriptor)
{
    uint16_t length = 0;
    const uint8_t* bytes = descriptor.getBytes(length);
    // Null bytes become an empty span, so callers can test the size or read fields without a null
    // check of their own.
    return bytes == nullptr ? std::span<const uint8_t>{} : std::span<const uint8_t>(bytes, length);
}

// The descriptor_tag_extension as a byte: 0xFF for an extension descriptor too short to carry one.
uint8_t extensionByteOf(const DescriptorAccessor& descriptor)
{
    int extension = extensionTagOf(descriptor);
    return extension < 0 ? 0xFF : static_cast<uint8_t>(extension);
}

// "{table}<kind>" with the location's table name, in a 64-byte buffer.
struct RuleId {
    RuleId(RuleLocation& location, const char* kind)
    {
        // snprintf cuts an identifier longer than 63 characters and still terminates it, so a long
        // table name cannot overrun the buffer.
        std::snprintf(text, sizeof text, "%s%s", location.getTableName(), kind);
    }
    char text[64];
};

// Calls visit for every descriptor of the loop that has an accessor, from the first.
template <class Visit>
void forEachDescriptor(DescriptorIterator& iterator, Visit&& visit)
{
    // An earlier walk leaves the iterator at its end; without the rewind the next check would
    // visit nothing.
    iterator.rewind();
    while (iterator.hasNext()) {
        DescriptorAccessor* descriptor = iterator.next();
        if (descriptor != nullptr)
            visit(*descriptor);
    }
}

}  // namespace

void checkForbiddenDescriptors(DescriptorIterator* iterator, RuleLocation* location, ViolationLog* log,
                               const DvbRegistry* registry)
{
    if (iterator == nullptr || location == nullptr || log == nullptr || registry == nullptr)
        return;
    forEachDescriptor(*iterator, [&](DescriptorAccessor& descriptor) {
        const uint8_t tag = descriptor.getTag();
        // The return ends the visit of this descriptor only; the walk goes on with the next one.
        if (tag == kTagPrivateDataIndicator || tag == kTagPrivateDataSpecifier)
            return;
        if (tag == kTagForbidden) {
            RuleId id(*location, ".ForbiddenDescriptor");
            log->reportViolation(location, id.text, 0, "%s has forbidden descriptor (0x%02X)", location->getLoopText(),
                                 kTagForbidden);
        } else if (tag == kTagExtension) {
            // A descriptor too short to carry an extension tag is looked up, and reported if
            // refused, as extension 0xFF.
            const uint8_t extension = extensionByteOf(descriptor);
            if (!registry->isBelow18(extension)) {
                RuleId id(*location, ".DescriptorError");
                log->reportViolation(location, id.text, 0, "%s not defined by DVB",
                                     location->getDescriptorText(kTagExtension, extension));
            }
        }
    });
}

// Keeps the latest specifier and format_identifier while walking, so each private descriptor is
// judged by what precedes it, not by what follows. Of the loop 0x5F, 0x83, 0x05 the last
// descriptor is reported, since nothing comes after it to be scoped.
void checkDescriptorScoping(DescriptorIterator* iterator, RuleLocation* location, ViolationLog* log,
                            const DvbRegistry* registry)
{
    if (iterator == nullptr || location == nullptr || log == nullptr || registry == nullptr)
        return;
    uint32_t specifier = 0;
    uint32_t formatIdentifier = 0;
    uint32_t lastScopingValue = 0;
    bool lastWasScoping = false;
    uint8_t lastScopingTag = 0;
    forEachDescriptor(*iterator, [&](DescriptorAccessor& descriptor) {
        const uint8_t tag = descriptor.getTag();
        if (tag == kTagPrivateDataIndicator || tag == kTagPrivateDataSpecifier) {
            // The newest scoping descriptor replaces the value before it. One too short for its
            // value gives 0, which puts the specifier back to its starting state.
            specifier = scopingValueOf(descriptor);
            lastScopingValue = specifier;
            lastWasScoping = true;
            lastScopingTag = tag;
            return;
        }
        if (tag == kTagRegistration) {
            // Kept apart from the specifier: a later 0x0F or 0x5F does not clear it, only another
            // registration descriptor changes it.
            formatIdentifier = scopingValueOf(descriptor);
            lastScopingValue = formatIdentifier;
            lastWasScoping = true;
            lastScopingTag = kTagRegistration;
            return;
        }
        // Whatever descriptor follows, private or not, is enough to spare the scoping descriptor
        // before it from the report at the end.
        lastWasScoping = false;
        // A format_identifier other than 0 takes the place of a specifier, so private descriptors
        // after it are not checked.
        if (!isUserPrivateTag(tag) || formatIdentifier != 0)
            return;
        if (registry->isZero(specifier)) {
            RuleId id(*location, ".DescriptorError");
            log->reportViolation(location, id.text, 0, "%s private descriptor not scoped by specifier",
                                 location->getDescriptorText(-1, tag));
        } else if (!registry->isKnownPrivateDataSpecifier(specifier)) {
            RuleId id(*location, ".DescriptorError");
            // %04X sets a minimum width only: 0x00000028 prints as 0x0028, and a larger value
            // prints all its digits.
            log->reportViolation(location, id.text, 0, "%s private descriptor scoped by illegal specifier (0x%04X)",
                                 location->getDescriptorText(-1, tag), specifier);
        }
    });
    // Judged after the walk, because only then is it known that no descriptor followed. Several
    // scoping descriptors at the end give one finding, for the last.
    if (lastWasScoping) {
        RuleId id(*location, ".DescriptorError");
        log->reportViolation(location, id.text, 0, "%s scoping descriptor (0x%04X) location has no effect to STB",
                             location->getDescriptorText(-1, lastScopingTag), lastScopingValue);
    }
}

void checkEmptyDescriptor(DescriptorIterator* iterator, RuleLocation* location, const DvbRegistry* registry,
                          ViolationLog* log)
{
    if (iterator == nullptr || location == nullptr || log == nullptr || registry == nullptr)
        return;
    forEachDescriptor(*iterator, [&](DescriptorAccessor& descriptor) {
        const uint8_t tag = descriptor.getTag();
        // Length 0 alone is not enough: the accessor must also give at least the two bytes of tag
        // and length.
        if (descriptor.getLength() != 0 || tag == kTagRelatedContent || bytesOf(descriptor).size() < 2)
            return;
        RuleId id(*location, ".EmptyDescriptor");
        log->reportViolation(location, id.text, 3, "%s empty descriptor present", location->getDescriptorText(-1, tag));
    });
}

void checkMessageIdDuplicates(DescriptorIterator* iterator, RuleLocation* location, const DvbRegistry* registry,
                              ViolationLog* log)
{
    if (iterator == nullptr || location == nullptr || log == nullptr || registry == nullptr)
        return;
    std::unordered_set<uint64_t> seen;
    forEachDescriptor(*iterator, [&](DescriptorAccessor& descriptor) {
        // extensionTagOf gives -1 for a descriptor without an extension tag, which never equals
        // 0x08.
        if (descriptor.getTag() != kTagExtension || extensionTagOf(descriptor) != kExtensionMessage)
            return;
        // message_id (body byte 1) and ISO_639_language_code (body bytes 2 to 4); 0 and no code
        // with fewer than 5 body bytes.
        std::span<const uint8_t> bytes = bytesOf(descriptor);
        const uint32_t messageId = readField(bytes, 7, 24, 8);
        const uint32_t language = readField(bytes, 7, 32, 24);
        // The language fills the low 24 bits and the message_id the bits above, so two pairs never
        // share a key. Id 5 with "eng" (0x656E67) gives 0x05656E67; the same id in another
        // language gives another key and is allowed.
        const uint64_t key = (uint64_t{messageId} << 24) | language;
        // The insert succeeds for the first occurrence only, so that one passes and each later
        // repeat is reported.
        if (seen.insert(key).second)
            return;
        RuleId id(*location, ".DescriptorError");
        log->reportViolation(location, id.text, 0, "%s Message Descriptor message_id (%d) duplicate not allowed",
                             location->getDescriptorText(-1, kTagExtension), static_cast<int>(messageId));
    });
}

}  // namespace orv
