#pragma once
// A tree document written as indented text markup (see TextMarkupWriter). Comments, attributes
// and UTF-8 string elements are not part of the text form and are dropped.

#include <memory>

#include "engine/reports/tree/TextMarkupWriter.h"
#include "engine/reports/tree/TreeTextFormat.h"
#include "orvane/TreeDoc.h"

namespace orv {

class TextTreeDoc final : public TreeDoc {
public:
    bool startElement(int32_t iconId, uint32_t key, const char* tagName) override;
    // Dropped; false.
    bool writeComment(const char* comment) override;
    // Dropped; true.
    bool writeAttribute(const char* name, const char* value) override;
    bool writeNumericAttribute(const char* name, int32_t value) override;
    bool writeFormattedElement(const char* tagName, const char* format, ...) override
#if defined(__GNUC__) || defined(__clang__)
        __attribute__((format(printf, 3, 4)))
#endif
        ;
    // Dropped; false.
    bool writeStringUtf8Element(const char* tagName, const char* data, uint16_t length) override;
    bool writeHex(const char* tagName, const uint8_t* data, int32_t start, int32_t end) override;
    bool writeHexDump(const char* tagName, const uint8_t* data, int32_t start, int32_t end) override;
    bool endElement() override;
    void release() override;

private:
    friend TextTreeDoc* newTextTreeDoc(const char* path);
    explicit TextTreeDoc(std::unique_ptr<TextMarkupWriter> writer) : writer_(std::move(writer)) {}
    ~TextTreeDoc() override = default;

    std::unique_ptr<TextMarkupWriter> writer_;
    TreeTextBuffer text_{};
};

// Starts the file of path; null when the path is null or the file cannot be created (reported).
// The document frees itself in release(), which puts the complete file in place or, when a write
// failed, removes it.
TextTreeDoc* newTextTreeDoc(const char* path);

}  // namespace orv
