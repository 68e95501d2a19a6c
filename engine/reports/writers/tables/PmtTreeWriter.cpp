/*
 * Writes a program map table as a subtree: header fields, program descriptors, then one "ES" per
 * elementary stream with its type, PID and descriptors. Each stream passes through
 * elementaryStreamIcon, which asks the component classifier what it carries and returns the icon
 * for its element. Without names the stream loop is left empty, but the rest of the table is still
 * written.
 */
#include "engine/reports/writers/tables/PmtTreeWriter.h"

#include "engine/model/classify/ComponentClassifier.h"
#include "engine/reports/writers/tables/TableTreeParts.h"
#include "engine/si/tables/PmtTable.h"

namespace orv {

namespace {

constexpr uint8_t kPmtTableId = 0x02;

}  // namespace

// The order of the tests settles streams that match several kinds: one seen as audio that also has
// a subtitling descriptor gets 4, not 5. Moving a test changes the icons of such streams.
int32_t elementaryStreamIcon(PmtStream& stream) {
    ComponentClassifier classifier;
    // The classifier answers for the entry set here, so this must come before the first question.
    classifier.setEntry(&stream);
    if (classifier.isVideo()) return 3;
    if (classifier.isAudio()) return 4;
    if (classifier.hasSubtitlingDescriptor()) return 5;
    if (classifier.hasTeletextDescriptor() || classifier.hasVbiDataDescriptor()) return 6;
    if (classifier.isDsmcc() || classifier.hasRelatedContentDescriptor() || classifier.hasApplicationSignalling())
        return 7;
    return 12;
}

int32_t PmtTreeWriter::write(TreeDoc* doc) {
    if (doc == nullptr) return 0;
    doc->startElement(kTableIcon, 0, "PMT");
    // An attribute belongs to the element just opened, so this stays directly after the root and
    // before any child element.
    doc->writeNumericAttribute("program", table_.getProgramNumber());
    writeTableStart(*doc, table_);
    doc->writeFormattedElement("ProgramNumber", "%d", table_.getProgramNumber());
    writeVersion(*doc, table_);
    writeSectionCounts(*doc, table_);
    doc->writeFormattedElement("PcrPid", "0x%04X", table_.getPcrPid());
    doc->writeFormattedElement("hasRCT", "%s", trueFalse(table_.hasRct()));
    doc->writeFormattedElement("hasInteractiveApp", "%s", trueFalse(table_.hasInteractiveApp()));
    doc->writeFormattedElement("hasMetadata", "%s", trueFalse(table_.hasMetadata()));
    writeDescriptors(*doc, factory_, kPmtTableId, table_.getProgramDescriptorsByTag(-1, -1));
    doc->startElement(kLoopIcon, 0, "ElementaryStreams");
    // The names are tested once here; a null iterator then skips the loop, so its body can use
    // names_ freely. "ElementaryStreams" is written either way.
    EntryIterator<PmtStream>* streams = names_ ? table_.getStreamLoop() : nullptr;
    while (streams != nullptr && streams->hasNext()) {
        PmtStream* stream = streams->next();
        // Skipped before startElement, so a null entry leaves no open or empty "ES" behind.
        if (stream == nullptr) continue;
        doc->startElement(elementaryStreamIcon(*stream), 0, "ES");
        doc->writeFormattedElement("StreamType", "%s (0x%X)", names_->streamTypeName(stream->getStreamType()),
                                   stream->getStreamType());
        doc->writeFormattedElement("ElementaryPID", "0x%04X", stream->getElementaryPid());
        writeDescriptors(*doc, factory_, kPmtTableId, stream->getDescriptorsByTag(-1, -1));
        doc->endElement();
    }
    doc->endElement();
    writeTableEnd(*doc);
    return 1;
}

}  // namespace orv
