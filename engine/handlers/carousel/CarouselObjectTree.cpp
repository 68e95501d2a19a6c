/*
 * Keeps the objects in one bucket per moduleId, owned there and indexed by packed key, so that add
 * either finds the earlier object or charges the memory account and makes a new one. The pointers
 * it hands out come back through setContent, addChild and setStreamLists, which take memory before
 * they store anything new. getRoot chooses between the two gateway records that setServiceGateway
 * and add leave behind. Nothing here locks, so calls must not overlap.
 */
#include "engine/handlers/carousel/CarouselObjectTree.h"

#include <optional>

#include "engine/handlers/carousel/CarouselOutputSink.h"

namespace orv {

int CarouselObjectTree::setServiceGateway(const BiopObjectLocation& location)
{
    // An empty key or one over 254 bytes leaves the gateway of the previous DSI in force. A key of
    // 8 to 254 bytes is stored, but find matches no such key, so getRoot then falls back to the
    // last gateway object seen.
    const dsmcc::ByteSpan key = location.getObjectKey();
    if (key.empty() || key.size() > kMaxGatewayKeyBytes)
        return 0;
    gatewayCarouselId_ = location.getCarouselId();
    gatewayModuleId_ = location.getModuleId();
    gatewayKey_.assign(key.begin(), key.end());
    gatewayKnown_ = true;
    return 0;
}

namespace {

// What a stream object's event names and taps hold.
uint64_t listBytes(const StreamEventList* events, const std::vector<StoredTap>* taps)
{
    // Counts capacities rather than sizes, since that is what the containers have allocated.
    // setStreamLists depends on the same lists giving the same sum when they are charged and when
    // they are given back.
    uint64_t bytes = 0;
    if (events != nullptr) {
        bytes += sizeof(StreamEventList) + events->names.capacity() * sizeof(StreamEventName);
        for (const StreamEventName& event : events->names)
            bytes += event.name.capacity();
    }
    if (taps != nullptr) {
        bytes += sizeof(std::vector<StoredTap>) + taps->capacity() * sizeof(StoredTap);
        for (const StoredTap& tap : *taps)
            bytes += tap.selector.capacity();
    }
    return bytes;
}

}  // namespace

namespace {

// A key of 1 to 7 bytes with its length, as one number; none for a key no object can match.
std::optional<uint64_t> packedKey(dsmcc::ByteSpan key)
{
    if (key.empty() || key.size() > CarouselObject::kMaxKeyBytes)
        return std::nullopt;
    // The length goes in first so that leading zeros count: key 00 02 packs to 0x020002, key 02 to
    // 0x0102. With at most 7 key bytes the whole fits in 64 bits and nothing is shifted out.
    uint64_t packed = key.size();
    for (const uint8_t byte : key)
        packed = (packed << 8) | byte;
    return packed;
}

}  // namespace

void CarouselObjectTree::countNotExported()
{
    if (sink_ != nullptr)
        sink_->countNotExported();
}

void CarouselObjectTree::countRefused(uint16_t moduleId, dsmcc::ByteSpan key)
{
    // A key of 8 bytes or more matches no object: each message that names it is an object of its
    // own, and each refusal counts.
    if (const std::optional<uint64_t> packed = packedKey(key)) {
        // Creates the bucket when the module has no accepted object yet. The key is looked up
        // before take, so a repeated refusal costs neither memory nor a second count.
        Bucket& bucket = buckets_[moduleId];
        if (bucket.refusedKeys.count(*packed) != 0)
            return;
        if (take(kRefusedKeyBytes))
            bucket.refusedKeys.insert(*packed);
    }
    countNotExported();
}

CarouselObject* CarouselObjectTree::add(uint32_t, uint16_t moduleId, dsmcc::ByteSpan key, uint32_t kind)
{
    if (key.empty())
        return nullptr;
    // An object made earlier is returned without a look at the limits, so a repeated module can
    // still update it when the tree is full.
    CarouselObject* object = find(moduleId, key);
    if (object == nullptr) {
        auto bucket = buckets_.find(moduleId);
        const size_t held = bucket == buckets_.end() ? 0 : bucket->second.objects.size();
        // take stands last so that a refusal by either count charges nothing. A module holding
        // 1022 objects may still get one more; at 1023 the next is refused.
        if (held >= kMaxObjectsPerModule || objects_ >= limits_.maxObjects || !take(kObjectBytes)) {
            countRefused(moduleId, key);
            return nullptr;
        }
        if (bucket == buckets_.end())
            bucket = buckets_.emplace(moduleId, Bucket()).first;
        auto made = std::make_unique<CarouselObject>();
        made->setModuleId(moduleId);
        made->setKey(key);
        object = made.get();
        // Growth of the vector moves only the owning pointers, so the raw ones in byKey, in
        // lastGateway_ and with callers stay valid.
        bucket->second.objects.push_back(std::move(made));
        if (const std::optional<uint64_t> packed = packedKey(key))
            bucket->second.byKey.emplace(*packed, object);
        ++objects_;
    }
    if (kind == kObjectKindServiceGateway)
        lastGateway_ = object;
    return object;
}

CarouselObject* CarouselObjectTree::find(uint16_t moduleId, dsmcc::ByteSpan key) const
{
    // Only a key of 1 to 7 bytes is kept, so only such a key matches; the first object made with
    // it is the one found.
    auto bucket = buckets_.find(moduleId);
    const std::optional<uint64_t> packed = packedKey(key);
    if (bucket == buckets_.end() || !packed)
        return nullptr;
    auto found = bucket->second.byKey.find(*packed);
    return found == bucket->second.byKey.end() ? nullptr : found->second;
}

CarouselObject* CarouselObjectTree::getRoot() const
{
    if (gatewayKnown_) {
        if (CarouselObject* root = find(gatewayModuleId_, dsmcc::ByteSpan(gatewayKey_.data(), gatewayKey_.size())))
            return root;
    }
    return lastGateway_;
}

void CarouselObjectTree::setContent(CarouselObject& object, dsmcc::ByteSpan data)
{
    const uint64_t old = object.getContentLength();
    // What the other objects hold; it never exceeds the budget, so the subtraction below cannot
    // wrap. With a budget of 100, 90 in use and 30 of that in this object, others is 60: 40 new
    // bytes fit and take 10 more from the account, 41 are refused.
    const uint64_t others = contentBytes_ - old;
    // Content that does not fit keeps the old one.
    if (data.size() > limits_.contentBudget - others || (data.size() > old && !take(data.size() - old))) {
        countNotExported();
        return;
    }
    if (data.size() < old)
        give(old - data.size());
    object.setContent(data);
    contentBytes_ = others + data.size();
}

void CarouselObjectTree::addChild(CarouselObject& directory, CarouselObject* child)
{
    // Tested before take, so a binding repeated by a later module version is not charged again.
    if (child == nullptr || directory.hasChild(child))
        return;
    if (!take(kChildLinkBytes)) {
        countNotExported();
        return;
    }
    directory.addChild(child);
}

void CarouselObjectTree::setStreamLists(CarouselObject& stream, std::unique_ptr<StreamEventList> events,
                                        std::unique_ptr<std::vector<StoredTap>> taps)
{
    // The old lists are given back and dropped before the new ones are charged. A refusal
    // therefore leaves the stream with no lists, unlike setContent, which keeps the old content.
    give(listBytes(stream.getEventNames(), stream.getTaps()));
    stream.setEventNames(nullptr);
    stream.setTaps(nullptr);
    if (!take(listBytes(events.get(), taps.get()))) {
        countNotExported();
        return;
    }
    stream.setEventNames(std::move(events));
    stream.setTaps(std::move(taps));
}

}  // namespace orv
