/*
 * Writes one list of CRID groups as a tree: each group gives its CRID and then a locator for every
 * occurrence that is kept. The base class hands writeBody the document it owns. Raw stream bytes
 * pass through printableAscii, while event names are decoded text and go out as UTF-8.
 */
#include "engine/reports/exports/CridsXmlWriter.h"

#include <span>
#include <string_view>

#include "engine/reports/tree/TextSanitiser.h"
#include "engine/si/text/DvbTextDecoder.h"

namespace orv {

namespace {

class CridsXmlWriter final : public DocumentExportWriter {
public:
    CridsXmlWriter(const CridGroupList* groups, TreeDocPtr doc) : DocumentExportWriter(std::move(doc)), groups_(groups)
    {
    }

private:
    void writeBody(TreeDoc& doc) override
    {
        ExportElement root(doc, "Crids");
        // The root is already open, so a missing list still gives a document with an empty root.
        if (groups_ == nullptr)
            return;
        for (const auto& group : *groups_)
            if (group && nextElement())
                writeCrid(doc, *group);
    }

    void writeCrid(TreeDoc& doc, const CridGroup& group)
    {
        ExportElement crid(doc, "Crid");
        // The escaped string is a temporary that lives until this call returns. A 0x00 is escaped
        // too, so "%s" does not stop at it: the bytes 41 00 42 are written as "A\x00B".
        doc.writeFormattedElement("CridBytes", "%s", printableAscii(group.getCridBytes()).c_str());
        // Opened before the loop, so a CRID without occurrences still has an empty "Locators".
        ExportElement locators(doc, "Locators");
        for (CridOccurrenceIterator it = group.occurrences(); it.hasNext();) {
            CridOccurrence* occurrence = it.next();
            if (occurrence == nullptr || !nextElement())
                continue;
            ExportElement locator(doc, "Locator");
            // A view need not end in a null character, so its size is passed along with its bytes.
            const std::string_view authority = occurrence->getAuthority();
            doc.writeFormattedElement(
                "Authority", "%s",
                printableAscii({reinterpret_cast<const uint8_t*>(authority.data()), authority.size()}).c_str());
            doc.writeFormattedElement("OriginalNetworkID", "0x%04X", occurrence->getOriginalNetworkId());
            doc.writeFormattedElement("TransportStreamID", "0x%04X", occurrence->getTransportStreamId());
            doc.writeFormattedElement("ServiceID", "%d", occurrence->getServiceId());
            doc.writeFormattedElement("EventID", "%d", occurrence->getEventId());
            // An occurrence without a name gets no "EventName" element at all.
            if (DvbString* name = occurrence->getEventName()) {
                uint16_t length = 0;
                const char* text = name->getTextAndLength(length);
                doc.writeStringUtf8Element("EventName", text, length);
            }
        }
    }

    const CridGroupList* groups_;
};

}  // namespace

std::unique_ptr<SIExportWriter> newCridsXmlWriter(const CridGroupList* groups, TreeDocPtr doc)
{
    return makeDocumentWriter<CridsXmlWriter>(std::move(doc), groups);
}

}  // namespace orv
