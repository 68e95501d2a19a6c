#include "engine/handlers/subtitles/SubtitlePage.h"

#include <cinttypes>
#include <cstdio>

namespace orv {

unsigned codedDepthBits(uint8_t code)
{
    switch (code) {
    case 1:
        return 2;
    case 2:
        return 4;
    case 3:
        return 8;
    default:
        return 0;
    }
}

RegionBitmapWriter* SubtitleRegion::configure(uint16_t width, uint16_t height, unsigned compatibilityBits,
                                              unsigned depthBits)
{
    width_ = width;
    height_ = height;
    compatibilityBits_ = compatibilityBits;
    depthBits_ = depthBits;
    writer_.reset();
    writer_ = std::make_unique<RegionBitmapWriter>(width, height, depthBits, page_.report());
    return writer_.get();
}

void SubtitleRegion::addObject(const SubtitleObjectRef& object)
{
    if (objectCount_ < objects_.size())
        objects_[objectCount_++] = object;
}

const SubtitleObjectRef* SubtitleRegion::findObject(uint16_t objectId) const
{
    for (size_t i = 0; i < objectCount_; ++i) {
        if (objects_[i].objectId == objectId)
            return &objects_[i];
    }
    return nullptr;
}

std::string SubtitleRegion::bitmapPath(uint64_t pts) const
{
    char name[64];
    std::snprintf(name, sizeof name, "/%" PRIu64 "_region%d(ver%d).bmp", pts, int(id_), int(version_));
    return page_.folder() + name;
}

void SubtitleRegion::writeBitmap(uint64_t pts)
{
    if (!writer_)
        return;
    if (const SubtitleClut* clut = page_.findClut(clutId_)) {
        if (depthBits_ == 2)
            writer_->setPalette(0, clut->table2Bit().data(), clut->table2Bit().size());
        else if (depthBits_ == 4)
            writer_->setPalette(0, clut->table4Bit().data(), clut->table4Bit().size());
    }
    writer_->write(bitmapPath(pts));
}

SubtitlePage::SubtitlePage(SubtitleReport* report, std::string folder) : report_(report), folder_(std::move(folder)) {}

SubtitlePage::~SubtitlePage() = default;

SubtitlePageComposition& SubtitlePage::startPageComposition(uint16_t pageId)
{
    composition_ = std::make_unique<SubtitlePageComposition>(pageId);
    return *composition_;
}

SubtitleRegion& SubtitlePage::findOrCreateRegion(uint8_t regionId)
{
    auto& slot = regions_[regionId];
    if (!slot)
        slot = std::make_unique<SubtitleRegion>(*this, regionId);
    return *slot;
}

void SubtitlePage::forEachRegionWithObject(uint16_t objectId, const std::function<void(SubtitleRegion&)>& visit)
{
    for (auto& region : regions_) {
        if (region && region->hasObject(objectId))
            visit(*region);
    }
}

SubtitleClut& SubtitlePage::newClut(uint8_t clutId)
{
    cluts_[clutId] = std::make_unique<SubtitleClut>(clutId);
    return *cluts_[clutId];
}

}  // namespace orv
