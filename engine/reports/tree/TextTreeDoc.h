#pragma once
// A tree document written as indented text markup (see TextMarkupWriter). Comments, attributes
// and UTF-8 string elements are not part of the text form and are dropped.

#include <cstdint>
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

    // For a caller that keeps the file only within a number of bytes (see TextMarkupWriter): past
    // the limit release() drops the file.
    void setByteLimit(std::uint64_t limit) { writer_->setByteLimit(limit); }
    std::uint64_t size() const { return writer_->size(); }
    // What closing every element still open would add to the file.
    std::uint64_t closingBytes() const { return writer_->closingBytes(); }
    bool withinLimit() const { return writer_->withinLimit(); }
    // Frees the document without putting its file in place (nothing is left behind).
    void discard();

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
