#pragma once

// One of a carousel's XML documents ("UserNetworkMessages.xml", "StreamEvents.xml"): written while
// the carousel runs, completed when it stops. However many carousels a scan has, only a bounded
// number of these documents hold a file descriptor at once: each is a member of one open-file
// budget (OpenFileBudget), which closes the file of the document used least recently (its bytes
// written out) when another needs a place; that document's next write opens its file again to
// append. A file that cannot be made or opened again (no descriptor left, say) is reported as a
// file not written, and its document writes nothing more.
//
// The document is a TreeDoc over an XmlTreeDoc: every call takes the document's place in the
// budget first, so the budget never closes its file in the middle of a call.
//
// Threads: written by one thread at a time (the carousel dispatch thread, then the thread that
// stops the handler); the budget may close the file from another document's thread, never during
// a call.

#include <cstdarg>
#include <cstddef>
#include <string>

#include "engine/core/common/OpenFileBudget.h"
#include "engine/reports/tree/TreeDocPtr.h"

namespace orv {

class XmlTreeDoc;

class CarouselDocument final : public TreeDoc, public OpenFileBudget::Member {
public:
    // Carousel documents open at once, whatever the number of carousels.
    static constexpr size_t kOpenLimit = 64;
    // The budget every carousel document of the process shares.
    static OpenFileBudget& openFiles();

    // fileName in folder (made when missing) with its root element started. Null when the path is
    // longer than a carousel's paths may be or the file cannot be created (both reported).
    static TreeDocPtr open(const std::string& folder, const char* fileName, const char* rootTag,
                           OpenFileBudget& budget = openFiles());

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
    explicit CarouselDocument(OpenFileBudget& budget) : budget_(budget) {}
    ~CarouselDocument() override = default;

    OutputFile* openFile() override;
    // Calls write on the document with its file open (or free to open again); false without a
    // document.
    template <class Write>
    bool use(Write&& write);

    OpenFileBudget& budget_;
    XmlTreeDoc* doc_ = nullptr;  // under fileMutex(); released by release()
};

}  // namespace orv
