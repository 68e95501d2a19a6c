#pragma once
// A tree document written as a UTF-8 XML file through libxml2's text writer: the XML
// declaration followed by all elements, without line breaks or indentation between them.
// Every text, comment and name passes through the sanitiser first, so the file is well-formed
// XML whatever the stream or the input name holds.

#include <string>

#include "engine/reports/tree/TreeTextFormat.h"
#include "orvane/TreeDoc.h"

typedef struct _xmlTextWriter* xmlTextWriterPtr;

namespace orv {

class XmlTreeDoc final : public TreeDoc {
public:
    static constexpr std::size_t kMaxPathLength = 1023;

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
    void release() override;

    const std::string& path() const { return path_; }

private:
    friend XmlTreeDoc* newXmlTreeDoc(const char* path);

// Says on the console that the document of path is not written because its path does not fit
// its limit (only the start of the path is shown).
void reportPathTooLong(std::string_view path);
    XmlTreeDoc(std::string path, xmlTextWriterPtr writer) : path_(std::move(path)), writer_(writer) {}
    ~XmlTreeDoc() override = default;

    bool writeTextElement(const char* tagName, std::string_view text);

    std::string path_;
    xmlTextWriterPtr writer_;
    TreeTextBuffer text_{};
    std::string name_;   // sanitised element or attribute name
    std::string clean_;  // sanitised text
};

// Opens path for writing and starts the document (encoding "UTF-8"), under the process-wide
// document lock. Null when the path is null or longer than 1023 characters (said on the
// console: a cut path would name another file) or the file cannot be opened or started.
// The document frees itself in release().
XmlTreeDoc* newXmlTreeDoc(const char* path);

// Says on the console that the document of path is not written because its path does not fit
// its limit (only the start of the path is shown).
void reportPathTooLong(std::string_view path);

}  // namespace orv
