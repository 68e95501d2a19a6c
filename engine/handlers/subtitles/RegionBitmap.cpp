/*
 * Draws the pixel runs of subtitle objects into a packed region buffer and writes the result as a
 * BMP image. A position call sets the cursor, seek() works out the room left in the row, and
 * putPixels() tests a run against that room before fillRun() stores it. The buffer is made at the
 * first run that has to be stored. RegionBitmapWriter adds the palette, and both encode() and
 * write() go through emitBitmap(), which hands headers and rows to a sink.
 */
#include "engine/handlers/subtitles/RegionBitmap.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "engine/core/common/OutputFile.h"
#include "engine/handlers/subtitles/SubtitleReport.h"

namespace orv {

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = 40;

using ByteSink = std::function<void(const uint8_t* data, size_t n)>;

void putLe16(uint8_t* out, uint32_t value)
{
    out[0] = uint8_t(value);
    out[1] = uint8_t(value >> 8);
}

void putLe32(uint8_t* out, uint32_t value)
{
    putLe16(out, value & 0xFFFF);
    putLe16(out + 2, value >> 16);
}

uint8_t clampColour(int value)
{
    return uint8_t(std::clamp(value, 0, 255));
}

// One palette entry (B, G, R, 0) from (Y, Cb, Cr, T); integer arithmetic, truncating.
std::array<uint8_t, 4> bgrOf(const ClutColour& colour)
{
    // The factors are in thousandths, hence the division; T is not used. Y 235 with Cb and Cr at
    // 128 gives 219 * 1164 / 1000 = 254 for B, G and R, while Y below 16 goes negative there and
    // is clamped to 0.
    const int y = colour[0];
    const int cb = colour[1] - 128;
    const int cr = colour[2] - 128;
    const int c = (y - 16) * 1164;
    return {clampColour((c + 2017 * cb) / 1000), clampColour((c - 392 * cb - 813 * cr) / 1000),
            clampColour((c + 1596 * cr) / 1000), 0};
}

}  // namespace

std::unique_ptr<RegionBitmap> RegionBitmap::create(uint16_t width, uint16_t height, unsigned depth,
                                                   SubtitleReport* report, RegionMemory* memory)
{
    if ((depth != 2 && depth != 4 && depth != 8) || width == 0 || height == 0 || width > kMaxWidth ||
        height > kMaxHeight)
        return nullptr;
    return std::unique_ptr<RegionBitmap>(new RegionBitmap(width, height, depth, report, memory));
}

RegionBitmap::RegionBitmap(uint16_t width, uint16_t height, unsigned depth, SubtitleReport* report,
                           RegionMemory* memory)
    : width_(width),
      height_(height),
      depth_(depth),
      rowBytes_((size_t(width) * depth + 7) / 8),
      size_(rowBytes_ * height),
      report_(report),
      memory_(memory)
{
}

RegionBitmap::~RegionBitmap()
{
    // Only a region that got its buffer still holds a share of memory_, as allocate() gives the
    // share back when calloc fails. memory_ must outlive the bitmap.
    if (buffer_ && memory_ != nullptr)
        memory_->give(size_);
}

bool RegionBitmap::allocate()
{
    if (buffer_)
        return true;
    // A refusal is final for this region; later runs do not ask again.
    if (refused_)
        return false;
    if (memory_ != nullptr && !memory_->take(size_)) {
        refused_ = true;
        return false;
    }
    // calloc: the pages of a large buffer stay untouched (and cost no memory) until drawn into.
    buffer_.reset(static_cast<uint8_t*>(std::calloc(size_, 1)));
    if (!buffer_) {
        refused_ = true;
        if (memory_ != nullptr)
            memory_->give(size_);
    }
    return buffer_ != nullptr;
}

uint8_t RegionBitmap::pixelAt(unsigned x, unsigned y) const
{
    if (x >= width_ || y >= height_ || !buffer_)
        return 0;
    // The leftmost pixel sits in the highest bits. At 2 bits, x = 5 is bit 10: byte 1, shift 8 - 2
    // - 2 = 4.
    const size_t bitOffset = size_t(x) * depth_;
    const uint8_t byte = buffer_.get()[size_t(y) * rowBytes_ + bitOffset / 8];
    const unsigned shift = 8 - depth_ - unsigned(bitOffset % 8);
    return uint8_t((byte >> shift) & ((1u << depth_) - 1));
}

int RegionBitmap::seek()
{
    // Outside the region the flag is raised, which makes putPixels() report and drop its runs; a
    // later seek that succeeds leaves the flag as it is.
    if (cursorX_ >= width_ || cursorY_ >= height_) {
        overflow_ = true;
        return -1;
    }
    written_ = 0;
    room_ = width_ - cursorX_;
    return 0;
}

int RegionBitmap::setPosition(uint16_t x, uint16_t y)
{
    originX_ = x;
    originY_ = y;
    cursorX_ = x;
    cursorY_ = y;
    return seek();
}

int RegionBitmap::startTopField()
{
    lineIndex_ = 0;
    cursorX_ = originX_;
    cursorY_ = originY_;
    return seek();
}

int RegionBitmap::startBottomField()
{
    lineIndex_ = 1;
    cursorX_ = originX_;
    cursorY_ = unsigned(originY_) + 1;
    return seek();
}

int RegionBitmap::nextLine()
{
    if (lineIndex_ + 2 >= height_)
        return -1;
    lineIndex_ += 2;
    cursorX_ = originX_;
    cursorY_ = unsigned(originY_) + lineIndex_;
    return seek();
}

void RegionBitmap::putPixels(uint8_t code, unsigned count)
{
    // A run that does not fit is dropped whole and written_ stays. With width 720 and x 700 there
    // is room for 20: after 15 pixels a run of 6 is reported, while one of 5 still fits.
    if (overflow_ || written_ + count > room_) {
        if (report_ != nullptr)
            report_->objectOutsideRegion();
        return;
    }
    const unsigned first = cursorX_ + written_;
    written_ += count;
    // 8-bit runs are checked and counted but not stored, and fillRun() relies on that: its fill
    // factors cover 2 and 4 bits only. An empty run must stop here too, as at the right edge it
    // would reach a byte past the row.
    if (depth_ == 8 || count == 0 || !allocate())
        return;
    fillRun(first, count, code);
}

void RegionBitmap::fillRun(unsigned x, unsigned count, uint8_t code)
{
    // seek() put the cursor's row inside the region and putPixels keeps the run within its width;
    // the span is checked against the buffer once more, whole, before anything is written.
    const size_t startBit = size_t(x) * depth_;
    const size_t endBit = startBit + size_t(count) * depth_;
    const size_t rowStart = size_t(cursorY_) * rowBytes_;
    if (endBit > rowBytes_ * 8 || rowStart + (endBit + 7) / 8 > size_)
        return;
    uint8_t* row = buffer_.get() + rowStart;
    // The code in every pixel of a byte (2 bits: 0x55 per unit, 4 bits: 0x11).
    const uint8_t filled = uint8_t((code & ((1u << depth_) - 1)) * (depth_ == 2 ? 0x55u : 0x11u));
    // At 2 bits, x = 3, count 6 and code 2 run from bit 6 to bit 18 with a fill of 0xAA: mask 0x03
    // in byte 0, byte 1 whole, mask 0xC0 in byte 2.
    size_t byte = startBit / 8;
    const size_t endByte = endBit / 8;
    // A pixel never straddles two bytes (the depth divides 8), so the partial bytes at either end of
    // the run are bit masks: the first from the run's first bit on, the last up to its end.
    const unsigned headBits = unsigned(startBit % 8);
    const unsigned tailBits = unsigned(endBit % 8);
    // The run lies inside one byte, so both masks apply at once: at 2 bits, x = 1 and count 2 give
    // 0x3F & 0xFC = 0x3C.
    if (byte == endByte) {
        const uint8_t mask = uint8_t((0xFFu >> headBits) & ~(0xFFu >> tailBits));
        row[byte] = uint8_t((row[byte] & ~mask) | (filled & mask));
        return;
    }
    if (headBits != 0) {
        const uint8_t mask = uint8_t(0xFFu >> headBits);
        row[byte] = uint8_t((row[byte] & ~mask) | (filled & mask));
        ++byte;
    }
    if (endByte > byte)
        std::memset(row + byte, filled, endByte - byte);
    // With no bits left over, endByte is one past the run and may lie outside the buffer, so it is
    // not touched.
    if (tailBits != 0) {
        const uint8_t mask = uint8_t(~(0xFFu >> tailBits));
        row[endByte] = uint8_t((row[endByte] & ~mask) | (filled & mask));
    }
}

RegionBitmapWriter::RegionBitmapWriter(uint16_t width, uint16_t height, unsigned depth, SubtitleReport* report,
                                       RegionMemory* memory)
    : bitmap_(RegionBitmap::create(width, height, depth, report, memory))
{
}

void RegionBitmapWriter::setPalette(size_t start, const ClutColour* entries, size_t count)
{
    // Entries past the end of the palette are dropped: start 250 with count 10 sets six.
    for (size_t i = 0; i < count && start + i < palette_.size(); ++i)
        palette_[start + i] = entries[i];
}

namespace {

// The file layout of a bitmap: 2-bit and 8-bit regions as 8 bits per pixel with 256 palette
// entries, 4-bit as 4 bits with 16; rows padded to a multiple of 4 bytes.
struct BmpLayout {
    uint32_t bitsPerPixel;
    uint32_t entries;
    uint32_t stride;
    uint32_t imageSize;
    uint32_t pixelStart;
    uint32_t fileSize() const { return pixelStart + imageSize; }
};

BmpLayout layoutOf(const RegionBitmap& bitmap)
{
    BmpLayout layout{};
    layout.bitsPerPixel = bitmap.getDepth() == 4 ? 4 : 8;
    layout.entries = bitmap.getDepth() == 4 ? 16 : 256;
    // At 8 bits a width of 5 is 40 bits and rounds up to 64, so 8 bytes; at 4 bits its 20 bits
    // round up to 32, so 4 bytes.
    layout.stride = ((layout.bitsPerPixel * bitmap.getWidth() + 31) / 32) * 4;
    layout.imageSize = layout.stride * bitmap.getHeight();
    layout.pixelStart = uint32_t(kFileHeaderSize + kInfoHeaderSize) + 4 * layout.entries;
    return layout;
}

void emitBitmap(const RegionBitmap& bitmap, const std::array<ClutColour, 256>& palette, const ByteSink& sink)
{
    const unsigned depth = bitmap.getDepth();
    const BmpLayout layout = layoutOf(bitmap);
    const uint32_t bitsPerPixel = layout.bitsPerPixel;
    const uint32_t entries = layout.entries;
    const uint32_t width = bitmap.getWidth();
    const uint32_t height = bitmap.getHeight();
    const uint32_t stride = layout.stride;
    const uint32_t imageSize = layout.imageSize;
    const uint32_t pixelStart = layout.pixelStart;

    // The headers and the palette, handed on in one piece.
    uint8_t header[kFileHeaderSize + kInfoHeaderSize + 4 * 256] = {};
    // Fields not set stay 0, among them the compression (none) and the number of colours used (as
    // many as the depth allows).
    header[0] = 'B';
    header[1] = 'M';
    putLe32(header + 2, pixelStart + imageSize);
    putLe32(header + 10, pixelStart);
    putLe32(header + 14, uint32_t(kInfoHeaderSize));
    putLe32(header + 18, width);
    putLe32(header + 22, height);
    putLe16(header + 26, 1);
    putLe16(header + 28, bitsPerPixel);
    putLe32(header + 34, imageSize);
    putLe32(header + 38, RegionBitmapWriter::kPixelsPerMetre);
    putLe32(header + 42, RegionBitmapWriter::kPixelsPerMetre);
    uint8_t* entry = header + kFileHeaderSize + kInfoHeaderSize;
    for (uint32_t i = 0; i < entries; ++i, entry += 4) {
        const std::array<uint8_t, 4> bgr = bgrOf(palette[i]);
        std::memcpy(entry, bgr.data(), bgr.size());
    }
    sink(header, pixelStart);

    // Bytes past the pixels stay 0 from row to row and serve as the padding.
    std::string row(stride, '\0');
    auto* out = reinterpret_cast<uint8_t*>(row.data());
    if (bitmap.buffer() == nullptr) {
        // Never drawn into: every pixel is 0.
        for (uint32_t y = 0; y < height; ++y)
            sink(out, stride);
        return;
    }
    // A positive height in the header means rows stored bottom up, so the last row goes out first.
    for (uint32_t y = height; y-- > 0;) {
        const uint8_t* source = bitmap.buffer() + size_t(y) * bitmap.rowBytes();
        if (depth == 2) {
            // One byte per pixel: four from each whole byte of the row, then the pixels left.
            const uint32_t whole = width / 4;
            for (uint32_t i = 0; i < whole; ++i) {
                const uint8_t b = source[i];
                out[4 * i] = uint8_t(b >> 6);
                out[4 * i + 1] = uint8_t((b >> 4) & 3);
                out[4 * i + 2] = uint8_t((b >> 2) & 3);
                out[4 * i + 3] = uint8_t(b & 3);
            }
            // With width 10, two whole bytes give 8 pixels, then x = 8 and 9 take byte 2 shifted
            // by 6 and 4.
            for (uint32_t x = whole * 4; x < width; ++x)
                out[x] = uint8_t((source[x / 4] >> (6 - 2 * (x % 4))) & 3);
        } else {
            std::memcpy(out, source, bitmap.rowBytes());
        }
        sink(out, stride);
    }
}

}  // namespace

uint64_t RegionBitmapWriter::fileSize() const
{
    // Worked out from the layout alone, without encoding: 720 x 576 at 4 bits is 118 + 360 * 576 =
    // 207478 bytes.
    return bitmap_ ? layoutOf(*bitmap_).fileSize() : 0;
}

std::string RegionBitmapWriter::encode() const
{
    std::string bytes;
    if (bitmap_)
        emitBitmap(*bitmap_, palette_,
                   [&bytes](const uint8_t* data, size_t n) { bytes.append(reinterpret_cast<const char*>(data), n); });
    return bytes;
}

bool RegionBitmapWriter::write(const OutputFolder& folder, std::string_view name) const
{
    if (!bitmap_)
        return false;
    std::unique_ptr<OutputFile> file = folder.create(name);
    if (!file)
        return false;
    emitBitmap(*bitmap_, palette_, [&file](const uint8_t* data, size_t n) { file->write(data, n); });
    return file->commit();
}

}  // namespace orv
