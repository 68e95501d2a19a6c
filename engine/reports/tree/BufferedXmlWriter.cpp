#include "engine/reports/tree/BufferedXmlWriter.h"

#include <array>
#include <cstdint>

#include "engine/reports/tree/TextSanitiser.h"
#include "engine/reports/tree/XmlTreeDoc.h"

namespace orv {

namespace {

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// How a byte of a text is written: as it is, by an entity, or only after the sanitiser has made
// the text valid (control characters XML does not allow, and the bytes of UTF-8 sequences, which
// the sanitiser checks as a whole).
enum class ByteKind : std::uint8_t { Plain, Entity, Unchecked };

constexpr std::array<ByteKind, 256> kByteKinds = [] {
    std::array<ByteKind, 256> kinds{};
    for (std::size_t b = 0; b < kinds.size(); ++b) {
        if (b == '\t' || b == '\n' || (b >= 0x20 && b < 0x80))
            kinds[b] = ByteKind::Plain;
        else
            kinds[b] = ByteKind::Unchecked;
    }
    for (const char c : {'&', '<', '>', '"', '\r'})
        kinds[static_cast<unsigned char>(c)] = ByteKind::Entity;
    return kinds;
}();

std::string_view entityOf(char c) {
    // A carriage return, which a parser would otherwise turn into a line feed.
    return c == '\r' ? "&#13;" : BufferedXmlWriter::escapedAscii(c);
}

// Appends text escaped; with checked false it stops, returning false, at the first byte the
// sanitiser must see (the caller drops what was appended). A checked text holds only bytes the
// sanitiser let through, so its bytes from 0x80 up are whole UTF-8 characters.
bool appendEscapedText(std::string& out, std::string_view text, bool checked) {
    std::size_t run = 0;  // start of the bytes not yet appended
    for (std::size_t i = 0; i < text.size(); ++i) {
        const ByteKind kind = kByteKinds[static_cast<unsigned char>(text[i])];
        if (kind == ByteKind::Plain || (checked && kind == ByteKind::Unchecked))
            continue;
        if (kind == ByteKind::Unchecked)
            return false;
        out.append(text.data() + run, i - run);
        out.append(entityOf(text[i]));
        run = i + 1;
    }
    out.append(text.data() + run, text.size() - run);
    return true;
}

}  // namespace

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
    out_.reserve(kFlushAt + 4096);
    out_.append(kDeclaration);
}

void BufferedXmlWriter::enterContent() {
    if (startTagOpen_) {
        out_.push_back('>');
        startTagOpen_ = false;
    }
}

void BufferedXmlWriter::startElement(std::string_view name) {
    enterContent();
    out_.push_back('<');
    const std::size_t start = out_.size();
    appendXmlName(out_, name);
    nameStarts_.push_back(names_.size());
    names_.append(out_, start, out_.size() - start);
    startTagOpen_ = true;
}

BufferedXmlWriter::TextTag BufferedXmlWriter::openTextElement(std::string_view name) {
    enterContent();
    out_.push_back('<');
    const std::size_t start = out_.size();
    appendXmlName(out_, name);
    const std::size_t length = out_.size() - start;
    out_.push_back('>');
    return {start, length};
}

void BufferedXmlWriter::closeTextElement(TextTag tag) {
    out_.append("</");
    out_.append(out_, tag.start, tag.length);
    out_.push_back('>');
    flushIfFull();
}

void BufferedXmlWriter::writeTextElement(std::string_view name, std::string_view text) {
    const TextTag tag = openTextElement(name);
    appendEscaped(text);
    closeTextElement(tag);
}

void BufferedXmlWriter::writeMarkupElement(std::string_view name, std::string_view markup) {
    const TextTag tag = openTextElement(name);
    out_.append(markup);
    closeTextElement(tag);
}

void BufferedXmlWriter::appendEscaped(std::string_view text) {
    const std::size_t mark = out_.size();
    if (appendEscapedText(out_, text, false)) return;
    out_.resize(mark);
    assignXmlText(clean_, text);
    appendEscapedText(out_, clean_, true);
}

void BufferedXmlWriter::endElement() {
    if (nameStarts_.empty()) return;
    const std::size_t start = nameStarts_.back();
    nameStarts_.pop_back();
    if (startTagOpen_) {
        out_.append("/>");
        startTagOpen_ = false;
    } else {
        out_.append("</");
        out_.append(names_, start, std::string::npos);
        out_.push_back('>');
    }
    names_.resize(start);
    flushIfFull();
}

bool BufferedXmlWriter::finish() {
    while (!nameStarts_.empty()) endElement();
    out_.push_back('\n');
    file_->write(out_);
    out_.clear();
    return file_->commit();
}

void BufferedXmlWriter::flushIfFull() {
    if (out_.size() < kFlushAt) return;
    file_->write(out_);
    out_.clear();
}

}  // namespace orv
