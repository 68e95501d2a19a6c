#pragma once

// The display model that one subtitle handler's segments build (EN 300 743): the page with its
// current page composition, its regions and its CLUTs. Regions and CLUTs are kept in 256 slots
// each, indexed by their 8-bit id, the same in every operation. All of it lives on the handler's
// worker thread.
//
// A region's bitmap is written once per display set in which objects were drawn into it: when the
// display set ends (its end of display set segment, the page composition that starts the next, or
// a segment with another PTS, which belongs to another display set), or at the end of the input.
// It shows the region as the display set left it, named after the PTS of the display set and the
// region's version. Many objects drawn into many regions by one display set so write each region
// once, not once per object. The pixel memory of the regions and the bitmaps written are bounded
// by the handler's SubtitleBudget (shared by the handlers of a scan); what it refuses is counted
// by the report.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/handlers/subtitles/RegionBitmap.h"
#include "engine/handlers/subtitles/SubtitleClut.h"

namespace orv {

class OutputFolder;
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
    // whose bitmap starts with every pixel 0 and is not drawn yet; returns it.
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

    // Objects were drawn into the region in the display set the page holds.
    bool drawn() const { return drawn_; }
    void setDrawn(bool drawn) { drawn_ = drawn; }

    // Loads the palette from the page's CLUT of the region and writes the bitmap as
    // "<folder>/<pts>_region<id>(ver<version>).bmp", when the page's budget admits the file.
    void writeBitmap(uint64_t pts);
    // The file name (in the page's folder) writeBitmap uses.
    std::string bitmapName(uint64_t pts) const;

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
    bool drawn_ = false;
    std::unique_ptr<RegionBitmapWriter> writer_;
};

class SubtitleBudget;

class SubtitlePage final : public RegionMemory {
public:
    // report may be null; the bitmaps go into folder. budget: the scan's, shared with the other
    // handlers (null: one of the page's own).
    SubtitlePage(SubtitleReport* report, std::string folder, SubtitleBudget* budget = nullptr);
    ~SubtitlePage() override;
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
    // The page's folder, held open for the bitmaps written into it.
    const OutputFolder& bitmapFolder();

    // --- Display sets ---
    // Before each segment applied to the page: a PTS other than that of the display set whose
    // drawings wait to be written starts another display set, which writes them first.
    void beginSegment(uint64_t pts);
    // The region was drawn into by a segment of PTS pts.
    void markDrawn(SubtitleRegion& region, uint64_t pts);
    // The display set has ended (end of display set, or a page composition): writes the bitmap of
    // every region drawn into since the last write, by ascending region_id.
    void endDisplaySet();
    // As endDisplaySet, at the end of the input.
    void flush() { endDisplaySet(); }
    // Asked between two bitmaps: true drops what is left to write (an aborted scan).
    void setCancelled(std::function<bool()> cancelled) { cancelled_ = std::move(cancelled); }

    // --- Budget ---
    // A bitmap file of bytes bytes about to be written: true when the budget admits it; a refusal
    // is counted by the report.
    bool admitBitmap(uint64_t bytes);
    // Pixel memory of the page's regions (RegionMemory): at most the budget's page limit held by
    // the page, within the scan's share; a refusal is counted by the report.
    bool take(size_t bytes) override;
    void give(size_t bytes) override;
    size_t regionBytes() const { return regionBytes_; }

private:
    // Forgets what waits to be written.
    void dropPending();

    SubtitleReport* report_;
    std::string folder_;
    std::unique_ptr<OutputFolder> bitmapFolder_;
    // Before the regions, which give their memory back to it as they go.
    std::unique_ptr<SubtitleBudget> ownBudget_;
    SubtitleBudget* budget_;
    size_t regionBytes_ = 0;
    bool pending_ = false;   // a region was drawn since the last write
    uint64_t pendingPts_ = 0;
    std::function<bool()> cancelled_;
    std::unique_ptr<SubtitlePageComposition> composition_;
    std::array<std::unique_ptr<SubtitleRegion>, 256> regions_;
    std::array<std::unique_ptr<SubtitleClut>, 256> cluts_;
};

// The pixel depth in bits of a coded region depth or level of compatibility (1, 2, 3); 0 for any
// other code.
unsigned codedDepthBits(uint8_t code);

}  // namespace orv
