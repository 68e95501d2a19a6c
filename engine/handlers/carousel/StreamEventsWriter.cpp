/*
 * Writes each stream descriptor section it is given as one entry of a document, reusing parsed_
 * for the reading; the entry is begun before the first element and ended after the last.
 */
#include "engine/handlers/carousel/StreamEventsWriter.h"

#include "engine/handlers/carousel/CarouselDocument.h"
#include "engine/handlers/carousel/UserNetworkMessagesWriter.h"

namespace orv {

StreamEventsWriter::StreamEventsWriter(const std::string& folder, OutputBudget* bytes)
    : doc_(CarouselDocument::open(folder, kFileName, "DSMCCDescriptorList", CarouselDocument::openFiles(), bytes))
{
}

void StreamEventsWriter::close()
{
    // The destructor calls close as well, so a second call must find no document and do nothing.
    if (!doc_)
        return;
    doc_->endElement();
    doc_.reset();
}

void StreamEventsWriter::writeSection(const DsmccSectionView& section)
{
    const StreamDescriptorSection* parsed = StreamDescriptorSection::parse(parsed_, &section);
    if (!doc_ || parsed == nullptr)
        return;
    // A refused entry is only counted; returning here keeps endEntry paired with a begun entry.
    if (!doc_->beginEntry()) {
        notWritten_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    TreeDoc& doc = *doc_;
    {
        TreeElement element(doc, "Section");
        doc.writeFormattedElement("TableId", "0x%x", unsigned(parsed->getTableId()));
        doc.writeFormattedElement("TableIdExtension", "0x%x", unsigned(parsed->getTableIdExtension()));
        doc.writeFormattedElement("EventId", "0x%x", unsigned(parsed->getEventId()));
        doc.writeFormattedElement("DoItNow", "%s", parsed->isDoItNow() ? "TRUE" : "FALSE");
        writeDescriptorLoop(doc, parsed->getDescriptors());
    }
    doc_->endEntry();
}

}  // namespace orv
