/*
 * Writes the network list as a tree of networks and multiplexes, and in one of its two modes also
 * the services of each multiplex. Control runs from writeBody through writeNetwork to
 * writeMultiplex, which leaves each service to the shared writeServiceElement. The finder for
 * linkage targets is made once per network and handed down, so the services of all its multiplexes
 * resolve their linkages within that same network. The base class owns the document and drops it
 * if the body was stopped.
 */
#include "engine/reports/exports/NetworksXmlWriter.h"

#include "engine/reports/writers/tables/TableTreeParts.h"
#include "engine/si/names/DvbNames.h"

namespace orv {

namespace {

class NetworksXmlWriter final : public DocumentExportWriter {
public:
    NetworksXmlWriter(bool listServices, const NetworkList* networks, const ProgramList* programs, TreeDocPtr doc)
        : DocumentExportWriter(std::move(doc)), listServices_(listServices), networks_(networks), programs_(programs)
    {
    }

private:
    void writeBody(TreeDoc& doc) override
    {
        ExportElement root(doc, "Networks");
        if (networks_ == nullptr)
            return;
        for (const auto& entry : *networks_)
            if (entry && nextElement())
                writeNetwork(doc, *entry);
    }

    void writeNetwork(TreeDoc& doc, const NetworkEntry& entry)
    {
        ExportElement network(doc, "Network");
        // An entry that is not a network has no names, ID or version of its own to report. It gets
        // "Undefined" for the last two and no "ContentManagementState", but its services are still
        // counted and its multiplexes still listed.
        if (!entry.isNetwork()) {
            doc.writeFormattedElement("NetworkID", "%s", "Undefined");
            doc.writeFormattedElement("Version", "%s", "Undefined");
        } else {
            writeDvbNames(doc, entry.getName(), "NetworkName", "ShortNetworkName");
            doc.writeFormattedElement("NetworkID", "0x%04X", entry.getNetworkId());
            doc.writeFormattedElement("Version", "%d", entry.getVersion());
            doc.writeFormattedElement("ContentManagementState", "%s",
                                      contentManagementStateName(entry.getContentManagementState()));
        }
        doc.writeFormattedElement("TotalServices", "%d", static_cast<int>(entry.countServices()));
        // Captures the entry by reference, so the finder must not be kept beyond this call. A
        // target that exists only in another network stays unresolved.
        const ServiceFinder findTarget = [&entry](uint16_t onid, uint16_t tsid, uint16_t sid) {
            return entry.findInTransportStreams(onid, tsid, sid);
        };
        // The null test precedes nextElement, so empty slots are not weighed.
        for (ModelIterator<TransportStreamRecord> it = entry.transportStreams(); it.hasNext();)
            if (const TransportStreamRecord* stream = it.next(); stream != nullptr && nextElement())
                writeMultiplex(doc, *stream, findTarget);
    }

    void writeMultiplex(TreeDoc& doc, const TransportStreamRecord& stream, const ServiceFinder& findTarget)
    {
        ExportElement multiplex(doc, "Multiplex");
        doc.writeFormattedElement("DeliverySystem", "%s", stream.deliveryText1());
        doc.writeFormattedElement("Modulation", "%s", stream.deliveryText2());
        doc.writeFormattedElement("OriginalNetworkID", "0x%04X", stream.getOriginalNetworkId());
        doc.writeFormattedElement("TransportStreamId", "0x%04X", stream.getTransportStreamId());
        doc.writeFormattedElement("ActualTS", "%s", trueFalse(stream.isActual()));
        doc.writeFormattedElement("ContentManagementState", "%s",
                                  contentManagementStateName(stream.getContentManagementState()));
        // The multiplex scope closes its element on this early return too, so the shorter document
        // stays well nested.
        if (!listServices_)
            return;
        doc.writeFormattedElement("TotalServices", "%d", static_cast<int>(stream.countServices()));
        ExportElement services(doc, "Services");
        ServiceElementOptions options;
        // Components are asked for only on the actual transport stream. On the other streams the
        // element is left out, not written empty, even where a program has the same number as a
        // service.
        options.components = stream.isActual();
        // May be null; each service of the actual stream then gets an empty "Components".
        options.programs = programs_;
        for (ModelIterator<ServiceRecord> it = stream.services(); it.hasNext();)
            if (const ServiceRecord* service = it.next(); service != nullptr && nextElement())
                writeServiceElement(doc, *service, names_, options, findTarget);
    }

    // Chooses between the two documents: false ends each multiplex after its own fields, true adds
    // the count and the list of services.
    bool listServices_;
    // This list and the program list are borrowed and have to stay alive until write has run.
    const NetworkList* networks_;
    const ProgramList* programs_;
    DvbNames names_;
};

}  // namespace

std::unique_ptr<SIExportWriter> newNetworksXmlWriter(bool listServices, const NetworkList* networks,
                                                     const ProgramList* programs, TreeDocPtr doc)
{
    return makeDocumentWriter<NetworksXmlWriter>(std::move(doc), listServices, networks, programs);
}

}  // namespace orv
