/*
 * Walks the BIOP messages of one module and turns those of a known kind into objects of the
 * carousel tree. The module parser counts the messages first, then walks them again and picks a
 * processor by objectKind. Each processor parses the header again from the bytes it is given, gets
 * its object through messageObject and then reads the body, passing taps of certain uses to the
 * requester. Parsed headers, names and object references live in members that the next message or
 * binding overwrites.
 */
#include "engine/handlers/carousel/BiopMessages.h"

#include <cstdio>
#include <memory>

#include "engine/handlers/carousel/CarouselObjectTree.h"
#include "engine/handlers/carousel/TapRequester.h"

namespace orv {

using namespace dsmcc;

namespace {

// The object of a message, its moduleId, kind and key set from the message header; null without
// key or object.
CarouselObject* messageObject(CarouselObjectTree* tree, const BiopMessage& message, const BiopMessageHeader& header,
                              uint32_t kindAsked)
{
    const ByteSpan key = header.getObjectKey();
    if (key.empty() || tree == nullptr)
        return nullptr;
    CarouselObject* object = tree->add(message.downloadId, message.moduleId, key, kindAsked);
    if (object == nullptr)
        return nullptr;
    object->setModuleId(message.moduleId);
    // The header's kind is stored, not kindAsked: a stream event is asked for as a stream but
    // keeps its own kind.
    object->setKind(header.getObjectKindValue());
    object->setKey(key);
    return object;
}

}  // namespace

void BiopDirectoryMessage::process(const BiopMessage& message)
{
    if (header_.parse(message.bytes) != 0)
        return;
    CarouselObject* directory = messageObject(tree_, message, header_, header_.getObjectKindValue());
    if (directory == nullptr)
        return;
    const ByteSpan body = header_.getMessageBody();
    if (!fitsAt(body, 0, 2))
        return;
    const uint16_t bindings = u16At(body, 0);
    uint64_t position = 2;
    // The count is only a claim, so the end of the body stops the loop too. With a 9-byte name at
    // 2, bindingType is at 11 and the object reference at 12; if that takes 40 bytes, the
    // objectInfo length is at 52, and a length of 5 puts the next binding at 59.
    for (uint16_t i = 0; i < bindings && position < body.size(); ++i) {
        // A part that does not parse takes no bytes; bindingType always takes one, so every
        // binding moves the position on.
        if (name_.parse(tailFrom(body, position)) == 0)
            position += name_.getLength();
        position += 1;
        ior_.parse(tailFrom(body, position));
        position += ior_.getTotalLength();
        if (fitsAt(body, position, 2))
            position += 2ull + u16At(body, position);
        processBinding(message, *directory, name_, ior_);
    }
}

// Takes the child's location from the first profile that has one with an objectKey. Taps are
// requested along the way, so those of profiles after that one are not looked at. Without such a
// location no child is added, though taps may have been requested.
void BiopDirectoryMessage::processBinding(const BiopMessage& message, CarouselObject& directory, const BiopName& name,
                                          const BiopIor& ior)
{
    std::optional<BiopObjectLocation> location;
    for (const BiopProfile& profile : ior.getProfiles()) {
        if (const std::optional<BiopConnBinder> binder = profile.getConnBinder()) {
            for (const std::optional<DsmccTap>& tap : binder->getTaps()) {
                if (tap && requester_ != nullptr &&
                    (tap->use == kTapBiopDeliveryParaUse || tap->use == kTapBiopObjectUse))
                    requester_->requestTap(*tap);
            }
        }
        // A location without an objectKey locates nothing: the next profile may.
        location = profile.getObjectLocation();
        if (location && !location->getObjectKey().empty())
            break;
        location.reset();
    }
    if (!location || tree_ == nullptr)
        return;
    // The child's module comes from its location and may differ from the module that holds this
    // directory.
    CarouselObject* child = tree_->add(message.downloadId, location->getModuleId(), location->getObjectKey(),
                                       ior.getObjectKind());
    if (child == nullptr)
        return;
    for (const BiopNameComponent& component : name.getComponents()) {
        child->setName(component.id);
        child->setKind(component.getKindValue());
    }
    tree_->addChild(directory, child);
}

int BiopFileMessage::process(const BiopMessage& message)
{
    if (header_.parse(message.bytes) != 0)
        return -1;
    CarouselObject* file = messageObject(tree_, message, header_, kObjectKindFile);
    if (file == nullptr)
        return -1;
    const ByteSpan body = header_.getMessageBody();
    // The length needs its own test, since a missing one would read as 0, a valid empty file. In a
    // 10-byte body a length of 6 fits; with 7 the content is not set, yet 0 is returned.
    if (fitsAt(body, 0, 4) && fitsAt(body, 4, u32At(body, 0)))
        tree_->setContent(*file, sliceAt(body, 4, u32At(body, 0)));
    return 0;
}

void BiopStreamMessage::process(const BiopMessage& message)
{
    std::printf("***** stream (module=%d) *****\n", int(message.moduleId));
    if (header_.parse(message.bytes) != 0)
        return;
    CarouselObject* stream = messageObject(tree_, message, header_, kObjectKindStream);
    if (stream == nullptr)
        return;

    // Event names, from the objectInfo: aDescription_length, aDescription, duration (8), audio,
    // video, data, then eventNames_count and the names.
    std::unique_ptr<StreamEventList> events;
    const ByteSpan info = header_.getObjectInfo();
    // The 12 is the length byte, 8 bytes of duration and 3 flags: a description of 5 bytes puts
    // eventNames_count at 17.
    uint64_t position = uint64_t(u8At(info, 0)) + 12;
    if (fitsAt(info, position, 2)) {
        const uint16_t count = u16At(info, position);
        position += 2;
        if (count != 0)
            events = std::make_unique<StreamEventList>();
        for (uint16_t i = 0; i < count && fitsAt(info, position, 2); ++i) {
            const uint8_t length = u8At(info, position);
            const ByteSpan name = sliceAt(info, position + 1, length);
            // sliceAt gives an empty span both for a name of length 0 and for one that does not
            // fit; the length tells them apart.
            if ((!name.empty() || length == 0) && events->names.size() < StreamEventList::kMaxNames) {
                StreamEventName event;
                // A name that is too long still gets an entry, without its text, because the ids
                // below are matched to names by index.
                if (name.size() <= StreamEventName::kMaxNameBytes)
                    event.name.assign(reinterpret_cast<const char*>(name.data()), name.size());
                events->names.push_back(std::move(event));
            }
            position += 1ull + length;
        }
    }

    // Taps, from the body: taps_count and the taps one after another.
    std::unique_ptr<std::vector<StoredTap>> taps;
    const ByteSpan body = header_.getMessageBody();
    uint64_t afterTaps = 0;
    if (!body.empty()) {
        const uint8_t count = u8At(body, 0);
        afterTaps = 1;
        if (count != 0)
            taps = std::make_unique<std::vector<StoredTap>>();
        for (uint8_t i = 0; i < count; ++i) {
            const std::optional<DsmccTap> tap = readTap(tailFrom(body, afterTaps));
            if (!tap)
                continue;
            // Taps beyond the limit are not stored, but they are still requested and stepped over,
            // so that the event ids after them are found.
            if (taps->size() < CarouselObject::kMaxTaps)
                taps->push_back(StoredTap::copyOf(*tap));
            if (requester_ != nullptr && (tap->use == kTapStrStatusAndEventUse || tap->use == kTapStrEventUse))
                requester_->requestTap(*tap);
            afterTaps += tap->length();
        }
    }

    // Event ids, after the taps: eventIds_count and one 16-bit id per event name.
    if (fitsAt(body, afterTaps, 1) && events) {
        const uint8_t count = u8At(body, afterTaps);
        for (uint8_t i = 0; i < count && i < events->names.size(); ++i) {
            if (!fitsAt(body, afterTaps + 1 + 2ull * i, 2))
                break;
            events->names[i].eventId = u16At(body, afterTaps + 1 + 2ull * i);
        }
    }
    tree_->setStreamLists(*stream, std::move(events), std::move(taps));
}

size_t BiopModuleParser::countMessages(ByteSpan module)
{
    BiopMessageHeader header;
    size_t count = 0;
    uint64_t position = 0;
    // A message takes at least 12 bytes, so the walk ends. Message sizes of 20 and 30 move the
    // position to 32 and then 74; leftover bytes that form no header make the count 0.
    while (position < module.size()) {
        if (header.parse(tailFrom(module, position)) != 0)
            return 0;
        position += header.getTotalSize();
        ++count;
    }
    return count;
}

void BiopModuleParser::parse(uint32_t downloadId, uint16_t moduleId, uint8_t moduleVersion, ByteSpan module)
{
    // Walked twice, the first time only to see that every header parses: a module may hold
    // millions of messages, and nothing is kept of the walk.
    const size_t count = countMessages(module);
    BiopMessageHeader header;
    uint64_t position = 0;
    for (size_t i = 0; i < count; ++i) {
        const ByteSpan bytes = tailFrom(module, position);
        // The result needs no test: countMessages has parsed this header at the same position.
        header.parse(bytes);
        position += header.getTotalSize();
        const BiopMessage message{downloadId, moduleId, moduleVersion, bytes};
        switch (header.getObjectKindValue()) {
        case kObjectKindDirectory:
        case kObjectKindServiceGateway:
            directories_.process(message);
            break;
        case kObjectKindFile:
            files_.process(message);
            break;
        case kObjectKindStream:
        case kObjectKindStreamEvent:
            streams_.process(message);
            break;
        // Other kinds, including the 0 of an objectKind that is not 4 bytes long, are skipped; the
        // position has already moved on.
        default:
            break;
        }
    }
}

}  // namespace orv
