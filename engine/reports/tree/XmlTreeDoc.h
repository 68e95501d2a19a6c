#pragma once
// A tree document written as a UTF-8 XML file through libxml2's text writer: the XML
// declaration followed by all elements, without line breaks or indentation between them.
// Every text, comment and name passes through the sanitiser first, so the file is well-formed
// XML whatever the stream or the input name holds; texts and attribute values are then escaped
// through the table of XmlText.h (the forms libxml2 gives them), which also weighs documents
// before they are written (MeteredTreeDoc). The bytes go through an OutputFile: the
// document appears under its name only once release() has written all of it, and a document
// that cannot be written is reported by its path and the system's reason (libxml2 never sees
// the failure, so none of its own error text reaches the console).

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/common/OutputFile.h"
#include "engine/reports/tree/TreeDocPtr.h"
#include "engine/reports/tree/TreeTextFormat.h"

typedef struct _xmlTextWriter* xmlTextWriterPtr;

namespace orv {

class XmlTreeDoc final : public DroppableTreeDoc {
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
    // Frees the document without putting its file in place (its temporary is removed).
    void drop() override;

    // writeFormattedElement with its values as a va_list.
    bool vwriteFormattedElement(const char* tagName, const char* format, std::va_list args);

    const std::string& path() const { return path_; }
    // Where the bytes go: a writer that keeps many documents going but only a few open may
    // suspend it between two calls (its next write opens it again).
    OutputFile& file() { return *file_; }
    // The document's bytes so far (what the XML writer still holds goes to the file first).
    std::uint64_t size();

private:
    friend XmlTreeDoc* newXmlTreeDoc(const char* path);
    explicit XmlTreeDoc(std::unique_ptr<OutputFile> file) : path_(file->path()), file_(std::move(file)) {}
    ~XmlTreeDoc() override = default;

    bool writeTextElement(const char* tagName, std::string_view text);

    std::string path_;
    std::unique_ptr<OutputFile> file_;
    xmlTextWriterPtr writer_ = nullptr;
    TreeTextBuffer text_{};
    std::string name_;   // sanitised element or attribute name
    std::string clean_;    // sanitised text
    std::string escaped_;  // a text as the file holds it
};

// Starts the document of path (encoding "UTF-8"), under the process-wide document lock. Null
// when the path is null, longer than 1023 characters (reported: a cut path would name another
// file) or the file cannot be created (reported). The document frees itself in release(), which
// puts the complete file in place or, when a write failed, removes it, or in drop(), which removes
// it.
XmlTreeDoc* newXmlTreeDoc(const char* path);

// Reports a document not written because its path does not fit its limit.
void reportPathTooLong(std::string_view path);

}  // namespace orv
