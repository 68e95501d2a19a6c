#pragma once

// One of a carousel's XML documents ("UserNetworkMessages.xml", "StreamEvents.xml"): written while
// the carousel runs, completed when it stops. However many carousels a scan has, only a bounded
// number of these documents hold a file descriptor at once: each is a member of one open-file
// budget (OpenFileBudget), which closes the file of the document used least recently (its bytes
// written out) when another needs a place; that document's next write opens its file again to
// append. A file that cannot be made or opened again (no descriptor left, say) is reported as a
// file not written, and its document writes nothing more.
//
// The documents of a scan's carousels take their bytes from one budget of the scan (a stream
// decides how many messages a carousel sends: each of them writes up to 15 bytes of XML per byte
// of input). A document takes its frame (the declaration, its root's start and end tags) when it
// opens, and each entry (a message or a section: one element below the root) is begun only while
// the budget has room for the largest an entry can be, and takes what it really wrote when it
// ends. Once the budget refuses an entry the document takes none any more; released, it ends as a
// whole, well-formed document of the entries before. A document whose frame the budget refuses
// has no file and takes no entry.
//
// The document is a TreeDoc over an XmlTreeDoc: every call takes the document's place in the
// open-file budget first, so that budget never closes its file in the middle of a call.
//
// Threads: written by one thread at a time (the carousel dispatch thread, then the thread that
// stops the handler); the open-file budget may close the file from another document's thread,
// never during a call.

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/common/OpenFileBudget.h"
#include "engine/reports/tree/TreeDocPtr.h"

namespace orv {

class CarouselDocument;
class OutputBudget;
class XmlTreeDoc;

using CarouselDocumentPtr = std::unique_ptr<CarouselDocument, TreeDocRelease>;

class CarouselDocument final : public TreeDoc, public OpenFileBudget::Member {
public:
    // Carousel documents open at once, whatever the number of carousels.
    static constexpr size_t kOpenLimit = 64;
    // The budget every carousel document of the process shares.
    static OpenFileBudget& openFiles();
    // What a document's frame takes of the byte budget: at least its declaration and its root's
    // start and end tags (the roots' names are short).
    static constexpr uint64_t kFrameBytes = 256;
    // What an entry may write at most: the element of one message or section, whose bytes (at
    // most 4096) each give at most a few dozen bytes of XML, every byte list and dump within it
    // cut at about a thousand characters.
    static constexpr uint64_t kEntryBytes = uint64_t(256) << 10;

    // fileName in folder (made when missing) with its root element started. Null when the path is
    // longer than a carousel's paths may be or the file cannot be created (both reported). bytes:
    // the byte budget of the scan's carousel documents (none: no limit); when it has no room for
    // the frame, the document has no file and takes no entry.
    static CarouselDocumentPtr open(const std::string& folder, const char* fileName, const char* rootTag,
                                    OpenFileBudget& budget = openFiles(), OutputBudget* bytes = nullptr);

    // An entry begins: true when the writer may write it, false when the document takes no entry
    // any more (the byte budget refused this one or one before). Each true is followed by
    // endEntry once the entry's element is written whole.
    bool beginEntry();
    void endEntry();
    // Whether the byte budget refused an entry (or the frame).
    bool limitReached() const { return limitReached_; }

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
    // Completes the file (it gets its real name) and frees the document.
    void release() override;

private:
    CarouselDocument(OpenFileBudget& budget, OutputBudget* bytes) : budget_(budget), bytes_(bytes) {}
    ~CarouselDocument() override = default;

    OutputFile* openFile() override;
    // Calls write on the document with its file open (or free to open again); false without a
    // document.
    template <class Write>
    bool use(Write&& write);

    OpenFileBudget& budget_;
    OutputBudget* bytes_;
    XmlTreeDoc* doc_ = nullptr;  // under fileMutex(); released by release()
    // The writer's own (one thread at a time).
    bool limitReached_ = false;
    bool inEntry_ = false;
    uint64_t entryStart_ = 0;  // the document's size when the entry began
};

}  // namespace orv
