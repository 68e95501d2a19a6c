/*
 * Writes a plain text table of the PIDs present in the statistics, one line each. The factory
 * refuses a null file, and the writer relies on that, since neither its line output nor its
 * destructor tests the pointer. Lines are handed to the file during write, but the file is
 * committed only when the writer is destroyed.
 */
#include "engine/reports/exports/PidsTextWriter.h"

#include <cstdio>
#include <optional>
#include <string>

#include "engine/core/common/OutputFile.h"
#include "engine/core/demux/PidStatistics.h"
#include "engine/reports/lists/PidListReport.h"

namespace orv {

namespace {

// A PID has 13 bits, so the values run from 0 to 8191 and fit the uint16_t cast in write.
constexpr uint32_t kPidCount = 8192;
// Longest line, without its line feed.
constexpr std::size_t kMaxLineChars = 511;
// Longest field.
constexpr std::size_t kMaxFieldChars = 508;

class PidsTextWriter final : public SIExportWriter {
public:
    PidsTextWriter(const PidUsageMap* usage, const PidStatistics* statistics, std::unique_ptr<OutputFile> file)
        : usage_(usage), statistics_(statistics), file_(std::move(file))
    {
    }
    // Closing the file puts it in place.
    ~PidsTextWriter() override { file_->commit(); }

    // The lines of at most 8,192 PIDs: written whole.
    int32_t write(WorkAfterAbort*) override
    {
        // Nothing is written without statistics, yet the destructor still commits the file.
        if (statistics_ == nullptr)
            return 0;
        for (uint32_t pid = 0; pid < kPidCount; ++pid) {
            const PidStatsRecord stats = statistics_->getPidRecord(static_cast<uint16_t>(pid));
            if (stats.isPresent())
                writeLine(stats);
        }
        return 0;
    }

private:
    // Formats one field, cuts it to kMaxFieldChars and adds the tab after the cut, so even a cut
    // field is followed by its tab.
    template <class... Args>
    void field(std::string& line, const char* format, Args... args)
    {
        char text[kMaxFieldChars + 1];
        std::snprintf(text, sizeof text, format, args...);
        line += text;
        line += '\t';
    }

    void writeLine(const PidStatsRecord& stats)
    {
        const uint16_t pid = stats.getPid();
        std::string line;
        field(line, "0x%04X", pid);
        // Kept in a local so that the pointer from c_str stays valid while the field is formatted.
        const std::optional<std::string> kind = knownPidName(usage_, pid);
        field(line, "%s", kind ? kind->c_str() : "Hidden");
        // The share is in hundredths of a percent: 1234 gives "12.34%" and 5 gives "0.05%", where
        // "%02d" keeps the leading zero.
        field(line, "%d.%02d%%", stats.getShare() / 100, stats.getShare() % 100);
        if (stats.getCcErrors() != 0)
            field(line, "%d CC_Errors", static_cast<int>(stats.getCcErrors()));
        if (stats.isScrambled())
            field(line, "%s", "TS scrambling");
        // Fields within their own limit can still exceed the line: "0x0100" and its tab take 7
        // characters, a 508-character name and its tab 509, together 516. The line feed is added
        // after the cut, so it is never lost.
        if (line.size() > kMaxLineChars)
            line.resize(kMaxLineChars);
        line += '\n';
        file_->write(line);
    }

    const PidUsageMap* usage_;
    const PidStatistics* statistics_;
    std::unique_ptr<OutputFile> file_;
};

}  // namespace

std::unique_ptr<SIExportWriter> newPidsTextWriter(const PidUsageMap* usage, const PidStatistics* statistics,
                                                  std::unique_ptr<OutputFile> file)
{
    if (!file)
        return nullptr;
    return std::make_unique<PidsTextWriter>(usage, statistics, std::move(file));
}

}  // namespace orv
