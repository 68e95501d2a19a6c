/*
 * Turns the records of a SectionRecordList and the snapshot of a TableRepetitionMonitor into rows
 * of two list views. The section report walks its records by index and writes a row for each. The
 * repetition report first takes a snapshot, writes its rows and the counted rows for what had no
 * room, and then raises the CRC findings in the sink. Both keep the source pointers they are given
 * without owning them, so those sources must outlive the report, while each owns its namer. The
 * free functions at the end build cell texts from plain values and keep no state.
 */
#include "engine/reports/lists/SectionListReports.h"

#include <cstdio>

#include "engine/core/common/StreamClock.h"
#include "engine/core/filters/SectionRecordList.h"
#include "engine/model/ScanCoverage.h"
#include "engine/model/rules/CaptureSpan.h"
#include "engine/model/timing/TableRepetitionMonitor.h"
#include "engine/model/violations/ViolationSink.h"
#include "engine/reports/lists/ListReportBase.h"
#include "engine/reports/lists/ListRow.h"
#include "engine/si/names/TableNamer.h"

namespace orv {

namespace {

// The table_ids that change how a row is written: a PMT's extension is its program number, while
// TDT and TOT have neither a section number nor a version to show.
constexpr uint8_t kPmt = 0x02;
constexpr uint8_t kTdt = 0x70;
constexpr uint8_t kTot = 0x73;

// snprintf cuts the text at 511 bytes instead of overrunning the buffer. The arguments pass as C
// varargs, so each must match its conversion: a std::string goes in as c_str(), and %s must not
// get a null pointer.
template <class... Args>
std::string format(const char* pattern, Args... args)
{
    char text[512];
    std::snprintf(text, sizeof text, pattern, args...);
    return text;
}

bool isTimeTable(uint8_t tableId)
{
    return tableId == kTdt || tableId == kTot;
}

// No lock: the reports run on one engine thread at a time (see ListReport).
class SectionListReport final : public ListReportBase {
public:
    SectionListReport(SIListView* view, SectionRecordList* records)
        : ListReportBase(view, listcolumns::kSectionList), records_(records), namer_(newTableNamer())
    {
    }

    int32_t update(const ListReportInput&) override
    {
        if (view() == nullptr || records_ == nullptr)
            return -1;
        // The list has no count to ask for here: the first null record ends the loop, so an empty
        // list writes no row and still returns 0.
        for (int i = 0; const SectionRecord* record = records_->get(i); ++i)
            writeRow(*record);
        return 0;
    }

private:
    void writeRow(const SectionRecord& record)
    {
        ListRow row(view());
        row.cell(tableCellText(namer_.get(), record.tableId, record.tableIdExtension, ""));
        row.cell(format("0x%04X", record.pid));
        // TDT and TOT are short-form sections without extension, section number or version, so
        // these two cells get dashes to keep the later cells in their columns.
        if (isTimeTable(record.tableId)) {
            row.cell("-");
            row.cell("-");
        } else {
            // The last figure is the number of the last section, not a count: extension 1, section
            // 0 of a four-section table reads "0x0001/0 of 3".
            row.cell(format("0x%04X/%d of %d", record.tableIdExtension, record.sectionNumber,
                            record.lastSectionNumber));
            row.cell(format("%d", record.versionNumber));
        }
        // A new version takes precedence over the multi-section remark, and it is an error when
        // the previous version was left incomplete. A single-section table without a new version
        // gets no remark.
        if (record.newVersion != 0) {
            if (record.previousIncomplete != 0) {
                row.cell("Partial Table Delivery");
                row.markError();
            } else {
                row.cell("Version Change");
            }
        } else if (!isTimeTable(record.tableId) && record.lastSectionNumber > 0) {
            row.cell("Multi-Section Delivery");
        }
        row.add();
    }

    SectionRecordList* records_;
    std::unique_ptr<TableNamer> namer_;
};

class RepetitionListReport final : public ListReportBase {
public:
    RepetitionListReport(SIListView* view, TableRepetitionMonitor* monitor, const StreamClock* clock,
                         ViolationSink* sink)
        : ListReportBase(view, listcolumns::kRepetition),
          monitor_(monitor),
          clock_(clock),
          sink_(sink),
          namer_(newTableNamer())
    {
    }

    int32_t update(const ListReportInput& input) override
    {
        if (view() == nullptr || monitor_ == nullptr)
            return -1;
        // Stands in when the input has no coverage, so that the row writers can use coverage_
        // without a null check. It lives on this stack frame, which is why coverage_ is cleared
        // before returning.
        const ScanCoverage whole;
        coverage_ = input.coverage != nullptr ? input.coverage : &whole;
        // Must come before the reads below: the rows are fetched by index from this snapshot until
        // a null record ends them.
        monitor_->takeSnapshot();
        bool first = true;
        for (int i = 0; const RepetitionSnapshotRecord* record = monitor_->getSnapshotRecord(i); ++i) {
            writeRow(*record, first);
            first = false;
        }
        writeLeftOutRows(monitor_->getSnapshotLeftOut());
        reportCrcFailures();
        coverage_ = nullptr;
        return 0;
    }

private:
    void writeRow(const RepetitionSnapshotRecord& record, bool firstRow)
    {
        ListRow row(view());
        // For a PMT this text already names the program, which is why the sub-table suffix below
        // leaves PMTs out.
        std::string table = tableCellText(namer_.get(), record.tableId, record.referenceExtension, "???");
        // The sections and intervals are those of one of the sub-tables the PID carried: which one.
        if (record.oneSubTableOfMany && record.tableId != kPmt)
            table += " " + subTableText(record.tableId, record.referenceExtension);
        row.cell(table);
        row.cell(format("0x%04X", record.pid));
        row.cell(format("%d", int(record.sections)));
        row.cell(format("%d", int(record.crcErrors)));
        if (record.timed) {
            // A table sent once (each of its sections) has no interval to show, and says so.
            const bool repeated = record.intervals != 0;
            // With no interval counted, average and maximum have no meaning, so dashes replace
            // what would otherwise read as "0ms".
            row.cell(repeated ? intervalText(record.averageMs) : std::string("-"));
            row.cell(repeated ? intervalText(record.maxMs) : std::string("-"));
            bool error = false;
            // A finding wins over the remark that the table was not repeated: a table sent once
            // that has CRC errors shows those and keeps its error mark.
            std::string comment = repetitionComment(record, error);
            if (comment.empty() && !repeated)
                comment = notRepeatedText();
            row.cell(comment);
            if (error)
                row.markError();
        } else {
            row.cell("-");
            row.cell("-");
            // The lack of a timing source concerns the whole list, so it is said on the first row
            // and not repeated below.
            if (firstRow)
                row.cell(coverage_->words(EndWords::NoTimingSource));
        }
        row.add();
    }

    // One finding per PID whose sections failed their CRC, with all of them: a damaged header may
    // name a table or program that has no row, or the row of another.
    void reportCrcFailures()
    {
        if (sink_ == nullptr || monitor_->getCrcErrorCount() == 0)
            return;
        // A PID has 13 bits, so 0 to 8191 covers the whole range. The zero total checked above
        // spares this walk when no section failed.
        for (uint16_t pid = 0; pid < 8192; ++pid) {
            const uint32_t failures = monitor_->getPidCrcErrorCount(pid);
            if (failures == 0)
                continue;
            const std::string text = format("PID (0x%04X) has section stream CRC errors %d times", pid, int(failures));
            sink_->report("Section.CRCFail", 0, "%s", text.c_str());
        }
    }

    // The tables the list had no room for, in one counted row; the tables the monitor had no room
    // to time, in another.
    void writeLeftOutRows(const RepetitionLeftOut& leftOut)
    {
        // One text cell, five dashes and a comment make the same seven cells as a timed row, so
        // the comment lands in its own column.
        if (leftOut.items != 0) {
            ListRow row(view());
            row.cell(format("and %u more tables, not listed", unsigned(leftOut.items)));
            for (int i = 0; i < 5; ++i)
                row.cell("-");
            if (leftOut.withErrors != 0) {
                row.cell(format("%u of them with repetition errors", unsigned(leftOut.withErrors)));
                row.markError();
            } else {
                row.cell("");
            }
            row.add();
        }
        if (leftOut.untimed != 0) {
            ListRow row(view());
            row.cell(format("and %u more tables, not timed", unsigned(leftOut.untimed)));
            for (int i = 0; i < 5; ++i)
                row.cell("-");
            row.cell(format("at most %zu PMTs and tables of the PIDs from 0x0020 are timed", monitor_->itemBound()));
            row.add();
        }
    }

    // "Not repeated in the 1.3 s of the capture" (of the part read, in a stopped scan).
    std::string notRepeatedText() const
    {
        // The length is missing both without a clock and when the clock cannot give one; either
        // way the remark falls back to words without a duration.
        const std::optional<uint64_t> captureMs = clock_ != nullptr ? clock_->captureMs() : std::nullopt;
        return captureMs ? "Not repeated in the " + coverage_->stretchText(*captureMs)
                         : std::string("Not repeated ") + coverage_->wholeReadText();
    }

    const ScanCoverage* coverage_ = nullptr;  // during update
    TableRepetitionMonitor* monitor_;
    const StreamClock* clock_;
    ViolationSink* sink_;
    std::unique_ptr<TableNamer> namer_;
};

} // namespace

std::string tableCellText(const TableNamer* namer, uint8_t tableId, uint16_t tableIdExtension,
                          const char* withoutNamer)
{
    // Without a namer, withoutNamer goes straight to a %s conversion, so callers must pass a real
    // string, even if empty.
    const char* name = namer != nullptr ? namer->tableName(tableId) : withoutNamer;
    if (tableId == kPmt)
        return format("%s (0x%02X) Program %d", name, kPmt, tableIdExtension);
    return format("%s (0x%02X)", name, tableId);
}

std::string subTableText(uint8_t tableId, uint16_t tableIdExtension)
{
    // Ids sharing one meaning of the extension are grouped, and the rest fall through to
    // hexadecimal: table_id 0x50 with extension 1 gives "Service 1", table_id 0x00 with extension
    // 5 gives "Extension 0x0005".
    const char* what = tableId == 0x40 || tableId == 0x41                    ? "Network"
                       : tableId == 0x42 || tableId == 0x46                  ? "TS"
                       : tableId == 0x4A                                     ? "Bouquet"
                       : tableId >= 0x4E && tableId <= 0x6F                  ? "Service"
                       : tableId == 0x74                                     ? "Application type"
                                                                             : nullptr;
    return what != nullptr ? format("%s %d", what, int(tableIdExtension))
                           : format("Extension 0x%04X", unsigned(tableIdExtension));
}

std::string intervalText(uint32_t ms)
{
    if (ms < 1000)
        return format("%ums", ms);
    // Hundredths are cut, not rounded: 2509 ms gives 2 and 509 / 10 = 50, so "2.50s", and 1999 ms
    // stays "1.99s".
    return format("%u.%02us", ms / 1000, (ms % 1000) / 10);
}

std::string repetitionComment(const RepetitionSnapshotRecord& record, bool& error)
{
    // Cleared first so that a flag left from an earlier record cannot mark this row.
    error = false;
    const RepetitionCounters& c = record.counters;
    if (c.total != 0) {
        error = true;
        // The first class that counted, from the shortest limit up.
        struct Class {
            uint32_t count;
            const char* text;
        };
        // Each text serves as a format pattern for one int, so a new class needs exactly one %d.
        // The order matters as well, because the loop stops at the first class with a count.
        const Class classes[] = {
            {c.over100ms, "%d times > 100ms"}, {c.over500ms, "%d times > 500ms"}, {c.over2s, "%d times > 2sec"},
            {c.over10s, "%d times > 10sec"},   {c.over20s, "%d times > 20sec"},   {c.over30s, "%d times > 30sec"},
            {c.over300s, "%d times > 300sec"},
        };
        std::string text = format("%d Repetition Errors", int(c.total));
        for (const Class& k : classes) {
            if (k.count == 0)
                continue;
            const std::string counter = format(k.text, int(k.count));
            // With a total of 5, a first class over 500 ms counting 5 gives "5 times > 500ms", and
            // one counting 2 gives "5 errors, incl. 2 times > 500ms". If no class counted, the
            // plain total set above remains.
            text = k.count == c.total ? counter : format("%d errors, incl. %s", int(c.total), counter.c_str());
            break;
        }
        // One of them is the stretch from the last section to the end: how long it ran.
        if (record.stoppedBeforeEnd)
            text += ", last sent " + captureSecondsText(record.sinceLastMs) +
                    endWords(EndWords::LastSentBeforeTheEnd, record.endIsStop);
        return text;
    }
    // Reached only without repetition errors; otherwise the comment leaves out the CRC failures,
    // which still show in their own column.
    if (record.crcErrors != 0) {
        error = true;
        return format("%d CRC errors", int(record.crcErrors));
    }
    return "";
}

std::unique_ptr<ListReport> newSectionListReport(SIListView* view, SectionRecordList* records)
{
    return std::make_unique<SectionListReport>(view, records);
}

std::unique_ptr<ListReport> newRepetitionListReport(SIListView* view, TableRepetitionMonitor* monitor,
                                                    const StreamClock* clock, ViolationSink* sink)
{
    return std::make_unique<RepetitionListReport>(view, monitor, clock, sink);
}

} // namespace orv
