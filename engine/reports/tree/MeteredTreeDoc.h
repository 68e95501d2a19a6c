#pragma once
// A tree document that writes nothing and weighs its calls: the bytes an XmlTreeDoc's file takes
// for them, escapes and all (one table, XmlText.h, escapes for both), so that a writer can be
// weighed before it writes and be written only when it fits a budget. What one writer hands a
// document is the same whichever document it is (the engine's XML file, the desktop program's
// tree), so the weight holds for all of them, also where no file is written.
//
// A meter can start from where another stopped (its State): a document's meter weighs each
// table from where the document stands, as an empty element "<SI/>" that gets a first child
// grows to "<SI>...</SI>".

#include <cstdint>
#include <string>
#include <vector>

#include "engine/reports/tree/TreeTextFormat.h"
#include "orvane/TreeDoc.h"

namespace orv {

class MeteredTreeDoc final : public TreeDoc {
public:
    // Where a document stands: what its calls weigh and the elements still open.
    struct State {
        uint64_t bytes = 0;                 // the calls so far
        std::vector<uint32_t> openNames;    // the open elements' name lengths, outermost first
        bool startTagOpen = false;          // the innermost one's start tag is not closed yet
    };

    MeteredTreeDoc() = default;
    explicit MeteredTreeDoc(State state) : state_(std::move(state)) {}
    ~MeteredTreeDoc() override = default;
    MeteredTreeDoc(const MeteredTreeDoc&) = delete;
    MeteredTreeDoc& operator=(const MeteredTreeDoc&) = delete;

    bool startElement(int32_t iconId, uint32_t key, const char* tagName) override;
    bool writeComment(const char* comment) override;
    bool writeAttribute(const char* name, const char* value) override;
    bool writeNumericAttribute(const char* name, int32_t value) override;
    bool writeFormattedElement(const char* tagName, const char* format, ...) override
#if defined(__GNUC__) || defined(__clang__)
        __attribute__((format(printf, 3, 4)))
#endif
        ;
    bool writeStringUtf8Element(const char* tagName, const char* data, uint16_t length) override;
    bool writeHex(const char* tagName, const uint8_t* data, int32_t start, int32_t end) override;
    bool writeHexDump(const char* tagName, const uint8_t* data, int32_t start, int32_t end) override;
    bool endElement() override;
    // Nothing to free: the meter is its owner's.
    void release() override {}

    const State& state() const { return state_; }
    // What the calls so far weigh.
    uint64_t bytes() const { return state_.bytes; }
    // The file of a document of these calls, ended now: its declaration, the calls, the end tags
    // of the elements still open and the line break that ends it.
    uint64_t documentBytes() const { return documentBytes(state_); }
    static uint64_t documentBytes(const State& state);

private:
    // A child of the innermost open element begins: its start tag closes.
    void enterContent();
    // "<name>text</name>" of a text of textBytes as the file holds it.
    void countTextElement(const char* tagName, uint64_t textBytes);

    State state_;
    TreeTextBuffer text_{};
    std::string clean_;
};

}  // namespace orv
