/*
 * Turns tree-document calls into indented text markup by passing them to the TextMarkupWriter that
 * the document owns. Leaf values are first rendered into the one buffer text_ and handed on as a
 * view of it, so a value has to be written before the next is formatted. A document ends with
 * either release() or discard(), and its pointer is invalid after that.
 */
#include "engine/reports/tree/TextTreeDoc.h"

namespace orv {

TextTreeDoc* newTextTreeDoc(const char* path) {
    std::unique_ptr<TextMarkupWriter> writer = newTextMarkupWriter(path);
    if (!writer) return nullptr;
    return new TextTreeDoc(std::move(writer));
}

bool TextTreeDoc::startElement(int32_t, uint32_t, const char* tagName) {
    return writer_->openElement(tagName);
}

bool TextTreeDoc::writeComment(const char*) { return false; }

bool TextTreeDoc::writeAttribute(const char*, const char*) { return true; }

bool TextTreeDoc::writeNumericAttribute(const char*, int32_t) { return true; }

bool TextTreeDoc::writeFormattedElement(const char* tagName, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    const std::string_view value = formatTreeValue(text_, format, args);
    va_end(args);
    return writer_->writeElement(tagName, value);
}

bool TextTreeDoc::writeStringUtf8Element(const char*, const char*, uint16_t) { return false; }

bool TextTreeDoc::writeHex(const char* tagName, const uint8_t* data, int32_t start, int32_t end) {
    return writer_->writeElement(tagName, formatHexArray(text_, data, start, end));
}

bool TextTreeDoc::writeHexDump(const char* tagName, const uint8_t* data, int32_t start, int32_t end) {
    return writer_->writeElement(tagName, formatHexDump(text_, data, start, end));
}

bool TextTreeDoc::endElement() { return writer_->closeElement(); }

void TextTreeDoc::release() {
    // The writer is finished first, because deleting the document destroys writer_ with it.
    writer_->finish();
    delete this;
}

void TextTreeDoc::discard() {
    writer_->discard();
    delete this;
}

}  // namespace orv
