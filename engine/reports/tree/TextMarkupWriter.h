#pragma once
// Writes an indented text markup file: one tab per depth up to depth 29 and none deeper, an
// opening and a closing line for an element with children, one line for a leaf.

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/core/common/OutputFile.h"

namespace orv {

class TextMarkupWriter {
public:
    static constexpr int kMaxStoredDepth = 64;      // names kept for closing lines
    static constexpr std::size_t kMaxNameLength = 63;
    static constexpr int kMaxIndent = 29;           // deeper lines are not indented
    static constexpr std::size_t kLineBufferSize = 1024;

    ~TextMarkupWriter() = default;
    TextMarkupWriter(const TextMarkupWriter&) = delete;
    TextMarkupWriter& operator=(const TextMarkupWriter&) = delete;

    // "<name>" on a line of its own; the element stays open until closeElement.
    bool openElement(const char* name);
    // "<name>value</name>" on one line (a colon follows the opening tag at depth 0). A line too
    // long for the line buffer loses the end of its value, never its closing tag or newline.
    bool writeElement(const char* name, const char* value);
    // The same for a value of known length (cut at a zero byte, as a C string would be).
    bool writeElement(const char* name, std::string_view value);
    // "</name>" with the name stored when the element was opened ("" beyond depth 64).
    bool closeElement();
    // Puts the complete file in place; false (reported, nothing left behind) when a write failed,
    // false (nothing left behind, nothing reported) when the file passed its byte limit.
    bool finish();

    // The file's bytes so far, and what closing every element still open would add to them.
    std::uint64_t size() const { return flushed_ + used_; }
    std::uint64_t closingBytes() const;
    // For a writer that may keep the file only within a number of bytes: past it nothing more
    // goes to the file, and finish() drops it.
    void setByteLimit(std::uint64_t limit) { limit_ = limit; }
    bool withinLimit() const { return size() <= limit_; }
    // Drops the file without putting it in place (nothing left behind, nothing reported). Nothing
    // may be written afterwards.
    void discard() { file_.reset(); }

    int depth() const { return depth_; }

private:
    friend std::unique_ptr<TextMarkupWriter> newTextMarkupWriter(const char* path);

    explicit TextMarkupWriter(std::unique_ptr<OutputFile> file);

    // Lines are made in out_ and go to the file in blocks of at least kFlushAt bytes, so a line
    // costs a few copies. Indentation and stored names are copied in blocks of their slots' full
    // size (the bytes past their length are overwritten next), so out_ keeps kSpare bytes beyond
    // the longest line.
    static constexpr std::size_t kFlushAt = OutputFile::kBufferSize;  // a block the file takes whole
    static constexpr std::size_t kSlot = kMaxNameLength + 1;
    static constexpr std::size_t kSpare = kSlot;
    static constexpr std::size_t kCapacity = kFlushAt + kLineBufferSize + kSpare;

    // The indentation of a line at depth.
    static std::size_t indentation(int depth) {
        return depth >= 1 && depth <= kMaxIndent ? static_cast<std::size_t>(depth) : 0;
    }
    // Makes room for a line of at most kLineBufferSize - 1 bytes.
    void beginLine();
    void addIndentation(int depth);
    void add(std::string_view text);
    // false once the file has failed.
    bool endLine() const { return !file_->failed(); }

    std::unique_ptr<OutputFile> file_;
    int depth_ = 0;
    std::array<std::array<char, kSlot>, kMaxStoredDepth> names_{};
    std::array<std::uint8_t, kMaxStoredDepth> nameLengths_{};
    std::unique_ptr<char[]> out_;
    std::size_t used_ = 0;
    std::uint64_t flushed_ = 0;  // bytes handed on (to the file while within the limit)
    std::uint64_t limit_ = UINT64_MAX;
};

// Starts the file of path (an OutputFile: it appears under its name at finish()); null when the
// path is null or the file cannot be created (reported). Dropped without finish(), nothing stays.
std::unique_ptr<TextMarkupWriter> newTextMarkupWriter(const char* path);

}  // namespace orv
