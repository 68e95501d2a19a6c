#pragma once
// A UTF-8 XML file written element by element into its OutputFile, for the dumps that write
// many small elements per packet: no library call, allocation or formatting per node, only
// appends to one buffer that goes to the file in large blocks.
//
// The bytes are those a tree document (XmlTreeDoc, through libxml2's text writer) writes for the
// same calls, so a dump keeps its form whichever of the two writes it: the XML declaration on a
// line of its own, the elements without line breaks or indentation, an element without content
// closed as "<name/>", a text element always as "<name>text</name>", the document ended by a line
// break. Names and texts pass through the sanitiser first (see TextSanitiser.h), then a text is
// escaped as element content, through the one table of XmlText.h. So the file is well-formed
// whatever it is given.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/common/OutputFile.h"
#include "engine/reports/tree/ShortCopy.h"

namespace orv {

class BufferedXmlWriter {
public:
    // The buffer goes to the file once it holds this much: a block the file takes without
    // copying it.
    static constexpr std::size_t kFlushAt = OutputFile::kBufferSize;

    // Starts the document of path with its declaration. Null, reported, when the path is longer
    // than an XML tree document's path may be or the file cannot be created.
    static std::unique_ptr<BufferedXmlWriter> create(std::string_view path);

    // Dropped without finish(), the file is not left behind.
    ~BufferedXmlWriter() = default;
    BufferedXmlWriter(const BufferedXmlWriter&) = delete;
    BufferedXmlWriter& operator=(const BufferedXmlWriter&) = delete;

    // Opens an element; it stays open until endElement.
    void startElement(std::string_view name);
    // "<name>text</name>", even for an empty text.
    void writeTextElement(std::string_view name, std::string_view text);
    // "<name>markup</name>" for a text that the caller has escaped already, a character at a
    // time through xmlContentByte (XmlText.h): the bytes writeTextElement writes for that
    // printable text.
    void writeMarkupElement(std::string_view name, std::string_view markup);
    // Closes the innermost open element ("/>" when nothing was written into it); nothing when
    // none is open.
    void endElement();
    // Closes every open element, ends the document and puts the complete file in place; false
    // (reported, nothing left behind) when a write failed. Nothing may be written afterwards.
    bool finish();

    // The document's bytes so far, and at most those finish() would add now (the closing tags of
    // the open elements and the last line break): a file of at most size() + finishBytes() bytes.
    std::uint64_t size() const { return flushed_ + used_; }
    std::uint64_t finishBytes() const;
    // Bytes its writer may take back, for one that learns only once it has written something
    // whether it may keep it: from mark() on, nothing past the mark goes to the file. keep() lets
    // the marked bytes go; dropToMark() removes them and leaves the writer as it was at the mark.
    // What is written after the mark must close every element it opens.
    void mark();
    void keep();
    void dropToMark();

private:
    explicit BufferedXmlWriter(std::unique_ptr<OutputFile> file);

    // Where a text element's name stands in the buffer, for its closing tag.
    struct TextTag {
        std::size_t start;
        std::size_t length;
    };
    TextTag openTextElement(std::string_view name);
    void closeTextElement(TextTag tag);
    // Ends the start tag of the innermost element once something goes into it.
    void enterContent();
    void appendName(std::string_view name);
    void appendEscaped(std::string_view text);
    void flushIfFull();

    // The buffer: room(n) gives n writable bytes at its end (growing it when needed); put
    // appends. Plain copies, no library call per piece.
    char* room(std::size_t n) {
        if (capacity_ - used_ < n) grow(n);
        return buffer_.get() + used_;
    }
    void grow(std::size_t n);
    void put(std::string_view text) {
        copyShort(room(text.size()), text.data(), text.size());
        used_ += text.size();
    }
    void put(char c) {
        *room(1) = c;
        ++used_;
    }

    std::unique_ptr<OutputFile> file_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    std::uint64_t flushed_ = 0;  // bytes handed to the file
    // The mark: where the marked bytes start in the buffer, and whether a start tag was open there.
    bool marked_ = false;
    std::size_t markAt_ = 0;
    bool markTagOpen_ = false;
    std::size_t capacity_ = 0;
    std::vector<char> names_;              // the open elements' names, back to back
    std::vector<std::size_t> nameStarts_;  // where each open element's name starts in names_
    bool startTagOpen_ = false;
    std::string clean_;  // a text or a name that needed the sanitiser
};

}  // namespace orv
