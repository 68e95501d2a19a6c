/*
 * Fills three result lists from the network list of the SI model, one row at a time through
 * ListRow. Each update() walks the entries, writes a placeholder row where a network or bouquet
 * has nothing to list, and ends with a message row only when the walk counted nothing and was not
 * stopped. The multiplex and bouquet lists share writeTransportStreams for their stream rows and
 * totals, while the change list writes a block of rows per change. A row reaches the view when
 * add() is called or its ListRow is destroyed, so scopes decide the row order.
 */
#include "engine/reports/lists/NetworkListReports.h"

#include "engine/model/store/SIModel.h"
#include "engine/reports/lists/ListReportHelpers.h"
#include "engine/reports/lists/ListRow.h"
#include "engine/reports/lists/ListTexts.h"
#include "engine/reports/lists/ModelListHelpers.h"
#include "engine/si/text/DvbTextDecoder.h"

namespace orv {

namespace {

// Longest number cell, total cell and change detail.
constexpr std::size_t kMaxNumberBytes = 127;
constexpr std::size_t kMaxTotalBytes = 63;
constexpr std::size_t kMaxDetailBytes = 255;

// "-" for a delivery text the model left empty.
const char* orDash(const char* text)
{
    return text != nullptr && text[0] != '\0' ? text : "-";
}

// The rows of the transport streams of a network or a bouquet: the label on the first row, the
// transport_stream_id, the delivery texts (networks only), the service count and an empty
// comment; after more than one stream, a rule in the count's column and the total of their
// services. The number of stream rows.
std::size_t writeTransportStreams(SIListView* view, const std::string& label,
                                  ModelIterator<TransportStreamRecord> streams, bool withDelivery,
                                  std::size_t services)
{
    // Counts only streams that are not null, so the label lands on the first row really written
    // even after a leading null stream. The rule and total rows are not part of the result.
    std::size_t rows = 0;
    while (streams.hasNext()) {
        const TransportStreamRecord* stream = streams.next();
        if (stream == nullptr)
            continue;
        ListRow row(view);
        if (rows++ == 0)
            row.cellUtf8(label);
        else
            row.cell("");
        row.cell(multiplexText(*stream));
        if (withDelivery)
            row.cell(orDash(stream->deliveryText1())).cell(orDash(stream->deliveryText2()));
        // Every service the stream's tables named, also those the model did not keep.
        row.cell(formatText(kMaxNumberBytes, "%d", static_cast<int>(stream->countSignalledServices()))).cell("");
    }
    if (rows > 1) {
        // The columns left of the count: label, id and two delivery texts make 4, label and id
        // alone make 2. Keep this in step with the cells of the stream rows, or the total leaves
        // the count's column.
        const std::size_t emptyCells = withDelivery ? 4 : 2;
        ListRow rule(view);
        for (std::size_t i = 0; i < emptyCells; ++i)
            rule.cell("");
        // The explicit add() fixes the order: both rows live to the end of this block and are
        // destroyed in reverse, so without it the total would reach the view before the rule.
        rule.cell("-----").add();
        ListRow total(view);
        for (std::size_t i = 0; i < emptyCells; ++i)
            total.cell("");
        total.cell(formatText(kMaxTotalBytes, "%d", static_cast<int>(services)));
    }
    return rows;
}

// The text of a change_type: its name, or "Reserved (0x%X)" with the value.
std::string changeTypeText(uint8_t changeType)
{
    // The table's fallback is null, which tells a reserved value from a named one: 9 gives its
    // name, 12 gives "Reserved (0xC)".
    if (const char* name = lookupName(list_texts::kChangeTypes, changeType))
        return name;
    return formatText(31, "Reserved (0x%X)", changeType);
}

}  // namespace

MultiplexListReport::MultiplexListReport(SIListView* view) : ListReportBase(view, listcolumns::kMultiplexes) {}

int32_t MultiplexListReport::update(const ListReportInput& input)
{
    if (view() == nullptr || input.pidUsage == nullptr || input.networks == nullptr)
        return -1;
    std::size_t entries = 0;
    for (const auto& entry : *input.networks) {
        // A row per transport stream.
        if (!entry || !nextItem(input.work, 1 + entry->countTransportStreams()))
            continue;
        // Counted only once nextItem agreed, so a walk stopped at the first entry leaves 0; the
        // workStopped test after the loop keeps that from being shown as no networks found.
        ++entries;
        const std::string label = networkDisplayName(entry.get());
        ModelIterator<TransportStreamRecord> streams = entry->transportStreams();
        if (!streams.hasNext()) {
            ListRow row(view());
            row.cell(label).cell("-").cell(noneFoundText(input.coverage, "No Multiplexes found"));
            row.cell("-").cell("-").cell("-");
            continue;
        }
        writeTransportStreams(view(), label, streams, true, entry->countSignalledServices());
    }
    if (entries == 0 && !workStopped(input.work))
        writeMessageRow(view(), noneFoundText(input.coverage, "No DVB networks found").c_str(), "-", 5);
    return -1;
}

BouquetListReport::BouquetListReport(SIListView* view) : ListReportBase(view, listcolumns::kBouquets) {}

int32_t BouquetListReport::update(const ListReportInput& input)
{
    if (view() == nullptr || input.pidUsage == nullptr || input.networks == nullptr)
        return -1;
    // Runs across the networks, so the message row appears only if no bouquet of the whole list
    // wrote a row; a bouquet without streams counts with its one placeholder row.
    std::size_t rows = 0;
    for (const auto& entry : *input.networks) {
        if (!entry)
            continue;
        for (ModelIterator<BouquetRecord> bouquets = entry->bouquets(); bouquets.hasNext();) {
            const BouquetRecord* bouquet = bouquets.next();
            // The null test has to come first, because the amount given to nextItem is read from
            // the bouquet: 1 plus its services, so 21 for a bouquet of 20.
            if (bouquet == nullptr || !nextItem(input.work, 1 + bouquet->countServices()))
                continue;
            // A bouquet is labelled as a network is: name, bouquet_id and version.
            const std::string label =
                networkLabel(true, decodedText(bouquet->getName()), bouquet->getBouquetId(), bouquet->getVersion());
            ModelIterator<TransportStreamRecord> streams = bouquet->transportStreams();
            if (!streams.hasNext()) {
                ListRow row(view());
                row.cellUtf8(label).cell("-").cell("-").cell("");
                ++rows;
                continue;
            }
            rows += writeTransportStreams(view(), label, streams, false, bouquet->countSignalledServices());
        }
    }
    if (rows == 0 && !workStopped(input.work))
        writeMessageRow(view(), noneFoundText(input.coverage, "No DVB bouquets found").c_str(), "-", 3);
    return -1;
}

NetworkChangeListReport::NetworkChangeListReport(SIListView* view)
    : ListReportBase(view, listcolumns::kNetworkChanges)
{
}

// Writes five rows for a change, and a sixth when it has a relative text. A null label leaves the
// first cell empty, as for the later changes of the same network.
void NetworkChangeListReport::writeChange(const std::string* label, const NetworkChangeEntry& change)
{
    // One detail per row under the network and cell of the change.
    auto detail = [this](const std::string& text, const char* comment = "") {
        ListRow row(view());
        row.cell("").cell("").cell(text).cell(comment);
    };
    {
        // The inner block hands this row over before the details start; at function scope it would
        // be destroyed last and stand below its own details.
        ListRow first(view());
        if (label != nullptr)
            first.cellUtf8(*label);
        else
            first.cell("");
        first.cell(formatText(kMaxDetailBytes, "Cell %d", change.getCellId()))
            .cell(formatText(kMaxDetailBytes, "ID: %d", change.getNetworkChangeId()))
            .cell("");
    }
    detail(formatText(kMaxDetailBytes, "Receivers: %s",
                      lookupName(list_texts::kReceiverCategories, change.getReceiverCategory())));
    detail(formatText(kMaxDetailBytes, "Type: %s", changeTypeText(change.getChangeType()).c_str()));
    detail(formatText(kMaxDetailBytes, "MessageId: %d", change.getMessageId()),
           change.hasMessage() ? "" : "Message not transmitted");
    detail(cutText(change.getStartText(), kMaxDetailBytes));
    if (change.getRelativeText()[0] != '\0')
        detail(cutText(change.getRelativeText(), kMaxDetailBytes));
}

int32_t NetworkChangeListReport::update(const ListReportInput& input)
{
    if (view() == nullptr || input.pidUsage == nullptr || input.networks == nullptr)
        return -1;
    std::size_t entries = 0;
    for (const auto& entry : *input.networks) {
        // nextItem is asked once per network, not per change, so a network that was let through
        // gets its changes written to the end.
        if (!entry || !nextItem(input.work))
            continue;
        ++entries;
        const std::string label = networkDisplayName(entry.get());
        ModelIterator<const NetworkChangeEntry> changes = entry->networkChanges();
        if (!changes.hasNext()) {
            ListRow row(view());
            row.cellUtf8(label).cell("No Network changes").cell("-").cell("-");
            continue;
        }
        bool first = true;
        while (changes.hasNext()) {
            const NetworkChangeEntry* change = changes.next();
            if (change == nullptr)
                continue;
            writeChange(first ? &label : nullptr, *change);
            // Cleared only after a change was written, so a null change at the front does not use
            // up the label.
            first = false;
        }
    }
    if (entries == 0 && !workStopped(input.work))
        writeMessageRow(view(), noneFoundText(input.coverage, "No Scheduled Network changes Found").c_str(), "-", 3);
    return -1;
}

// The caller owns the returned report. The view is not checked here: update() tests it and writes
// nothing when it is null, which holds for the two factories below as well.
std::unique_ptr<ListReport> newMultiplexListReport(SIListView* view)
{
    return std::make_unique<MultiplexListReport>(view);
}

std::unique_ptr<ListReport> newBouquetListReport(SIListView* view)
{
    return std::make_unique<BouquetListReport>(view);
}

std::unique_ptr<ListReport> newNetworkChangeListReport(SIListView* view)
{
    return std::make_unique<NetworkChangeListReport>(view);
}

}  // namespace orv
