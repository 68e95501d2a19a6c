/*
 * Keeps the regions and CLUTs of a page and decides when region bitmaps are written and whether
 * the budget allows them. Drawing marks a region and sets the page pending under one PTS;
 * endDisplaySet then walks the slots, and each marked region loads its palette and writes its
 * file. Pixel memory is asked for through take and returned through give, which keep the page's
 * own sum in step with the budget.
 */
#include "engine/handlers/subtitles/SubtitlePage.h"

#include <cinttypes>
#include <cstdio>

#include "engine/core/common/OutputFile.h"
#include "engine/handlers/subtitles/SubtitleBudget.h"
#include "engine/handlers/subtitles/SubtitleReport.h"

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
    drawn_ = false;
    // The old writer goes before the new one is built, so that the pixels of both are never held
    // at once.
    writer_.reset();
    writer_ = std::make_unique<RegionBitmapWriter>(width, height, depthBits, page_.report(), &page_);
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

std::string SubtitleRegion::bitmapName(uint64_t pts) const
{
    // The longest name has 20 digits of PTS and two ids of 3 digits, 42 characters in all. PTS
    // 90000, region 1, version 3 gives 90000_region1(ver3).bmp.
    char name[64];
    std::snprintf(name, sizeof name, "%" PRIu64 "_region%d(ver%d).bmp", pts, int(id_), int(version_));
    return name;
}

void SubtitleRegion::writeBitmap(uint64_t pts)
{
    if (!writer_)
        return;
    // The CLUT is looked up by id only now, so the bitmap shows entries changed after the drawing,
    // or a CLUT that has replaced the earlier one. With no CLUT of that id the writer's palette is
    // left as it is.
    if (const SubtitleClut* clut = page_.findClut(clutId_)) {
        if (depthBits_ == 2)
            writer_->setPalette(0, clut->table2Bit().data(), clut->table2Bit().size());
        else if (depthBits_ == 4)
            writer_->setPalette(0, clut->table4Bit().data(), clut->table4Bit().size());
    }
    const uint64_t size = writer_->fileSize();
    // An empty file is turned away before the budget is asked, so it uses none of it.
    if (size == 0 || !page_.admitBitmap(size))
        return;
    writer_->write(page_.bitmapFolder(), bitmapName(pts));
}

SubtitlePage::SubtitlePage(SubtitleReport* report, std::string folder, SubtitleBudget* budget)
    : report_(report),
      folder_(std::move(folder)),
      ownBudget_(budget == nullptr ? std::make_unique<SubtitleBudget>() : nullptr),
      budget_(budget != nullptr ? budget : ownBudget_.get())
{
}

SubtitlePage::~SubtitlePage() = default;

const OutputFolder& SubtitlePage::bitmapFolder()
{
    // Opened at the first bitmap, once the folder is there.
    if (!bitmapFolder_)
        bitmapFolder_ = std::make_unique<OutputFolder>(folder_);
    return *bitmapFolder_;
}

void SubtitlePage::beginSegment(uint64_t pts)
{
    if (pending_ && pts != pendingPts_)
        endDisplaySet();
}

void SubtitlePage::markDrawn(SubtitleRegion& region, uint64_t pts)
{
    // Drawings of another PTS are written first; otherwise they would be stored under the new pts.
    beginSegment(pts);
    region.setDrawn(true);
    pending_ = true;
    pendingPts_ = pts;
}

void SubtitlePage::endDisplaySet()
{
    if (!pending_)
        return;
    pending_ = false;
    for (auto& region : regions_) {
        if (!region || !region->drawn())
            continue;
        // Asked before each bitmap, so an abort takes effect between two files; those already
        // written stay.
        if (cancelled_ && cancelled_()) {
            dropPending();
            return;
        }
        // Cleared whether or not the write succeeds: a bitmap the budget refuses is not tried
        // again at the next display set.
        region->setDrawn(false);
        region->writeBitmap(pendingPts_);
    }
}

void SubtitlePage::dropPending()
{
    pending_ = false;
    for (auto& region : regions_)
        if (region)
            region->setDrawn(false);
}

bool SubtitlePage::admitBitmap(uint64_t bytes)
{
    const SubtitleBudget::Refusal refusal = budget_->takeBitmap(bytes);
    if (refusal == SubtitleBudget::Refusal::None)
        return true;
    if (report_ != nullptr)
        report_->bitmapRefused(budget_->limits(), refusal == SubtitleBudget::Refusal::First);
    return false;
}

bool SubtitlePage::take(size_t bytes)
{
    SubtitleBudget::Refusal refusal = SubtitleBudget::Refusal::None;
    // Compares with what is left rather than adding, so a huge request cannot overflow. With a
    // limit of 100 and 80 held, 30 is more than 20 and is refused. The page limit comes first, so
    // such a request takes nothing from the shared budget.
    if (bytes > budget_->limits().pageRegionBytes - regionBytes_)
        refusal = budget_->refusePageMemory();
    else
        refusal = budget_->takeRegionMemory(bytes);
    if (refusal == SubtitleBudget::Refusal::None) {
        regionBytes_ += bytes;
        return true;
    }
    if (report_ != nullptr)
        report_->regionRefused(budget_->limits(), refusal == SubtitleBudget::Refusal::First);
    return false;
}

// bytes must be an amount that take granted before; more than is held would wrap the unsigned sum.
void SubtitlePage::give(size_t bytes)
{
    regionBytes_ -= bytes;
    budget_->giveRegionMemory(bytes);
}

SubtitlePageComposition& SubtitlePage::startPageComposition(uint16_t pageId)
{
    // Destroys the earlier composition, so its version or state must be read before this call and
    // pointers to it dropped.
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
    // Pointers to the earlier CLUT of this id end here. Regions hold only the id and so find the
    // new one.
    cluts_[clutId] = std::make_unique<SubtitleClut>(clutId);
    return *cluts_[clutId];
}

}  // namespace orv
