#pragma once

#include <cstdint>

#include "orvane/Export.h"

namespace orv {

// One tree document: a tree of named elements whose leaves carry a text value,
// with optional attributes and comments. Written from the root down, every
// startElement balanced by one endElement, by one thread at a time.
//
// The operations are called by position; their order is part of the contract.
// Every result but that of release is true on success. Texts are NUL-terminated
// and only read during the call. iconId tells a tree view which picture to show
// beside the node (file documents ignore it); key is 0 in every engine call.
class ORVANE_API TreeDoc {
public:
    // Opens a child element of the element now open.
    virtual bool startElement(int32_t iconId, uint32_t key, const char* tagName) = 0;
    virtual bool writeComment(const char* comment) = 0;
    // An attribute of the element just opened, before anything is written into it.
    virtual bool writeAttribute(const char* name, const char* value) = 0;
    // The same with the value written in signed decimal.
    virtual bool writeNumericAttribute(const char* name, int32_t value) = 0;
    // A complete leaf element whose text is the printf-formatted values, cut at 1020 characters.
    virtual bool writeFormattedElement(const char* tagName, const char* format, ...)
#if defined(__GNUC__) || defined(__clang__)
        __attribute__((format(printf, 3, 4)))
#endif
        = 0;
    // A complete leaf element whose text is the UTF-8 string in data (up to its first
    // NUL, never more than length bytes).
    virtual bool writeStringUtf8Element(const char* tagName, const char* data, uint16_t length) = 0;
    // A leaf element listing data[start] .. data[end-1] as "0xAB" joined by ",".
    virtual bool writeHex(const char* tagName, const uint8_t* data, int32_t start, int32_t end) = 0;
    // A leaf element with the same bytes as printable characters, others as '.'.
    virtual bool writeHexDump(const char* tagName, const uint8_t* data, int32_t start, int32_t end) = 0;
    // Closes the element opened last.
    virtual bool endElement() = 0;
    // Finishes the document and frees it; the pointer is invalid afterwards.
    virtual void release() = 0;

protected:
    TreeDoc() = default;
    virtual ~TreeDoc() = default;
    TreeDoc(const TreeDoc&) = default;
    TreeDoc& operator=(const TreeDoc&) = default;
};

} // namespace orv
