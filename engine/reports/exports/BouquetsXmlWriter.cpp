/*
 * Writes the bouquets of a network list as a tree: a root, one element per bouquet, its
 * multiplexes, and their services through the shared writeServiceElement. The base class calls
 * writeBody with the document it owns and drops that document if the work after an abort stopped
 * the body. Elements close when their scope objects are destroyed, so the nesting of the C++
 * scopes is the nesting of the output.
 */
#include "engine/reports/exports/BouquetsXmlWriter.h"

#include "engine/si/names/DvbNames.h"

namespace orv {

namespace {

class BouquetsXmlWriter final : public DocumentExportWriter {
public:
    BouquetsXmlWriter(const NetworkList* networks, TreeDocPtr doc)
        : DocumentExportWriter(std::move(doc)), networks_(networks)
    {
    }

private:
    void writeBody(TreeDoc& doc) override
    {
        ExportElement root(doc, "Bouquets");
        if (networks_ == nullptr)
            return;
        for (const auto& entry : *networks_) {
            if (!entry)
                continue;
            // The null test comes first, so an empty slot never reaches nextElement and is not
            // weighed. Network entries are not weighed themselves, only their bouquets, streams
            // and services.
            for (ModelIterator<BouquetRecord> it = entry->bouquets(); it.hasNext();)
                if (const BouquetRecord* bouquet = it.next(); bouquet != nullptr && nextElement())
                    writeBouquet(doc, *bouquet);
        }
    }

    void writeBouquet(TreeDoc& doc, const BouquetRecord& bouquet)
    {
        ExportElement element(doc, "Bouquet");
        writeDvbNames(doc, bouquet.getName(), "BouquetName", "ShortBouquetName");
        doc.writeFormattedElement("BouquetID", "0x%04X", bouquet.getBouquetId());
        doc.writeFormattedElement("Version", "%d", bouquet.getVersion());
        doc.writeFormattedElement("TotalServices", "%d", static_cast<int>(bouquet.countServices()));
        // A linkage target is looked up in the bouquet's own transport streams only.
        const ServiceFinder findTarget = [&bouquet](uint16_t onid, uint16_t tsid, uint16_t sid) {
            return bouquet.findInTransportStreams(onid, tsid, sid);
        };
        // The components option keeps its default of false, so the services here get no
        // "Components" element and need no program list.
        ServiceElementOptions options;
        options.contentManagementState = false;
        for (ModelIterator<TransportStreamRecord> streams = bouquet.transportStreams(); streams.hasNext();) {
            const TransportStreamRecord* stream = streams.next();
            if (stream == nullptr || !nextElement())
                continue;
            ExportElement multiplex(doc, "Multiplex");
            doc.writeFormattedElement("TotalServices", "%d", static_cast<int>(stream->countServices()));
            // Declared after the multiplex, so it is destroyed and closed first at the end of each
            // pass.
            ExportElement services(doc, "Services");
            for (ModelIterator<ServiceRecord> it = stream->services(); it.hasNext();)
                if (const ServiceRecord* service = it.next(); service != nullptr && nextElement())
                    writeServiceElement(doc, *service, names_, options, findTarget);
        }
    }

    // Borrowed and may be null. It is read when write runs, not at construction, so the list must
    // outlive that call.
    const NetworkList* networks_;
    DvbNames names_;
};

}  // namespace

std::unique_ptr<SIExportWriter> newBouquetsXmlWriter(const NetworkList* networks, TreeDocPtr doc)
{
    return makeDocumentWriter<BouquetsXmlWriter>(std::move(doc), networks);
}

}  // namespace orv
