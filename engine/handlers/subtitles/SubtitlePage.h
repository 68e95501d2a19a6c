#pragma once

// The display model that one subtitle handler's segments build (EN 300 743): the page with its
// current page composition, its regions and its CLUTs. Regions and CLUTs are kept in 256 slots
// each, indexed by their 8-bit id, the same in every operation. All of it lives on the handler's
// worker thread.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/handlers/subtitles/RegionBitmap.h"
#include "engine/handlers/subtitles/SubtitleClut.h"

namespace orv {

class SubtitleReport;
class SubtitlePage;

class SubtitlePageComposition {
public:
    static constexpr uint8_t kNoVersion = 0xFF;
    static constexpr uint8_t kNormalCase = 0;
    static constexpr uint8_t kAcquisitionPoint = 1;
    static constexpr uint8_t kModeChange = 2;

    explicit SubtitlePageComposition(uint16_t pageId) : pageId_(pageId) {}

    uint16_t getPageId() const { return pageId_; }
    uint8_t getVersion() const { return version_; }
    void setVersion(uint8_t version) { version_ = version; }
    uint8_t getState() const { return state_; }
    void setState(uint8_t state) { state_ = state; }
    uint32_t getTimeout() const { return timeout_; }
    void setTimeout(uint32_t seconds) { timeout_ = seconds; }
    uint64_t getPts() const { return pts_; }
    void setPts(uint64_t pts) { pts_ = pts; }

private:
    uint16_t pageId_;
    uint8_t version_ = kNoVersion;  // the first page composition always differs
    uint8_t state_ = 0;
    uint32_t timeout_ = 0;
    uint64_t pts_ = 0;
};

struct SubtitleObjectRef {
    uint16_t objectId = 0;
    uint8_t type = 0;
    uint8_t providerFlag = 0;
    uint16_t horizontalPosition = 0;
    uint16_t verticalPosition = 0;
};

class SubtitleRegion {
public:
    static constexpr uint8_t kNoVersion = 0xFF;
    static constexpr size_t kMaxObjects = 8;

    SubtitleRegion(SubtitlePage& page, uint8_t id) : page_(page), id_(id) {}

    uint8_t getId() const { return id_; }
    uint8_t getVersion() const { return version_; }
    void setVersion(uint8_t version) { version_ = version; }
    // Stores the size and depths and replaces the writer (and with it the pixels) by a new one,
    // whose bitmap starts with every pixel 0; returns it.
    RegionBitmapWriter* configure(uint16_t width, uint16_t height, unsigned compatibilityBits, unsigned depthBits);
    RegionBitmapWriter* getWriter() { return writer_.get(); }
    void setHorizontalAddress(uint16_t value) { horizontalAddress_ = value; }
    void setVerticalAddress(uint16_t value) { verticalAddress_ = value; }
    uint16_t getHorizontalAddress() const { return horizontalAddress_; }
    uint16_t getVerticalAddress() const { return verticalAddress_; }
    uint16_t getWidth() const { return width_; }
    uint16_t getHeight() const { return height_; }
    unsigned getDepthBits() const { return depthBits_; }
    uint8_t getClutId() const { return clutId_; }
    void setClutId(uint8_t id) { clutId_ = id; }

    void clearObjects() { objectCount_ = 0; }
    // Appends while fewer than 8 are held; later ones are dropped.
    void addObject(const SubtitleObjectRef& object);
    size_t objectCount() const { return objectCount_; }
    bool hasObject(uint16_t objectId) const { return findObject(objectId) != nullptr; }
    // The first entry of the object, or null.
    const SubtitleObjectRef* findObject(uint16_t objectId) const;

    // Loads the palette from the page's CLUT of the region and writes the bitmap as
    // "<folder>/<pts>_region<id>(ver<version>).bmp".
    void writeBitmap(uint64_t pts);
    // The file name writeBitmap uses.
    std::string bitmapPath(uint64_t pts) const;

private:
    SubtitlePage& page_;
    uint8_t id_;
    uint8_t version_ = kNoVersion;
    uint16_t horizontalAddress_ = 0;
    uint16_t verticalAddress_ = 0;
    uint16_t width_ = 0;
    uint16_t height_ = 0;
    unsigned compatibilityBits_ = 0;
    unsigned depthBits_ = 0;
    uint8_t clutId_ = 0;
    std::array<SubtitleObjectRef, kMaxObjects> objects_{};
    size_t objectCount_ = 0;
    std::unique_ptr<RegionBitmapWriter> writer_;
};

class SubtitlePage {
public:
    // report may be null; the bitmaps go into folder.
    SubtitlePage(SubtitleReport* report, std::string folder);
    ~SubtitlePage();
    SubtitlePage(const SubtitlePage&) = delete;
    SubtitlePage& operator=(const SubtitlePage&) = delete;

    SubtitlePageComposition* getCurrentPageComposition() { return composition_.get(); }
    // Replaces the current page composition by a new one.
    SubtitlePageComposition& startPageComposition(uint16_t pageId);
    SubtitleRegion& findOrCreateRegion(uint8_t regionId);
    SubtitleRegion* findRegion(uint8_t regionId) { return regions_[regionId].get(); }
    // Every region whose object list holds the object, by ascending region_id.
    void forEachRegionWithObject(uint16_t objectId, const std::function<void(SubtitleRegion&)>& visit);
    SubtitleClut* findClut(uint8_t clutId) { return cluts_[clutId].get(); }
    // A CLUT with the default contents, kept in place of any earlier one of that id.
    SubtitleClut& newClut(uint8_t clutId);

    SubtitleReport* report() { return report_; }
    const std::string& folder() const { return folder_; }

private:
    SubtitleReport* report_;
    std::string folder_;
    std::unique_ptr<SubtitlePageComposition> composition_;
    std::array<std::unique_ptr<SubtitleRegion>, 256> regions_;
    std::array<std::unique_ptr<SubtitleClut>, 256> cluts_;
};

// The pixel depth in bits of a coded region depth or level of compatibility (1, 2, 3); 0 for any
// other code.
unsigned codedDepthBits(uint8_t code);

}  // namespace orv
