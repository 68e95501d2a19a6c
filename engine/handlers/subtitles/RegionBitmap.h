#pragma once

// The pixel buffer of one configured subtitle region and its writer as a Windows BMP file.
//
// The buffer holds the region's pixels at its depth (2 or 4 bits, the first pixel of a byte in its
// most significant bits; 8-bit regions keep a zero buffer, nothing is drawn into them). A row is
// ceil(width x depth / 8) bytes, so the last pixels of a row never spill into the next, and every
// byte written is checked against the buffer. The memory is taken when the first pixel is drawn,
// from the bitmap's RegionMemory when it has one (which may refuse it: the region is then not
// drawn): until then every pixel reads 0 and a region never drawn costs nothing. The object data decoder draws runs of pixels line
// by line: each positioning (an object's origin, a field's first line, the next line of a field)
// checks that the cursor lies inside the region; once one does not, the overflow flag is set and
// stays set for the life of the buffer, and every later run is dropped and reported, as is any run
// that would pass the right edge of the region.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "engine/handlers/subtitles/SubtitleClut.h"

namespace orv {

class OutputFolder;
class SubtitleReport;

// Where region bitmaps take their pixel memory from (the page's and the scan's shares).
class RegionMemory {
public:
    virtual ~RegionMemory() = default;
    // bytes about to be allocated: true when they may be.
    virtual bool take(size_t bytes) = 0;
    // bytes taken before, freed.
    virtual void give(size_t bytes) = 0;
};

class RegionBitmap {
public:
    static constexpr uint16_t kMaxWidth = 1920;
    static constexpr uint16_t kMaxHeight = 1080;

    // Null for a depth other than 2, 4 or 8, or an empty size or one beyond 1920 x 1080. report
    // and memory may be null (without memory the pixels are allocated whenever drawn). No pixel
    // memory is taken yet.
    static std::unique_ptr<RegionBitmap> create(uint16_t width, uint16_t height, unsigned depth,
                                                SubtitleReport* report, RegionMemory* memory = nullptr);
    ~RegionBitmap();
    RegionBitmap(const RegionBitmap&) = delete;
    RegionBitmap& operator=(const RegionBitmap&) = delete;

    bool hasBuffer() const { return buffer_ != nullptr; }
    // The memory was refused (or ran out): nothing is drawn into this bitmap.
    bool refused() const { return refused_; }

    unsigned getDepth() const { return depth_; }
    uint16_t getWidth() const { return width_; }
    uint16_t getHeight() const { return height_; }
    size_t rowBytes() const { return rowBytes_; }
    // The bytes allocate() takes.
    size_t size() const { return size_; }
    // Null until allocated.
    const uint8_t* buffer() const { return buffer_.get(); }
    bool overflowed() const { return overflow_; }
    // The code of the pixel at (x, y), 0 outside the region.
    uint8_t pixelAt(unsigned x, unsigned y) const;

    // Object origin and cursor at (x, y).
    int setPosition(uint16_t x, uint16_t y);
    // The object's first line of the top field (its origin) or of the bottom field (one below).
    int startTopField();
    int startBottomField();
    // Two lines down within the field: 0, or -1 (nothing moves) when line index + 2 is not less
    // than the region's height.
    int nextLine();
    // count pixels of code from the cursor on; a code wider than the depth keeps its low bits.
    void putPixels(uint8_t code, unsigned count);
    // putPixels(code, 1), inline: most pixels of an object come one by one.
    void putPixel(uint8_t code)
    {
        if (overflow_ || written_ >= room_ || !buffer_ || depth_ == 8) {
            putPixels(code, 1);
            return;
        }
        // seek() put the cursor inside the region and the test above keeps the pixel within its
        // row; the byte is checked against the buffer all the same.
        const size_t bit = size_t(cursorX_ + written_) * depth_;
        const size_t index = size_t(cursorY_) * rowBytes_ + bit / 8;
        ++written_;
        if (index >= size_)
            return;
        const unsigned shift = 8 - depth_ - unsigned(bit % 8);
        const uint8_t mask = uint8_t(((1u << depth_) - 1) << shift);
        uint8_t& byte = buffer_.get()[index];
        byte = uint8_t((byte & ~mask) | ((code << shift) & mask));
    }

private:
    struct FreeBuffer {
        void operator()(uint8_t* p) const { std::free(p); }
    };

    RegionBitmap(uint16_t width, uint16_t height, unsigned depth, SubtitleReport* report, RegionMemory* memory);
    // Takes the cursor as the start of a new run of the line; -1 (and the overflow flag) when it
    // lies outside the region.
    int seek();
    // The pixel memory, taken at the first pixel drawn: false when it is refused.
    bool allocate();
    // count pixels of code from x on in the cursor's row, as one span of bits.
    void fillRun(unsigned x, unsigned count, uint8_t code);

    uint16_t width_;
    uint16_t height_;
    unsigned depth_;
    size_t rowBytes_;
    size_t size_;
    std::unique_ptr<uint8_t, FreeBuffer> buffer_;
    SubtitleReport* report_;
    RegionMemory* memory_;
    bool refused_ = false;
    uint16_t originX_ = 0;
    uint16_t originY_ = 0;
    unsigned cursorX_ = 0;
    unsigned cursorY_ = 0;
    unsigned lineIndex_ = 0;
    unsigned written_ = 0;  // pixels since the last positioning
    unsigned room_ = 0;     // pixels from the cursor to the right edge
    bool overflow_ = false;
};

// The writer of one region: its bitmap (none when the size or depth is outside the bitmap's
// limits) and the palette loaded from the region's CLUT before each write.
class RegionBitmapWriter {
public:
    static constexpr uint32_t kPixelsPerMetre = 7874;

    RegionBitmapWriter(uint16_t width, uint16_t height, unsigned depth, SubtitleReport* report,
                       RegionMemory* memory = nullptr);

    RegionBitmap* getBitmap() { return bitmap_.get(); }
    // The length of the file write() writes (0 without a bitmap).
    uint64_t fileSize() const;
    // Copies count entries into the palette from entry start on (what does not fit is ignored).
    void setPalette(size_t start, const ClutColour* entries, size_t count);
    // Writes the bitmap as the BMP file name in folder (nothing without a bitmap): 2-bit regions as
    // 8 bits per pixel with 256 palette entries, 4-bit as 4 bits with 16, 8-bit as 8 bits with 256;
    // rows bottom-up, each padded to a multiple of 4 bytes. False when no complete file was written.
    bool write(const OutputFolder& folder, std::string_view name) const;
    // The file's bytes as write() writes them (empty without a bitmap).
    std::string encode() const;

private:
    std::unique_ptr<RegionBitmap> bitmap_;
    std::array<ClutColour, 256> palette_{};
};

}  // namespace orv
