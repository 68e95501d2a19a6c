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

CarouselObject* CarouselObjectTree::add(uint32_t, uint16_t moduleId, dsmcc::ByteSpan key, uint32_t kind)
{
    if (key.empty())
        return nullptr;
    CarouselObject* object = find(moduleId, key);
    if (object == nullptr) {
        std::vector<std::unique_ptr<CarouselObject>>& bucket = buckets_[moduleId];
        if (bucket.size() >= kMaxObjectsPerModule || objects_ >= limits_.maxObjects) {
            if (sink_ != nullptr)
                sink_->countNotExported();
            return nullptr;
        }
        auto made = std::make_unique<CarouselObject>();
        made->setModuleId(moduleId);
        made->setKey(key);
        object = made.get();
        bucket.push_back(std::move(made));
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
    const uint64_t others = contentBytes_ - object.getContentLength();
    if (data.size() > limits_.contentBudget - others) {
        if (sink_ != nullptr)
            sink_->countNotExported();
        return;
    }
    object.setContent(data);
    contentBytes_ = others + data.size();
}

}  // namespace orv
