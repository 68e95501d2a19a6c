/*
 * Writes one XML document within two shared limits, one on open files and one on bytes. open takes
 * the frame's bytes and a file place, then starts the root element; from there each write method
 * goes through use, which locks, secures the file's place and calls the XmlTreeDoc. beginEntry and
 * endEntry bracket an element, reserving its largest size and then settling on the size measured.
 * release completes the document and deletes the object, so nothing may be called after it.
 */
#include "engine/handlers/carousel/CarouselDocument.h"

#include <mutex>

#include "engine/core/common/OutputBudget.h"
#include "engine/core/common/OutputFile.h"
#include "engine/core/common/PathHelpers.h"
#include "engine/handlers/carousel/CarouselOutputSink.h"
#include "engine/reports/tree/XmlTreeDoc.h"

namespace orv {

OpenFileBudget& CarouselDocument::openFiles()
{
    static OpenFileBudget budget(kOpenLimit);
    return budget;
}

CarouselDocumentPtr CarouselDocument::open(const std::string& folder, const char* fileName, const char* rootTag,
                                           OpenFileBudget& budget, OutputBudget* bytes)
{
    const std::string path = folder + "/" + fileName;
    if (path.size() > CarouselOutputSink::kMaxPathChars) {
        reportPathTooLong(path);
        return nullptr;
    }
    CarouselDocumentPtr document(new CarouselDocument(budget, bytes));
    CarouselDocument& self = *document;
    // The frame is taken before a folder or file is made, so a refused document leaves nothing on
    // disk. It is still returned, and its writes give false because doc_ stays null.
    if (bytes != nullptr && !bytes->take(kFrameBytes, 0)) {
        self.limitReached_ = true;
        return document;
    }
    makeDirectoryPath(folder);
    {
        // The guard has its own block: on the failure return it unlocks before document is
        // destroyed, and startElement below locks again through use.
        std::lock_guard lock(self.fileMutex());
        budget.reserve(self);
        self.doc_ = newXmlTreeDoc(path.c_str());
        if (self.doc_ == nullptr) {
            budget.release(self);
            if (bytes != nullptr)
                bytes->give(kFrameBytes);
            return nullptr;  // released without a document
        }
    }
    self.startElement(0, 0, rootTag);
    return document;
}

OutputFile* CarouselDocument::openFile()
{
    return doc_ != nullptr ? &doc_->file() : nullptr;
}

template <class Write>
bool CarouselDocument::use(Write&& write)
{
    std::lock_guard lock(fileMutex());
    if (doc_ == nullptr)
        return false;
    OutputFile& file = doc_->file();
    if (file.isSuspended())
        budget_.reserve(*this);  // the call may open it again
    const bool written = write(*doc_);
    // A failed file gives up its place to others; a working one is marked as just used, which puts
    // off its being closed.
    if (file.failed())
        budget_.release(*this);
    else
        budget_.touch(*this);
    return written;
}

bool CarouselDocument::beginEntry()
{
    if (limitReached_)
        return false;
    if (bytes_ == nullptr)
        return true;
    // The largest size is reserved up front because the real one is known only after writing.
    // limitReached_ makes a refusal final, even if bytes come back later.
    if (!bytes_->take(kEntryBytes, 0)) {
        limitReached_ = true;
        return false;
    }
    inEntry_ = use([this](XmlTreeDoc& doc) {
        entryStart_ = doc.size();
        return true;
    });
    if (!inEntry_)
        bytes_->give(kEntryBytes);
    return true;
}

void CarouselDocument::endEntry()
{
    if (!inEntry_)
        return;
    inEntry_ = false;
    uint64_t written = 0;
    // With a size of 1000 at the start and 1600 now, written is 600, which settle sets against the
    // 262144 bytes reserved.
    use([&](XmlTreeDoc& doc) {
        written = doc.size() - entryStart_;
        return true;
    });
    // An entry never writes more than kEntryBytes; should one, what it wrote past them is taken
    // while the budget has room, and the next entry finds the budget as it is.
    if (!bytes_->settle(kEntryBytes, written))
        limitReached_ = true;
}

bool CarouselDocument::startElement(int32_t iconId, uint32_t key, const char* tagName)
{
    return use([&](XmlTreeDoc& doc) { return doc.startElement(iconId, key, tagName); });
}

bool CarouselDocument::writeComment(const char* comment)
{
    return use([&](XmlTreeDoc& doc) { return doc.writeComment(comment); });
}

bool CarouselDocument::writeAttribute(const char* name, const char* value)
{
    return use([&](XmlTreeDoc& doc) { return doc.writeAttribute(name, value); });
}

bool CarouselDocument::writeNumericAttribute(const char* name, int32_t value)
{
    return use([&](XmlTreeDoc& doc) { return doc.writeNumericAttribute(name, value); });
}

bool CarouselDocument::writeFormattedElement(const char* tagName, const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    // use calls the lambda at most once, so args is read at most once; the result is kept so that
    // va_end still runs when there is no document.
    const bool written = use([&](XmlTreeDoc& doc) { return doc.vwriteFormattedElement(tagName, format, args); });
    va_end(args);
    return written;
}

bool CarouselDocument::writeStringUtf8Element(const char* tagName, const char* data, uint16_t length)
{
    return use([&](XmlTreeDoc& doc) { return doc.writeStringUtf8Element(tagName, data, length); });
}

bool CarouselDocument::writeHex(const char* tagName, const uint8_t* data, int32_t start, int32_t end)
{
    return use([&](XmlTreeDoc& doc) { return doc.writeHex(tagName, data, start, end); });
}

bool CarouselDocument::writeHexDump(const char* tagName, const uint8_t* data, int32_t start, int32_t end)
{
    return use([&](XmlTreeDoc& doc) { return doc.writeHexDump(tagName, data, start, end); });
}

bool CarouselDocument::endElement()
{
    return use([](XmlTreeDoc& doc) { return doc.endElement(); });
}

void CarouselDocument::release()
{
    {
        std::lock_guard lock(fileMutex());
        if (doc_ != nullptr) {
            if (doc_->file().isSuspended())
                budget_.reserve(*this);  // completing opens it once more
            doc_->release();
            doc_ = nullptr;
        }
        // Leaves the budget before the object is deleted, also when no file was ever made. The
        // guard's block ends first, so no unlock follows the deletion.
        budget_.release(*this);
    }
    delete this;
}

}  // namespace orv
