/*
 * Walks the CRID groups and their occurrences, writes one row for each occurrence the view
 * accepts, and counts the rows whose CRID has no authority. That count goes to the violation sink
 * as a single summary after the loops, however many rows are red. An update whose work was stopped
 * returns before both the empty-list row and the summary, since its counts would be partial.
 */
#include "engine/reports/lists/CridListReport.h"

#include <utility>

#include "engine/model/store/SIModel.h"
#include "engine/model/violations/ViolationSink.h"
#include "engine/reports/lists/ListReportHelpers.h"
#include "engine/reports/lists/ListRow.h"
#include "engine/reports/tree/TextSanitiser.h"
#include "engine/si/text/DvbTextDecoder.h"

namespace orv {

namespace {

constexpr std::size_t kMaxCridBytes = 255;
constexpr std::size_t kMaxNumberBytes = 127;
constexpr std::size_t kMaxViolationBytes = 509;

// A CRID is stream bytes, not DVB text: printable ASCII as it came, any other byte as "\xNN", so
// the cell is valid text whatever the stream holds.
std::string cridText(const CridGroup& group)
{
    // The limit applies after the escaping, so a byte shown as "\xNN" uses four of the 255.
    return cutText(printableAscii(group.getCridBytes()), kMaxCridBytes);
}

}  // namespace

// A null kind becomes an empty word. The word is copied, so the caller's pointer need not outlive
// the constructor, but the sink is kept as a pointer and must outlive the report.
CridListReport::CridListReport(SIListView* view, ViolationSink* violationSink, const char* kind,
                               AnalysisGate analysis)
    : ListReportBase(view, listcolumns::kCrids, analysis),
      violationSink_(violationSink),
      kind_(cutText(kind != nullptr ? kind : "", kMaxKindBytes))
{
}

int32_t CridListReport::update(const ListReportInput& input)
{
    if (view() == nullptr)
        return 0;
    std::size_t rows = 0;
    int missingAuthority = 0;
    if (input.crids != nullptr) {
        for (const auto& group : *input.crids) {
            if (workStopped(input.work))
                break;
            if (!group)
                continue;
            std::string crid = cridText(*group);
            for (CridOccurrenceIterator occurrences = group->occurrences(); occurrences.hasNext();) {
                CridOccurrence* occurrence = occurrences.next();
                if (occurrence == nullptr)
                    continue;
                // This break leaves only the inner loop; the workStopped test at the head of the
                // outer loop decides whether another group follows.
                if (!nextItem(input.work))
                    break;
                // Counted before the row is opened, so a view that refuses rows does not lead to
                // "No CRIDs found". The missing authorities are counted further down, for opened
                // rows only.
                ++rows;
                // The CRID heads its group's first row only.
                const std::string shown = std::exchange(crid, std::string());
                ListRow row(view());
                if (!row.isOpen())
                    continue;
                row.cell(shown)
                    .cell(formatText(kMaxNumberBytes, "0x%x/0x%x/%d", occurrence->getOriginalNetworkId(),
                                     occurrence->getTransportStreamId(), occurrence->getServiceId()))
                    .cell(formatText(kMaxNumberBytes, "%d", occurrence->getEventId()));
                const std::string_view name = decodedText(occurrence->getEventName());
                if (!name.empty())
                    row.cellUtf8(std::string(name));
                else
                    row.cell("(no name)");
                if (occurrence->hasAuthority()) {
                    row.cell("");
                } else {
                    row.cell("No CRID Authority").markError();
                    ++missingAuthority;
                }
            }
        }
    }
    // A list cut short by the work after an abort says neither that it found none nor how many.
    if (workStopped(input.work))
        return 0;
    if (rows == 0)
        writeEmptyListRow(input.coverage, "No CRIDs found", 4, "-");
    if (missingAuthority > 0 && violationSink_ != nullptr) {
        // With kind "series" and 3 such rows the text is "3 times series CRIDs with no Authority
        // error". It is passed on as an argument of "%s", so a percent sign in it is not read as a
        // format.
        const std::string text = formatText(kMaxViolationBytes, "%d times %s CRIDs with no Authority error",
                                            missingAuthority, kind_.c_str());
        violationSink_->report("CRID.Error", 0, "%s", text.c_str());
    }
    return 0;
}

std::unique_ptr<ListReport> newCridListReport(SIListView* view, ViolationSink* violationSink, const char* kind,
                                              AnalysisGate analysis)
{
    return std::make_unique<CridListReport>(view, violationSink, kind, analysis);
}

}  // namespace orv
