#pragma once
// A tree document that hands every call on to another and counts what the calls carry, as the
// bytes of their XML form: an element's start and end tags, a leaf's text as the documents cut
// it, comments and attributes (texts that need escaping count as they stand). What one writer
// hands a document is the same whichever document it is (the engine's XML file, the desktop
// program's tree), so the count weighs a table once for all of them, and also where no file is
// written. The meter is the writer's for the length of one write: release() is not handed on.

#include <cstdint>

#include "engine/reports/tree/TreeTextFormat.h"
#include "orvane/TreeDoc.h"

namespace orv {

class MeteredTreeDoc final : public TreeDoc {
public:
    // target: borrowed, not null.
    explicit MeteredTreeDoc(TreeDoc& target) : target_(target) {}
    ~MeteredTreeDoc() override = default;
    MeteredTreeDoc(const MeteredTreeDoc&) = delete;
    MeteredTreeDoc& operator=(const MeteredTreeDoc&) = delete;

    bool startElement(int32_t iconId, uint32_t key, const char* tagName) override;
    bool writeComment(const char* comment) override;
    bool writeAttribute(const char* name, const char* value) override;
    bool writeNumericAttribute(const char* name, int32_t value) override;
    // Formats the values once (cut as every document cuts them) and hands on the text.
    bool writeFormattedElement(const char* tagName, const char* format, ...) override
#if defined(__GNUC__) || defined(__clang__)
        __attribute__((format(printf, 3, 4)))
#endif
        ;
    bool writeStringUtf8Element(const char* tagName, const char* data, uint16_t length) override;
    bool writeHex(const char* tagName, const uint8_t* data, int32_t start, int32_t end) override;
    bool writeHexDump(const char* tagName, const uint8_t* data, int32_t start, int32_t end) override;
    bool endElement() override;
    // Not handed on: the target stays open.
    void release() override {}

    // The bytes counted so far.
    uint64_t bytes() const { return bytes_; }

private:
    // An element's two tags around a text of textBytes.
    void countElement(const char* tagName, uint64_t textBytes);

    TreeDoc& target_;
    uint64_t bytes_ = 0;
    TreeTextBuffer text_{};
};

}  // namespace orv
