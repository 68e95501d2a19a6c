/*
 * Builds markup lines in a fixed memory buffer and hands them to the output file in large blocks.
 * Each line starts with beginLine, which empties a full buffer; the pieces are then copied in
 * without bounds checks, so no line may outgrow kLineBufferSize. Opening an element stores its
 * name by depth for the closing line to reuse. Bytes are counted even past the byte limit, where
 * they no longer reach the file, and finish then drops it.
 */
#include "engine/reports/tree/TextMarkupWriter.h"

#include <algorithm>
#include <cstring>

#include "engine/reports/tree/ShortCopy.h"

namespace orv {

namespace {

constexpr std::string_view kTabs = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
static_assert(kTabs.size() == TextMarkupWriter::kMaxIndent);

std::string_view nameOf(const char* name) {
    if (name == nullptr) return {};
    std::string_view n(name);
    // At most 63 bytes, which keeps a name within its slot and its length within the uint8_t that
    // stores it.
    return n.substr(0, std::min(n.size(), TextMarkupWriter::kMaxNameLength));
}

}  // namespace

std::unique_ptr<TextMarkupWriter> newTextMarkupWriter(const char* path) {
    if (path == nullptr) return nullptr;
    std::unique_ptr<OutputFile> file = OutputFile::create(path);
    if (!file) return nullptr;
    return std::unique_ptr<TextMarkupWriter>(new TextMarkupWriter(std::move(file)));
}

TextMarkupWriter::TextMarkupWriter(std::unique_ptr<OutputFile> file)
    : file_(std::move(file)), out_(new char[kCapacity]) {}

void TextMarkupWriter::beginLine() {
    // Below this threshold a whole line and the spare bytes still fit, as kCapacity is the sum of
    // the three.
    if (used_ < kFlushAt) return;
    if (withinLimit()) file_->write(out_.get(), used_);
    flushed_ += used_;
    used_ = 0;
}

inline void TextMarkupWriter::addIndentation(int depth) {
    if (indentation(depth) == 0) return;
    std::memcpy(out_.get() + used_, kTabs.data(), kTabs.size());
    used_ += indentation(depth);
}

inline void TextMarkupWriter::add(std::string_view text) {
    copyShort(out_.get() + used_, text.data(), text.size());
    used_ += text.size();
}

bool TextMarkupWriter::finish() {
    if (!withinLimit()) {
        discard();
        return false;
    }
    if (used_ > 0) file_->write(out_.get(), used_);
    flushed_ += used_;
    used_ = 0;
    return file_->commit();
}

bool TextMarkupWriter::openElement(const char* name) {
    const std::string_view n = nameOf(name);
    beginLine();
    addIndentation(depth_);
    out_[used_++] = '<';
    add(n);
    out_[used_++] = '>';
    out_[used_++] = '\n';
    if (name != nullptr && depth_ < kMaxStoredDepth) {
        n.copy(names_[static_cast<std::size_t>(depth_)].data(), n.size());
        nameLengths_[static_cast<std::size_t>(depth_)] = static_cast<std::uint8_t>(n.size());
    }
    ++depth_;
    return endLine();
}

bool TextMarkupWriter::writeElement(const char* name, const char* value) {
    return writeElement(name, value != nullptr ? std::string_view(value) : std::string_view());
}

bool TextMarkupWriter::writeElement(const char* name, std::string_view value) {
    const std::string_view n = nameOf(name);
    const std::string_view open = depth_ == 0 ? ">:" : ">";
    const std::size_t indent = indentation(depth_);
    // The line, with its newline, stays below the line buffer: the value loses its end.
    const std::size_t fixed = indent + 1 + n.size() + open.size() + 2 + n.size() + 2;
    // For the name "id" at depth 1, fixed is 11, which leaves 1012 bytes for the value. The
    // largest possible fixed is 161, so the subtraction cannot wrap.
    const std::size_t roomForValue = kLineBufferSize - 1 - fixed;  // fixed stays far below the buffer
    const std::string_view v = value.substr(0, std::min(value.find('\0'), roomForValue));
    beginLine();
    addIndentation(depth_);
    out_[used_++] = '<';
    add(n);
    add(open);
    add(v);
    out_[used_++] = '<';
    out_[used_++] = '/';
    add(n);
    out_[used_++] = '>';
    out_[used_++] = '\n';
    return endLine();
}

std::uint64_t TextMarkupWriter::closingBytes() const {
    // A closing line per open element: its indentation, "</", the stored name, ">" and the newline.
    std::uint64_t bytes = 0;
    for (int depth = depth_ - 1; depth >= 0; --depth) {
        const std::size_t name = depth < kMaxStoredDepth ? nameLengths_[static_cast<std::size_t>(depth)] : 0;
        // With "bc" open inside "a", the inner line takes 1 + 4 + 2 bytes and the outer 0 + 4 + 1,
        // together 12.
        bytes += indentation(depth) + 4 + name;
    }
    return bytes;
}

bool TextMarkupWriter::closeElement() {
    // The depth drops first, so that the closing line gets the indentation and the name slot that
    // openElement used.
    if (depth_ > 0) --depth_;
    beginLine();
    addIndentation(depth_);
    out_[used_++] = '<';
    out_[used_++] = '/';
    if (depth_ < kMaxStoredDepth) {
        const std::size_t d = static_cast<std::size_t>(depth_);
        std::memcpy(out_.get() + used_, names_[d].data(), kSlot);
        used_ += nameLengths_[d];
    }
    out_[used_++] = '>';
    out_[used_++] = '\n';
    return endLine();
}

}  // namespace orv
