/*
 * Builds an XML document in a growing buffer, passes it to an output file in large pieces and
 * commits the file at the end. Elements with children go through startElement and endElement,
 * which keep the open names on a stack; text and markup elements are written whole and never enter
 * it. A start tag stays without its '>' until content arrives, so an element left empty can end in
 * "/>". Bytes written after a mark can be taken back until they are kept or the document is
 * finished.
 */
#include "engine/reports/tree/BufferedXmlWriter.h"

#include <algorithm>
#include <cstring>
#include <cstdint>

#include "engine/reports/tree/TextSanitiser.h"
#include "engine/reports/tree/XmlText.h"
#include "engine/reports/tree/XmlTreeDoc.h"

namespace orv {

std::unique_ptr<BufferedXmlWriter> BufferedXmlWriter::create(std::string_view path) {
    // The same limit as every XML document of the engine: a cut path would name another file.
    if (path.size() > XmlTreeDoc::kMaxPathLength) {
        reportPathTooLong(path);
        return nullptr;
    }
    std::unique_ptr<OutputFile> file = OutputFile::create(path);
    if (!file) return nullptr;
    return std::unique_ptr<BufferedXmlWriter>(new BufferedXmlWriter(std::move(file)));
}

BufferedXmlWriter::BufferedXmlWriter(std::unique_ptr<OutputFile> file) : file_(std::move(file)) {
    grow(kFlushAt + 4096);
    put(kXmlDeclaration);
}

// Makes room for n bytes beyond used_ and at least doubles the capacity, so repeated small appends
// seldom copy. The buffer may move: pointers into it do not survive this call, offsets do.
void BufferedXmlWriter::grow(std::size_t n) {
    const std::size_t capacity = std::max(used_ + n, capacity_ * 2);
    std::unique_ptr<char[]> larger(new char[capacity]);
    if (used_ > 0) std::memcpy(larger.get(), buffer_.get(), used_);
    buffer_ = std::move(larger);
    capacity_ = capacity;
}

void BufferedXmlWriter::enterContent() {
    if (startTagOpen_) {
        put('>');
        startTagOpen_ = false;
    }
}

void BufferedXmlWriter::appendName(std::string_view name) {
    if (isXmlName(name)) {
        put(name);
        return;
    }
    assignXmlName(clean_, name);
    put(clean_);
}

void BufferedXmlWriter::startElement(std::string_view name) {
    enterContent();
    put('<');
    const std::size_t start = used_;
    appendName(name);
    nameStarts_.push_back(names_.size());
    // The name is copied as written, after any cleaning, so the end tag matches the start tag.
    // With "a" and "item" open, names_ holds "aitem" and nameStarts_ holds 0 and 1.
    names_.insert(names_.end(), buffer_.get() + start, buffer_.get() + used_);
    startTagOpen_ = true;
}

// The tag holds an offset from the buffer's start, so it must be closed before a flush shifts or
// removes those bytes.
BufferedXmlWriter::TextTag BufferedXmlWriter::openTextElement(std::string_view name) {
    enterContent();
    put('<');
    const std::size_t start = used_;
    appendName(name);
    const std::size_t length = used_ - start;
    put('>');
    return {start, length};
}

void BufferedXmlWriter::closeTextElement(TextTag tag) {
    char* out = room(tag.length + 3);  // the name is copied from the buffer after room() is made
    out[0] = '<';
    out[1] = '/';
    copyShort(out + 2, buffer_.get() + tag.start, tag.length);
    out[2 + tag.length] = '>';
    used_ += tag.length + 3;
    flushIfFull();
}

void BufferedXmlWriter::writeTextElement(std::string_view name, std::string_view text) {
    const TextTag tag = openTextElement(name);
    appendEscaped(text);
    closeTextElement(tag);
}

// The markup goes out unescaped, so the caller must pass well-formed content.
void BufferedXmlWriter::writeMarkupElement(std::string_view name, std::string_view markup) {
    const TextTag tag = openTextElement(name);
    put(markup);
    closeTextElement(tag);
}

void BufferedXmlWriter::appendEscaped(std::string_view text) {
    char* end = writeXmlContent(room(text.size() * kXmlLongestContentByte), text, false);
    // Null means the text could not be written as it stands. used_ has not moved yet, so the
    // cleaned text overwrites whatever the first attempt left.
    if (end == nullptr) {
        assignXmlText(clean_, text);
        end = writeXmlContent(room(clean_.size() * kXmlLongestContentByte), clean_, true);
    }
    used_ = static_cast<std::size_t>(end - buffer_.get());
}

void BufferedXmlWriter::endElement() {
    if (nameStarts_.empty()) return;
    const std::size_t start = nameStarts_.back();
    nameStarts_.pop_back();
    if (startTagOpen_) {
        put("/>");
        startTagOpen_ = false;
    } else {
        const std::size_t length = names_.size() - start;
        char* out = room(length + 3);
        out[0] = '<';
        out[1] = '/';
        // The name comes from names_, not the buffer, as the start tag may have been flushed long
        // ago.
        copyShort(out + 2, names_.data() + start, length);
        out[2 + length] = '>';
        used_ += length + 3;
    }
    names_.resize(start);
    flushIfFull();
}

bool BufferedXmlWriter::finish() {
    // Without a mark the closing tags and the final write cover the whole buffer.
    marked_ = false;
    while (!nameStarts_.empty()) endElement();
    put(kXmlDocumentEnd);
    file_->write(buffer_.get(), used_);
    flushed_ += used_;
    used_ = 0;
    return file_->commit();
}

std::uint64_t BufferedXmlWriter::finishBytes() const {
    // "</name>" for each open element (the innermost may take only "/>"), then the line break.
    std::uint64_t bytes = 1;
    for (std::size_t i = 0; i < nameStarts_.size(); ++i) {
        const std::size_t end = i + 1 < nameStarts_.size() ? nameStarts_[i + 1] : names_.size();
        // Three bytes for "</" and ">": with "a" and "item" open the total is 1 + 4 + 7 = 12.
        bytes += end - nameStarts_[i] + 3;
    }
    return bytes;
}

void BufferedXmlWriter::mark() {
    marked_ = true;
    markAt_ = used_;
    markTagOpen_ = startTagOpen_;
}

void BufferedXmlWriter::keep() {
    marked_ = false;
    flushIfFull();
}

// The name stack is not rewound, so it must stand as it did at the mark: elements opened since are
// closed, and none opened earlier has been ended.
void BufferedXmlWriter::dropToMark() {
    if (!marked_) return;
    marked_ = false;
    used_ = markAt_;
    startTagOpen_ = markTagOpen_;
}

void BufferedXmlWriter::flushIfFull() {
    // While bytes are marked they stay in the buffer; those before the mark may go.
    const std::size_t end = marked_ ? markAt_ : used_;
    if (end < kFlushAt) return;
    file_->write(buffer_.get(), end);
    flushed_ += end;
    if (marked_) {
        // The marked bytes move to the front, so the mark becomes 0 and used_ shrinks to their
        // length.
        std::memmove(buffer_.get(), buffer_.get() + end, used_ - end);
        markAt_ = 0;
    }
    used_ -= end;
}

}  // namespace orv
