#pragma once
// A tree document that records every operation as one line, for comparing what the MHEG-5
// decoder prints with an expected list, and that checks the document stays balanced:
//   "+name"        startElement
//   "-"            endElement
//   "name=text"    writeFormattedElement
//   "hex name=t"   writeHex
//   "dump name=t"  writeHexDump
// Anything else the decoder never writes (comments, attributes, UTF-8 elements) is recorded with
// a leading '!' and counts as a fault. Needs no test framework, so the fuzzer uses it too.

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/reports/tree/TreeTextFormat.h"
#include "orvane/TreeDoc.h"

namespace orv::mheg5::test {

class MhegRecordingDoc final : public TreeDoc {
public:
    explicit MhegRecordingDoc(bool record = true) : record_(record) {}

    bool startElement(int32_t iconId, uint32_t key, const char* tagName) override {
        if (iconId != 0 || key != 0 || tagName == nullptr) fault_ = true;
        if (depth_ == 0 && ++roots_ > 1) fault_ = true;  // one root element only
        ++depth_;
        ++opened_;
        if (record_) ops_.push_back(std::string("+") + tagName);
        return true;
    }
    bool writeComment(const char*) override { return unexpected("!comment"); }
    bool writeAttribute(const char*, const char*) override { return unexpected("!attribute"); }
    bool writeNumericAttribute(const char*, int32_t) override { return unexpected("!attribute"); }
    bool writeFormattedElement(const char* tagName, const char* format, ...) override
        __attribute__((format(printf, 3, 4))) {
        if (!record_) return leaf(tagName, "", {});
        std::va_list args;
        va_start(args, format);
        const std::string_view text = formatTreeValue(buffer_, format, args);
        va_end(args);
        return leaf(tagName, "", text);
    }
    bool writeStringUtf8Element(const char*, const char*, uint16_t) override { return unexpected("!utf8"); }
    bool writeHex(const char* tagName, const uint8_t* data, int32_t start, int32_t end) override {
        return leaf(tagName, "hex ", record_ ? formatHexArray(buffer_, data, start, end) : std::string_view());
    }
    bool writeHexDump(const char* tagName, const uint8_t* data, int32_t start, int32_t end) override {
        return leaf(tagName, "dump ", record_ ? formatHexDump(buffer_, data, start, end) : std::string_view());
    }
    bool endElement() override {
        if (depth_ == 0) {
            fault_ = true;
        } else {
            --depth_;
        }
        if (record_) ops_.push_back("-");
        return true;
    }
    void release() override {}

    // Every element opened was closed, inside one root, and nothing else was written.
    bool balanced() const { return !fault_ && depth_ == 0; }
    const std::vector<std::string>& ops() const { return ops_; }
    long opened() const { return opened_; }

private:
    bool leaf(const char* name, const char* kind, std::string_view text) {
        if (depth_ == 0 || name == nullptr) fault_ = true;
        if (record_) ops_.push_back(std::string(kind) + (name != nullptr ? name : "") + "=" + std::string(text));
        return true;
    }
    bool unexpected(const char* what) {
        fault_ = true;
        if (record_) ops_.push_back(what);
        return false;
    }

    bool record_;
    std::vector<std::string> ops_;
    int depth_ = 0;
    int roots_ = 0;
    long opened_ = 0;
    bool fault_ = false;
    TreeTextBuffer buffer_{};
};

}  // namespace orv::mheg5::test
