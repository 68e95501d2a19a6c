/*
 * Writes a related content table as a subtree: header fields, a "PromotionalLinks" loop, then the
 * table's own descriptors. For each link, writeLink writes the common fields and uses the link
 * type to choose between a media URI, a binary locator or both; writeLocator and
 * writePromotionalTexts fill the nested parts. Those three methods rely on names being present,
 * which write() checks before it fetches the links.
 */
#include "engine/reports/writers/tables/RctTreeWriter.h"

#include <cstdint>
#include <span>

#include "engine/reports/tree/TextSanitiser.h"
#include "engine/reports/writers/tables/TableTreeParts.h"
#include "engine/si/tables/RctTable.h"
#include "engine/si/text/DvbTextDecoder.h"

namespace orv {

namespace {

// Selects the tag space of the table's and the links' descriptor loops; the "TableId" element
// shows the value read from the table instead.
constexpr uint8_t kRctTableId = 0x76;
// A link carries at most 255 promotional items (number_items is 8 bits).
constexpr int kMaxPromotionalItems = 255;

const char* tableIdExtensionFlagText(uint8_t flag) {
    switch (flag) {
        case 0: return "RCT for single service";
        case 1: return "RCT shared service";
        default: return "Unknown";
    }
}

// The two link type tests overlap on purpose of the format: type 0 has a URI, type 1 a locator and
// type 2 both. Any other type has neither, and its link shows just the common fields.
bool hasMediaUri(uint8_t linkType) { return linkType == 0 || linkType == 2; }
bool hasBinaryLocator(uint8_t linkType) { return linkType == 1 || linkType == 2; }

}  // namespace

int32_t RctTreeWriter::write(TreeDoc* doc) {
    if (doc == nullptr) return 0;
    doc->startElement(kTableIcon, 0, "RCT");
    doc->writeNumericAttribute("program", table_.getProgramNumber());
    doc->writeFormattedElement("TableId", "0x%02X", table_.getTableId());
    doc->writeFormattedElement("SectionSyntaxIndicator", "%d", table_.getSectionSyntaxIndicator());
    doc->writeFormattedElement("TableIdExtFlag", "%s (%d)", tableIdExtensionFlagText(table_.getTableIdExtensionFlag()),
                               table_.getTableIdExtensionFlag());
    doc->writeFormattedElement("PID", "0x%04X", table_.getPid());
    writeVersion(*doc, table_);
    writeSectionCounts(*doc, table_);
    doc->writeFormattedElement("ServiceId", "%d", table_.getServiceId());
    doc->writeFormattedElement("YearOffset", "%d", table_.getYearOffset());
    doc->writeFormattedElement("TotalBytes", "%d", static_cast<int>(table_.getTotalBytes()));
    doc->writeFormattedElement("LinkCount", "%d", table_.getLinkCount());
    doc->startElement(kLoopIcon, 0, "PromotionalLinks");
    // Without names no link is fetched, yet the empty "PromotionalLinks" element and the table
    // descriptors are still written.
    EntryIterator<RctLink>* links = names_ ? table_.getLinkLoop() : nullptr;
    while (links != nullptr && links->hasNext()) {
        RctLink* link = links->next();
        if (link != nullptr) writeLink(*doc, *link);
    }
    doc->endElement();
    writeDescriptors(*doc, factory_, kRctTableId, table_.getDescriptorsByTag(-1, -1));
    writeTableEnd(*doc);
    return 1;
}

// Needs names_ to be set. The elements follow a fixed order, with the type-dependent parts between
// "Precedence" and "PromotionalText".
void RctTreeWriter::writeLink(TreeDoc& doc, RctLink& link) {
    const uint8_t linkType = link.getLinkType();
    const uint8_t scheme = link.getHowRelatedSchemeId();
    doc.startElement(kPlainIcon, 0, "Link");
    doc.writeFormattedElement("LinkType", "%s (0x%02X)", names_->linkTypeName(linkType), linkType);
    doc.writeFormattedElement("HowRelatedClassificationSchemeId", "%s (0x%02X)", names_->howRelatedSchemeName(scheme),
                              scheme);
    doc.writeFormattedElement("TermId", "%s (%d)", names_->termIdName(static_cast<int8_t>(scheme), link.getTermId()),
                              link.getTermId());
    doc.writeFormattedElement("GroupId", "0x%02X", link.getGroupId());
    doc.writeFormattedElement("Precedence", "0x%02X", link.getPrecedence());
    if (hasMediaUri(linkType)) {
        uint16_t length = 0;
        // getMediaUri returns the bytes and sets length through its parameter. It is called in its
        // own statement because the order in which arguments are evaluated is not fixed, and
        // length must be set before the dump reads it.
        const uint8_t* uri = link.getMediaUri(length);
        // A null pointer forces the size to 0, so the dump is never told to read bytes that are
        // not there.
        doc.writeHexDump("MediaURIBytes", uri, 0, uri != nullptr ? length : 0);
    }
    if (hasBinaryLocator(linkType)) {
        // A link whose type calls for a locator can still return none; the "DvbBinaryLocator"
        // element is then left out.
        if (const DvbBinaryLocator* locator = link.getDvbBinaryLocator(); locator != nullptr) {
            writeLocator(doc, *locator);
        }
    }
    writePromotionalTexts(doc, link);
    // The flag is the inverse of isDefaultIcon(): true gives 0 and false gives 1. The name lookup
    // also takes the icon id, since the flag alone does not settle the text.
    const uint8_t defaultIconFlag = link.isDefaultIcon() ? 0 : 1;
    doc.writeFormattedElement("DefaultIconFlag", "%s (%d)",
                              names_->iconFlagName(defaultIconFlag, static_cast<int8_t>(link.getIconId())),
                              defaultIconFlag);
    doc.writeFormattedElement("IconId", "0x%02X", link.getIconId());
    writeDescriptors(doc, factory_, kRctTableId, link.getDescriptorsByTag(-1, -1));
    doc.endElement();
}

// Which fields appear depends on the identifier type, the inline service value and the time
// reliability, so a field absent from the output is one this form of locator does not show.
void RctTreeWriter::writeLocator(TreeDoc& doc, const DvbBinaryLocator& locator) {
    const uint8_t identifierType = locator.getIdentifierType();
    const uint8_t reliability = locator.getScheduledTimeReliability();
    doc.startElement(kPlainIcon, 0, "DvbBinaryLocator");
    doc.writeFormattedElement("IdentifierType", "%s (%d)", names_->identifierTypeName(identifierType), identifierType);
    doc.writeFormattedElement("ScheduledTimeReliability", "%d", reliability);
    doc.writeFormattedElement("InlineService", "%d", locator.getInlineService());
    doc.writeFormattedElement("StartDate", "%d", locator.getStartDate());
    // The service is given in one of two ways: a value of 0 shows a single triplet id, any other
    // value shows the three identifiers spelled out.
    if (locator.getInlineService() == 0) {
        doc.writeFormattedElement("DVBServiceTripletID", "%d", locator.getDvbServiceTripletId());
    } else {
        doc.writeFormattedElement("TransportStreamID", "0x%04X", locator.getTransportStreamId());
        doc.writeFormattedElement("OriginalNetworkID", "0x%04X", locator.getOriginalNetworkId());
        doc.writeFormattedElement("ServiceID", "%d", locator.getServiceId());
    }
    doc.writeFormattedElement("getStartTime", "%d", locator.getStartTime());
    doc.writeFormattedElement("getDuration", "%d", locator.getDuration());
    // Type 1 adds the event id, type 2 the TVA id, and type 3 both the TVA id and the component
    // tag. Type 0 adds none of these.
    if (identifierType == 1) doc.writeFormattedElement("getEventID", "%d", locator.getEventId());
    if (identifierType == 2 || identifierType == 3) doc.writeFormattedElement("getTVAID", "%d", locator.getTvaId());
    if (identifierType == 3) doc.writeFormattedElement("ComponentTag", "%d", locator.getComponentTag());
    // The window pair needs both conditions: type 0 with reliability 1 shows it, while type 0 with
    // reliability 0, or type 1 with reliability 1, does not.
    if (identifierType == 0 && reliability == 1) {
        doc.writeFormattedElement("EarlyStartWindow", "%d", locator.getEarlyStartWindow());
        doc.writeFormattedElement("LateEndWindow", "%d", locator.getLateEndWindow());
    }
    doc.endElement();
}

// Walks the link's own text cursor and writes one "Language" per item. A link without texts still
// gets an empty "PromotionalText" element.
void RctTreeWriter::writePromotionalTexts(TreeDoc& doc, RctLink& link) {
    doc.startElement(kPlainIcon, 0, "PromotionalText");
    // The loop ends when the link has no more texts or after 255 items, whichever comes first, so
    // it is bounded even if the cursor keeps reporting another text.
    for (int item = 0; item < kMaxPromotionalItems && link.hasPromotionalText(); ++item) {
        char code[3] = {};
        // A return of 0 means that the code was filled in; on any other result the language is
        // shown as an empty string and the text is still written.
        const bool hasCode = link.getPromotionalTextLanguage(code) == 0;
        // The language code is stream bytes: only printable ASCII reaches the document.
        const std::string language =
            hasCode ? printableAscii(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(code), 3)) : "";
        doc.startElement(kPlainIcon, 0, "Language");
        doc.writeFormattedElement("LanguageCode", "%s", language.c_str());
        if (DvbString* text = link.getPromotionalText(); text != nullptr) {
            uint16_t length = 0;
            // As with the URI, the call sets length and so comes before the write that uses it.
            const char* utf8 = text->getTextAndLength(length);
            doc.writeStringUtf8Element("Text", utf8, length);
        }
        doc.endElement();
        // Advances the cursor; without it each pass would write the same text again until the item
        // limit.
        link.nextPromotionalText();
    }
    doc.endElement();
}

}  // namespace orv
