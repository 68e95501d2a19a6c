#include "engine/reports/lists/PcrListReport.h"

#include <cstdio>
#include <string>
#include <vector>

#include "engine/model/timing/PcrAnalyser.h"
#include "engine/reports/lists/HistogramRenderer.h"
#include "engine/reports/lists/ListReportBase.h"
#include "engine/reports/lists/ListRow.h"
#include "engine/reports/lists/PidUsageLookup.h"

namespace orv {

namespace {

constexpr uint16_t kNullPid = 0x1FFF;
// Programs listed per shared PCR PID.
constexpr std::size_t kMaxSharingPrograms = 64;

template <class... Args>
std::string format(const char* pattern, Args... args)
{
    char text[256];
    std::snprintf(text, sizeof text, pattern, args...);
    return text;
}

HistogramFigures figuresOf(const PcrHistogram& histogram)
{
    HistogramFigures figures;
    figures.legendMin = histogram.getMin();
    figures.legendMax = histogram.getMax();
    figures.largestFrequency = histogram.getMaxCount();
    figures.rangeMin = histogram.getLower();
    figures.rangeMax = histogram.getUpper();
    figures.intervalWidth = histogram.getBinWidth();
    figures.intervalCount = histogram.getBinCount();
    for (int i = 0; i < histogram.getBinCount(); ++i)
        figures.frequencies.push_back(histogram.getBin(i));
    return figures;
}

// No lock: the reports run on one engine thread at a time (see ListReport).
class PcrListReport final : public ListReportBase {
public:
    PcrListReport(SIListView* pcrView, SIHistogramView* histogramView, PcrAnalyser* pcrAnalyser)
        : ListReportBase(pcrView, listcolumns::kPcr), renderer_(histogramView), pcrAnalyser_(pcrAnalyser)
    {
    }

    int32_t update(const ListReportInput& input) override
    {
        if (view() == nullptr)
            return -1;
        usage_ = input.pidUsage;
        handled_ = 0;
        summaries_.clear();
        if (pcrAnalyser_ != nullptr) {
            const int count = pcrAnalyser_->collect();
            for (int i = 0; i < count; ++i)
                if (const PcrSummary* summary = pcrAnalyser_->getRecord(i))
                    summaries_.push_back(summary);
        }
        for (const PcrSummary* summary : summaries_)
            handle(*summary);
        for (const PidUsageRecord* record : usage::records(usage_)) {
            if (!(record->isPcr != 0) || (pcrAnalyser_ != nullptr && pcrAnalyser_->hasPcrs(record->pid)))
                continue;
            ListRow row(view());
            row.cell(record->label).cell(format("0x%04X", record->pid)).cell("-").cell("-").cell("-");
            row.cell("PCRs not sent").markError();
            row.add();
        }
        if (handled_ == 0)
            writeMessageRow(view(), "No Timing Source Found", "-", 5);
        usage_ = nullptr;
        summaries_.clear();
        return -1;
    }

private:
    // The program a PCR PID belongs to: the first program its usage record lists (0 for none).
    uint16_t programOf(uint16_t pid) const
    {
        const PidUsageRecord* record = usage::find(usage_, pid);
        if (record == nullptr || !(record->isProgramPid != 0))
            return 0;
        const std::vector<uint16_t> programs = usage::programs(*record);
        return programs.empty() ? 0 : programs.front();
    }

    // PCR PIDs of this update that belong to the program of pid.
    int pcrPidsOfProgram(uint16_t pid) const
    {
        const PidUsageRecord* own = usage::find(usage_, pid);
        if (own == nullptr || !(own->isProgramPid != 0))
            return 0;
        const uint16_t program = programOf(pid);
        int count = 0;
        for (const PcrSummary* summary : summaries_) {
            const PidUsageRecord* record = usage::find(usage_, summary->pid);
            if (record != nullptr && (record->isProgramPid != 0) && programOf(summary->pid) == program)
                ++count;
        }
        return count;
    }

    void handle(const PcrSummary& summary)
    {
        ++handled_;
        const PidUsageRecord* record = usage::find(usage_, summary.pid);
        const std::vector<uint16_t> programs = record != nullptr ? usage::programs(*record) : std::vector<uint16_t>{};
        std::unique_ptr<PcrHistogram> histogram =
            pcrAnalyser_ != nullptr ? pcrAnalyser_->getIntervalHistogram(summary.pid) : nullptr;
        if (record != nullptr && record->referenceCount > 1) {
            // Shared by several programs: one row and one chart per program, from the same
            // measurements.
            for (std::size_t i = 0; i < programs.size() && i < kMaxSharingPrograms; ++i) {
                const uint32_t key = pcrRowKey(programs[i], summary.pid);
                writeRow(summary, format("Program %d shared PCR PID", programs[i]), key);
                draw(histogram.get(), programs[i], key);
            }
            return;
        }
        if (!histogram)
            return;
        const uint16_t program = programs.empty() ? 0 : programs.front();
        const uint32_t key = pcrRowKey(program, summary.pid);
        writeRow(summary, record != nullptr ? record->label : format("PID 0x%x", summary.pid), key);
        draw(histogram.get(), program, key);
    }

    void draw(const PcrHistogram* histogram, uint16_t program, uint32_t key) const
    {
        if (histogram == nullptr)
            return;
        const std::string title = format("PCR Interval Histogram Program %d", program);
        renderer_.renderHistogram(title.c_str(), "ms", key, figuresOf(*histogram));
    }

    // The comment of a row; error is set for every comment but the two of a sound stream.
    std::string comment(const PcrSummary& summary, bool& error) const
    {
        error = true;
        if (summary.pid == kNullPid)
            return "Illegal PCRs in Null Packets";
        const PidUsageRecord* record = usage::find(usage_, summary.pid);
        if (record == nullptr || !(record->isPcr != 0))
            return "Unexpected PCR no Program Association";
        if (const int pids = pcrPidsOfProgram(summary.pid); pids > 1)
            return format("Program has %d PCR PIDs transmitted", pids);
        if (summary.percentNearMode == 100 && summary.deviationMs <= 0.1) {
            error = false;
            return "Test Stream Accurate";
        }
        if (summary.intervalErrors != 0)
            return "Discontinunity without indicator";
        error = false;
        return "Normal Broadcast";
    }

    void writeRow(const PcrSummary& summary, const std::string& program, uint32_t key) const
    {
        ListRow row(view());
        row.cell(program);
        row.cell(format("0x%04X", summary.pid));
        row.cell(format("%d", int(summary.pcrCount)));
        row.cell(summary.minIntervalMs == summary.maxIntervalMs
                     ? format("%dms", int(summary.minIntervalMs))
                     : format("%d-%dms", int(summary.minIntervalMs), int(summary.maxIntervalMs)));
        row.cell(summary.intervalErrors != 0 ? format("%d", int(summary.intervalErrors)) : std::string());
        bool error = false;
        row.cell(comment(summary, error));
        if (error)
            row.markError();
        row.setKey(key);
        row.add();
    }

    HistogramRenderer renderer_;
    PcrAnalyser* pcrAnalyser_;
    const PidUsageMap* usage_ = nullptr;
    uint32_t handled_ = 0;
    std::vector<const PcrSummary*> summaries_;
};

} // namespace

std::unique_ptr<ListReport> newPcrListReport(SIListView* pcrView, SIHistogramView* histogramView,
                                             PcrAnalyser* pcrAnalyser)
{
    return std::make_unique<PcrListReport>(pcrView, histogramView, pcrAnalyser);
}

} // namespace orv
