/*
 * Carries out the steps the list reports have in common on one borrowed view: headings go in at
 * construction, and clearing, message rows and saving then act on that same view. The analysis
 * gate separates a list that found nothing from one whose analysis was off.
 */
#include "engine/reports/lists/ListReportBase.h"

#include <string_view>

#include "engine/reports/lists/ListReportHelpers.h"
#include "engine/reports/lists/ListRow.h"
#include "engine/reports/tree/TextSanitiser.h"

namespace orv {

ListReportBase::ListReportBase(SIListView* view, listcolumns::Columns columns, AnalysisGate analysis)
    : view_(view), columns_(columns.size()), analysis_(analysis)
{
    if (view_ == nullptr)
        return;
    for (const char* column : columns)
        view_->addColumn(column);
}

int32_t ListReportBase::clear()
{
    if (view_ != nullptr)
        view_->clear();
    return 0;
}

int32_t ListReportBase::setStreamName(const char* path)
{
    const char* base = pathBaseName(path);
    const std::string_view name = base != nullptr ? base : "";
    // The limit counts bytes: a two-byte character lying on bytes 511 and 512 is dropped whole,
    // leaving 510.
    streamName_.assign(name.substr(0, utf8CutLength(name, kMaxStreamNameChars)));
    return 0;
}

void ListReportBase::writeEmptyListRow(const ScanCoverage* coverage, const char* message, std::size_t fillers,
                                       const char* filler) const
{
    // Tested first, because a "none found" message would be untrue of a list whose analysis never
    // ran.
    if (!isScanned()) {
        writeNotScannedRow(fillers);
        return;
    }
    writeMessageRow(view_, noneFoundText(coverage, message).c_str(), filler, fillers);
}

void ListReportBase::writeNotScannedRow(std::size_t fillers) const
{
    writeMessageRow(view_, analysis_.notScannedText().c_str(), "", fillers);
}

int32_t ListReportBase::writeStoppedRow(bool reached)
{
    const char* text = reached ? "Rest not listed: the scan was stopped while this list was filled"
                               : "Not listed: the scan was stopped before this list was filled";
    // The count is unsigned, so without the test 0 - 1 would wrap to a huge number of fillers.
    writeMessageRow(view_, text, "", columns_ > 0 ? columns_ - 1 : 0);
    return 0;
}

int32_t ListReportBase::save()
{
    if (view_ != nullptr)
        view_->save();
    return 0;
}

}  // namespace orv
