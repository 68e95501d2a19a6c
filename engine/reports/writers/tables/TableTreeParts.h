#pragma once
// The pieces every table tree writer shares: the common head and tail elements, the
// "entry loop" shape and the writing of one descriptor loop.

#include <cstdint>

#include "engine/si/tables/TableObject.h"
#include "orvane/TreeDoc.h"

namespace orv {

class DescriptorIterator;
class SectionTable;
class SITreeWriterFactory;

// Icon ids the engine sends to tree views.
inline constexpr int32_t kPlainIcon = 0;
inline constexpr int32_t kTableIcon = 1;
inline constexpr int32_t kLoopIcon = 10;

// "TableId", "SectionSyntaxIndicator", "PID".
void writeTableStart(TreeDoc& doc, uint8_t tableId, uint8_t sectionSyntaxIndicator, uint16_t pid);
void writeTableStart(TreeDoc& doc, const SectionTable& table);
// "VersionNumber", "ValidNow".
void writeVersion(TreeDoc& doc, const SectionTable& table);
// "TotalSections", "TotalExpectedSections", "TotalBytes".
void writeSectionCounts(TreeDoc& doc, const SectionTable& table);
// "CRC": the tables reaching a writer passed their CRC check.
void writeCrc(TreeDoc& doc);
// "TRUE" or "FALSE".
const char* trueFalse(bool value);
// One "DescriptorLoop" element (empty without an iterator) for a loop of table tableId.
void writeDescriptors(TreeDoc& doc, const SITreeWriterFactory& factory, uint8_t tableId,
                      DescriptorIterator* iterator);

// A loop element holding one entry element per entry the iterator yields (null entries are
// skipped); writeEntry writes an entry's children. A null iterator gives an empty loop.
template <class Entry, class WriteEntry>
void writeEntryLoop(TreeDoc& doc, const char* loopName, const char* entryName, EntryIterator<Entry>* entries,
                    WriteEntry&& writeEntry) {
    doc.startElement(kLoopIcon, 0, loopName);
    while (entries != nullptr && entries->hasNext()) {
        Entry* entry = entries->next();
        if (entry == nullptr) continue;
        doc.startElement(kPlainIcon, 0, entryName);
        writeEntry(*entry);
        doc.endElement();
    }
    doc.endElement();
}

// "CRC" and the end of the table's root element.
void writeTableEnd(TreeDoc& doc);

}  // namespace orv
