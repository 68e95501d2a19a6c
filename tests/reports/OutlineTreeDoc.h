#pragma once
// A TreeDoc for tests that records what a writer sends as the same outline xmlOutline gives
// for an XML file (one line per node, two spaces per depth, "name: text" for leaves,
// "@name=value" for attributes, "#comment: text"), plus the icon id of each opened element.
// It stands in for the desktop program's tree view.

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/reports/tree/TreeTextFormat.h"
#include "orvane/TreeDoc.h"
#include "orvane/Views.h"

namespace orv::testing {

class OutlineTreeDoc final : public TreeDoc {
public:
    struct Opened { std::string name; int32_t iconId; };

    bool startElement(int32_t iconId, uint32_t, const char* tagName) override {
        line(tagName);
        opened.push_back({tagName, iconId});
        ++depth_;
        if (onStart) onStart(tagName);
        return true;
    }
    bool writeComment(const char* comment) override { line(std::string("#comment: ") + comment); return true; }
    bool writeAttribute(const char* name, const char* value) override {
        line(std::string("@") + name + "=" + value);
        return true;
    }
    bool writeNumericAttribute(const char* name, int32_t value) override {
        return writeAttribute(name, std::to_string(value).c_str());
    }
    bool writeFormattedElement(const char* tagName, const char* format, ...) override
        __attribute__((format(printf, 3, 4))) {
        std::va_list args;
        va_start(args, format);
        const std::string_view text = formatTreeValue(buf_, format, args);
        va_end(args);
        leaf(tagName, std::string(text));
        return true;
    }
    bool writeStringUtf8Element(const char* tagName, const char* data, uint16_t length) override {
        if (data == nullptr) return true;
        std::size_t n = 0;
        while (n < length && data[n] != '\0') ++n;
        leaf(tagName, std::string(data, n));
        return true;
    }
    bool writeHex(const char* tagName, const uint8_t* data, int32_t start, int32_t end) override {
        leaf(tagName, std::string(formatHexArray(buf_, data, start, end)));
        return true;
    }
    bool writeHexDump(const char* tagName, const uint8_t* data, int32_t start, int32_t end) override {
        leaf(tagName, std::string(formatHexDump(buf_, data, start, end)));
        return true;
    }
    bool endElement() override {
        if (depth_ > 0) --depth_;
        ++ended;
        return true;
    }
    void release() override { released = true; }

    std::string outline;
    std::vector<Opened> opened;
    // Called with the name of each element as it is opened (tests act at a given element).
    std::function<void(const std::string&)> onStart;
    int ended = 0;
    bool released = false;
    int depth() const { return depth_; }

private:
    void line(const std::string& text) { outline += std::string(static_cast<std::size_t>(depth_) * 2, ' ') + text + "\n"; }
    void leaf(const char* name, const std::string& text) {
        line(std::string(name) + (text.empty() ? "" : ": " + text));
    }

    int depth_ = 0;
    TreeTextBuffer buf_{};
};

// A tree view whose documents are OutlineTreeDocs kept for inspection.
class OutlineTreeView final : public SITreeView {
public:
    TreeDoc* createDocument(const char* name) override {
        names.push_back(name != nullptr ? name : "");
        docs.push_back(std::make_unique<OutlineTreeDoc>());
        return docs.back().get();
    }
    int32_t release() override { return 0; }

    std::vector<std::string> names;
    std::vector<std::unique_ptr<OutlineTreeDoc>> docs;
};

}  // namespace orv::testing
