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

// Two rows under the transport streams of a network or a bouquet with more than one: a rule in
// the last column, then the total of their services.
void writeTotalRows(SIListView* view, std::size_t emptyCells, std::size_t services)
{
    ListRow rule(view);
    for (std::size_t i = 0; i < emptyCells; ++i)
        rule.cell("");
    rule.cell("-----").add();
    ListRow total(view);
    for (std::size_t i = 0; i < emptyCells; ++i)
        total.cell("");
    total.cell(formatText(kMaxTotalBytes, "%d", static_cast<int>(services)));
}

// The text of a change_type: its name, or "Reserved (0x%X)" with the value.
std::string changeTypeText(uint8_t changeType)
{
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
        if (!entry)
            continue;
        ++entries;
        const std::string label = networkDisplayName(entry.get());
        ModelIterator<TransportStreamRecord> streams = entry->transportStreams();
        if (!streams.hasNext()) {
            ListRow row(view());
            row.cell(label).cell("-").cell("No Multiplexes found").cell("-").cell("-").cell("-");
            continue;
        }
        std::size_t rows = 0;
        while (streams.hasNext()) {
            const TransportStreamRecord* stream = streams.next();
            if (stream == nullptr)
                continue;
            ListRow row(view());
            if (rows++ == 0)
                row.cellUtf8(label);
            else
                row.cell("");
            row.cell(multiplexText(*stream))
                .cell(orDash(stream->deliveryText1()))
                .cell(orDash(stream->deliveryText2()))
                .cell(formatText(kMaxNumberBytes, "%d", static_cast<int>(stream->countServices())))
                .cell("");
        }
        if (rows > 1)
            writeTotalRows(view(), 4, entry->countServices());
    }
    if (entries == 0)
        writeMessageRow(view(), "No DVB networks found", "-", 5);
    return -1;
}

BouquetListReport::BouquetListReport(SIListView* view) : ListReportBase(view, listcolumns::kBouquets) {}

int32_t BouquetListReport::update(const ListReportInput& input)
{
    if (view() == nullptr || input.pidUsage == nullptr || input.networks == nullptr)
        return -1;
    std::size_t rows = 0;
    for (const auto& entry : *input.networks) {
        if (!entry)
            continue;
        for (ModelIterator<BouquetRecord> bouquets = entry->bouquets(); bouquets.hasNext();) {
            const BouquetRecord* bouquet = bouquets.next();
            if (bouquet == nullptr)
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
            std::size_t streamRows = 0;
            while (streams.hasNext()) {
                const TransportStreamRecord* stream = streams.next();
                if (stream == nullptr)
                    continue;
                ListRow row(view());
                if (streamRows++ == 0)
                    row.cellUtf8(label);
                else
                    row.cell("");
                row.cell(multiplexText(*stream))
                    .cell(formatText(kMaxNumberBytes, "%d", static_cast<int>(stream->countServices())))
                    .cell("");
                ++rows;
            }
            if (streamRows > 1)
                writeTotalRows(view(), 2, bouquet->countServices());
        }
    }
    if (rows == 0)
        writeMessageRow(view(), "No DVB bouquets found", "-", 3);
    return -1;
}

NetworkChangeListReport::NetworkChangeListReport(SIListView* view)
    : ListReportBase(view, listcolumns::kNetworkChanges)
{
}

void NetworkChangeListReport::writeChange(const std::string* label, const NetworkChangeEntry& change)
{
    // One detail per row under the network and cell of the change.
    auto detail = [this](const std::string& text, const char* comment = "") {
        ListRow row(view());
        row.cell("").cell("").cell(text).cell(comment);
    };
    {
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
        if (!entry)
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
            first = false;
        }
    }
    if (entries == 0)
        writeMessageRow(view(), "No Scheduled Network changes Found", "-", 3);
    return -1;
}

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
