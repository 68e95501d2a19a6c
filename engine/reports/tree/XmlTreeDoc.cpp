/*
 * Writes a tree document as XML through a libxml2 text writer whose output lands in an OutputFile.
 * Names are made valid and texts escaped here, then passed on raw, so libxml2 supplies only the
 * structure. The strings name_, clean_ and escaped_ and the buffer text_ are reused from call to
 * call. A document ends with release(), which commits the file, or drop(), which does not; both
 * delete it.
 */
#include "engine/reports/tree/XmlTreeDoc.h"

#include <libxml/parser.h>
#include <libxml/xmlwriter.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "engine/reports/tree/DocumentLock.h"
#include "engine/reports/tree/TextSanitiser.h"
#include "engine/reports/tree/XmlText.h"

namespace orv {

namespace {

const xmlChar* xml(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }

// libxml2's output goes into the document's OutputFile. The callback always accepts the bytes:
// the file latches and reports its own failure, and libxml2, seeing none, prints nothing.
int writeToOutputFile(void* context, const char* buffer, int length) {
    if (length > 0) static_cast<OutputFile*>(context)->write(buffer, static_cast<std::size_t>(length));
    return length;
}

// The OutputFile belongs to the document, so it stays open when libxml2 closes its buffer and can
// still be committed afterwards.
int closeOutputFile(void*) { return 0; }

}  // namespace

void reportPathTooLong(std::string_view path) { reportFileNotWritten(path, "path too long"); }

XmlTreeDoc* newXmlTreeDoc(const char* path) {
    if (path == nullptr) return nullptr;
    const std::size_t length = std::strlen(path);
    if (length > XmlTreeDoc::kMaxPathLength) {
        reportPathTooLong(path);
        return nullptr;
    }
    // Also guards libraryReady, so xmlInitParser runs once however many documents are started.
    std::lock_guard<std::mutex> guard(treeDocumentLock());
    static bool libraryReady = false;
    if (!libraryReady) {
        xmlInitParser();
        libraryReady = true;
    }
    std::unique_ptr<OutputFile> file = OutputFile::create(std::string_view(path, length));
    if (!file) return nullptr;
    // The callback context is the bare OutputFile pointer. Moving the unique_ptr into the document
    // later leaves the object where it is, so the pointer stays good.
    xmlOutputBufferPtr out = xmlOutputBufferCreateIO(writeToOutputFile, closeOutputFile, file.get(), nullptr);
    if (out == nullptr) return nullptr;
    xmlTextWriterPtr writer = xmlNewTextWriter(out);  // owns out from here on
    if (writer == nullptr) {
        xmlOutputBufferClose(out);
        return nullptr;
    }
    if (xmlTextWriterStartDocument(writer, nullptr, "UTF-8", nullptr) < 0) {
        // Frees out as well; file is still alive here to take any bytes flushed on the way.
        xmlFreeTextWriter(writer);
        return nullptr;
    }
    auto* doc = new XmlTreeDoc(std::move(file));
    doc->writer_ = writer;
    return doc;
}

bool XmlTreeDoc::startElement(int32_t, uint32_t, const char* tagName) {
    if (tagName == nullptr) return false;
    assignXmlName(name_, tagName);
    return xmlTextWriterStartElement(writer_, xml(name_)) >= 0;
}

bool XmlTreeDoc::writeComment(const char* comment) {
    if (comment == nullptr) return false;
    assignXmlComment(clean_, comment);
    return xmlTextWriterWriteComment(writer_, xml(clean_)) >= 0;
}

bool XmlTreeDoc::writeAttribute(const char* name, const char* value) {
    if (name == nullptr) return false;
    assignXmlName(name_, name);
    escaped_.clear();
    // A null value gives an empty attribute. A tab becomes "&#9;", and the UTF-8 bytes C3 A9
    // become "&#xE9;".
    appendXmlAttributeValue(escaped_, value != nullptr ? value : "", clean_);
    if (xmlTextWriterStartAttribute(writer_, xml(name_)) < 0) return false;
    // Raw, because libxml2 would otherwise escape the '&' of these references a second time.
    const bool wrote = xmlTextWriterWriteRaw(writer_, xml(escaped_)) >= 0;
    // The attribute is ended even when its value failed, and the failure is still returned.
    return xmlTextWriterEndAttribute(writer_) >= 0 && wrote;
}

bool XmlTreeDoc::writeNumericAttribute(const char* name, int32_t value) {
    char number[64];
    std::snprintf(number, sizeof number, "%d", static_cast<int>(value));
    return writeAttribute(name, number);
}

bool XmlTreeDoc::writeFormattedElement(const char* tagName, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    const bool written = vwriteFormattedElement(tagName, format, args);
    va_end(args);
    return written;
}

bool XmlTreeDoc::vwriteFormattedElement(const char* tagName, const char* format, std::va_list args) {
    return writeTextElement(tagName, formatTreeValue(text_, format, args));
}

bool XmlTreeDoc::writeStringUtf8Element(const char* tagName, const char* data, uint16_t length) {
    if (data == nullptr) return true;
    // length is only an upper limit: "ab", a NUL and "cd" with length 5 give "ab". Without a NUL
    // all length bytes are taken, so data needs no terminator.
    const void* nul = std::memchr(data, '\0', length);
    const std::size_t n = nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - data) : length;
    return writeTextElement(tagName, std::string_view(data, n));
}

bool XmlTreeDoc::writeHex(const char* tagName, const uint8_t* data, int32_t start, int32_t end) {
    // end is exclusive: bytes 47 0A with start 0 and end 2 give "0x47,0x0A".
    return writeTextElement(tagName, formatHexArray(text_, data, start, end));
}

bool XmlTreeDoc::writeHexDump(const char* tagName, const uint8_t* data, int32_t start, int32_t end) {
    return writeTextElement(tagName, formatHexDump(text_, data, start, end));
}

bool XmlTreeDoc::writeTextElement(const char* tagName, std::string_view text) {
    if (tagName == nullptr) return false;
    assignXmlName(name_, tagName);
    escaped_.clear();
    appendXmlContent(escaped_, text, clean_);
    if (xmlTextWriterStartElement(writer_, xml(name_)) < 0) return false;
    const bool wrote = xmlTextWriterWriteRaw(writer_, xml(escaped_)) >= 0;
    // The full form writes a separate end tag even for an empty text, where
    // xmlTextWriterEndElement can shorten an element to "<a/>".
    return xmlTextWriterFullEndElement(writer_) >= 0 && wrote;
}

bool XmlTreeDoc::endElement() { return xmlTextWriterEndElement(writer_) >= 0; }

std::uint64_t XmlTreeDoc::size() {
    // libxml2 buffers its output, so without the flush the file's count would lag behind what has
    // been written.
    xmlTextWriterFlush(writer_);
    return file_->size();
}

void XmlTreeDoc::release() {
    {
        std::lock_guard<std::mutex> guard(treeDocumentLock());
        // Closes any elements still open before the writer goes.
        xmlTextWriterEndDocument(writer_);
        xmlFreeTextWriter(writer_);  // hands the last bytes to the file
    }
    // Has to follow the freeing of the writer, or the committed file would lack the buffered end
    // of the document.
    file_->commit();
    delete this;
}

void XmlTreeDoc::drop() {
    {
        std::lock_guard<std::mutex> guard(treeDocumentLock());
        // Comes before the delete, since freeing the writer can still flush bytes into the file
        // that the document owns.
        xmlFreeTextWriter(writer_);
    }
    delete this;  // the file, never committed, removes its temporary
}

}  // namespace orv
