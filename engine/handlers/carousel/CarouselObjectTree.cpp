#include "engine/handlers/carousel/CarouselObjectTree.h"

#include "engine/handlers/carousel/CarouselOutputSink.h"

namespace orv {

int CarouselObjectTree::setServiceGateway(const BiopObjectLocation& location)
{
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

void CarouselObjectTree::countNotExported()
{
    if (sink_ != nullptr)
        sink_->countNotExported();
}

CarouselObject* CarouselObjectTree::add(uint32_t, uint16_t moduleId, dsmcc::ByteSpan key, uint32_t kind)
{
    if (key.empty())
        return nullptr;
    CarouselObject* object = find(moduleId, key);
    if (object == nullptr) {
        auto bucket = buckets_.find(moduleId);
        const size_t held = bucket == buckets_.end() ? 0 : bucket->second.size();
        if (held >= kMaxObjectsPerModule || objects_ >= limits_.maxObjects || !take(kObjectBytes)) {
            countNotExported();
            return nullptr;
        }
        if (bucket == buckets_.end())
            bucket = buckets_.emplace(moduleId, std::vector<std::unique_ptr<CarouselObject>>()).first;
        auto made = std::make_unique<CarouselObject>();
        made->setModuleId(moduleId);
        made->setKey(key);
        object = made.get();
        bucket->second.push_back(std::move(made));
        ++objects_;
    }
    if (kind == kObjectKindServiceGateway)
        lastGateway_ = object;
    return object;
}

CarouselObject* CarouselObjectTree::find(uint16_t moduleId, dsmcc::ByteSpan key) const
{
    auto bucket = buckets_.find(moduleId);
    if (bucket == buckets_.end())
        return nullptr;
    for (const auto& object : bucket->second) {
        if (object->matchesKey(key))
            return object.get();
    }
    return nullptr;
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
