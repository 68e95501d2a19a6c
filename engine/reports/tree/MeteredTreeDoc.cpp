/*
 * Adds up the bytes an XML document would take for the same calls, without producing the document.
 * Names, comments and values are cleaned or weighed first, and the resulting lengths go into one
 * running State. That State also keeps the open elements' name lengths and whether the innermost
 * start tag still lacks its ">", which decides what the next child, attribute or end tag costs.
 * The clean_ string is scratch space that successive calls overwrite.
 */
#include "engine/reports/tree/MeteredTreeDoc.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "engine/reports/tree/TextSanitiser.h"
#include "engine/reports/tree/XmlText.h"

namespace orv {

namespace {

// "<!--" and "-->" around a comment.
constexpr uint64_t kCommentBytes = 7;

}  // namespace

// The first child pays for its parent's ">"; later children find the flag cleared and add nothing.
void MeteredTreeDoc::enterContent() {
    if (state_.startTagOpen) {
        state_.bytes += 1;  // ">"
        state_.startTagOpen = false;
    }
}

bool MeteredTreeDoc::startElement(int32_t, uint32_t, const char* tagName) {
    if (tagName == nullptr) return false;
    assignXmlName(clean_, tagName);
    enterContent();
    state_.bytes += 1 + clean_.size();  // "<name"
    state_.openNames.push_back(static_cast<uint32_t>(clean_.size()));
    state_.startTagOpen = true;
    return true;
}

bool MeteredTreeDoc::writeComment(const char* comment) {
    if (comment == nullptr) return false;
    assignXmlComment(clean_, comment);
    enterContent();
    state_.bytes += clean_.size() + kCommentBytes;
    return true;
}

bool MeteredTreeDoc::writeAttribute(const char* name, const char* value) {
    // An attribute goes only into a start tag still open (the document refuses it otherwise).
    if (name == nullptr || !state_.startTagOpen) return false;
    assignXmlName(clean_, name);
    // Taken before the value is weighed, since that call is handed clean_ too and may overwrite
    // the name.
    const uint64_t nameBytes = clean_.size();
    state_.bytes += nameBytes + 4 + xmlAttributeValueBytes(value != nullptr ? value : "", clean_);  // ' name=""'
    return true;
}

bool MeteredTreeDoc::writeNumericAttribute(const char* name, int32_t value) {
    char number[16];
    std::snprintf(number, sizeof number, "%d", static_cast<int>(value));
    return writeAttribute(name, number);
}

void MeteredTreeDoc::countTextElement(const char* tagName, uint64_t textBytes) {
    assignXmlName(clean_, tagName);
    enterContent();
    // A 2-byte name with 3 bytes of text gives 4 + 5 + 3 = 12, the length of "<id>abc</id>".
    state_.bytes += 2 * clean_.size() + 5 + textBytes;  // "<name>", "</name>"
}

bool MeteredTreeDoc::writeFormattedElement(const char* tagName, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    const std::string_view text = formatTreeValue(text_, format, args);
    va_end(args);
    if (tagName == nullptr) return false;
    countTextElement(tagName, xmlContentBytes(text, clean_));
    return true;
}

bool MeteredTreeDoc::writeStringUtf8Element(const char* tagName, const char* data, uint16_t length) {
    // Null data counts nothing yet succeeds, and it is tested before the name, so a null name
    // passes here too.
    if (data == nullptr) return true;
    if (tagName == nullptr) return false;
    // length is only an upper bound: the text ends at the first zero byte within it.
    const void* nul = std::memchr(data, '\0', length);
    const std::size_t n = nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - data) : length;
    countTextElement(tagName, xmlContentBytes(std::string_view(data, n), clean_));
    return true;
}

bool MeteredTreeDoc::writeHex(const char* tagName, const uint8_t* data, int32_t start, int32_t end) {
    if (tagName == nullptr) return false;
    countTextElement(tagName, xmlContentBytes(formatHexArray(text_, data, start, end), clean_));
    return true;
}

bool MeteredTreeDoc::writeHexDump(const char* tagName, const uint8_t* data, int32_t start, int32_t end) {
    if (tagName == nullptr) return false;
    countTextElement(tagName, xmlContentBytes(formatHexDump(text_, data, start, end), clean_));
    return true;
}

bool MeteredTreeDoc::endElement() {
    if (state_.openNames.empty()) return false;
    // "/>" for an element that got nothing, else "</name>".
    state_.bytes += state_.startTagOpen ? 2 : 3 + uint64_t(state_.openNames.back());
    state_.openNames.pop_back();
    // The parent now has a child, so its own end tag must take the long form.
    state_.startTagOpen = false;
    return true;
}

uint64_t MeteredTreeDoc::documentBytes(const State& state) {
    uint64_t bytes = kXmlDeclaration.size() + state.bytes + kXmlDocumentEnd.size();
    bool startTagOpen = state.startTagOpen;
    // Innermost first, because only that element can still end in "/>". With "A" holding a
    // just-opened "SI", this adds 2 + 4 bytes.
    for (auto name = state.openNames.rbegin(); name != state.openNames.rend(); ++name) {
        bytes += startTagOpen ? 2 : 3 + uint64_t(*name);
        startTagOpen = false;
    }
    return bytes;
}

}  // namespace orv
