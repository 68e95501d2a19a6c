#include "engine/reports/tree/MeteredTreeDoc.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>

namespace orv {

namespace {

// "<>" and "</>" around a name; a comment's "<!---->"; an attribute's ' ="" '.
constexpr uint64_t kTagBytes = 5;
constexpr uint64_t kCommentBytes = 7;
constexpr uint64_t kAttributeBytes = 4;
// What a hex list shows of one byte ("0xAB,"), and of how many bytes at most.
constexpr uint64_t kHexItemBytes = 5;
// A signed 32-bit value in decimal at most.
constexpr uint64_t kNumberBytes = 11;

uint64_t length(const char* text) { return text != nullptr ? std::strlen(text) : 0; }

uint64_t rangeBytes(int32_t start, int32_t end) { return start >= 0 && end > start ? uint64_t(end - start) : 0; }

}  // namespace

void MeteredTreeDoc::countElement(const char* tagName, uint64_t textBytes)
{
    bytes_ += 2 * length(tagName) + kTagBytes + textBytes;
}

bool MeteredTreeDoc::startElement(int32_t iconId, uint32_t key, const char* tagName)
{
    countElement(tagName, 0);
    return target_.startElement(iconId, key, tagName);
}

bool MeteredTreeDoc::writeComment(const char* comment)
{
    bytes_ += length(comment) + kCommentBytes;
    return target_.writeComment(comment);
}

bool MeteredTreeDoc::writeAttribute(const char* name, const char* value)
{
    bytes_ += length(name) + length(value) + kAttributeBytes;
    return target_.writeAttribute(name, value);
}

bool MeteredTreeDoc::writeNumericAttribute(const char* name, int32_t value)
{
    bytes_ += length(name) + kNumberBytes + kAttributeBytes;
    return target_.writeNumericAttribute(name, value);
}

bool MeteredTreeDoc::writeFormattedElement(const char* tagName, const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    const std::string_view text = formatTreeValue(text_, format, args);
    va_end(args);
    countElement(tagName, text.size());
    return target_.writeFormattedElement(tagName, "%s", text.data());
}

bool MeteredTreeDoc::writeStringUtf8Element(const char* tagName, const char* data, uint16_t length)
{
    countElement(tagName, data != nullptr ? ::strnlen(data, length) : 0);
    return target_.writeStringUtf8Element(tagName, data, length);
}

bool MeteredTreeDoc::writeHex(const char* tagName, const uint8_t* data, int32_t start, int32_t end)
{
    countElement(tagName, data != nullptr ? std::min<uint64_t>(rangeBytes(start, end), kTreeHexItemsListed) * kHexItemBytes : 0);
    return target_.writeHex(tagName, data, start, end);
}

bool MeteredTreeDoc::writeHexDump(const char* tagName, const uint8_t* data, int32_t start, int32_t end)
{
    countElement(tagName, data != nullptr ? std::min<uint64_t>(rangeBytes(start, end), kHexDumpLength) : 0);
    return target_.writeHexDump(tagName, data, start, end);
}

bool MeteredTreeDoc::endElement()
{
    return target_.endElement();
}

}  // namespace orv
