#include "engine/model/ScanCoverage.h"

#include <cstdio>
#include <utility>

namespace orv {

namespace {

constexpr std::string_view kStopped = " before the scan was stopped";

}  // namespace

void ScanCoverage::inputEnded(Read read)
{
    read_ = std::move(read);
    anyInputEnded_ = true;
    // Asked of every row that may call a PID unreferenced: settled once from the records.
    everyListedPmtTaken_ = read_.programs.everyListedPmtTaken();
    anyListedPmtNotKept_ = read_.programs.pmtsNotKept() != 0;
    // A Stop before the first packet left nothing to find anything in, and one that kept a PMT it
    // read from the tables, or from being asked for, kept it from the rules.
    if (stoppedBeforeInputKnown() || read_.programs.anyPmtNotAsked() ||
        (read_.stopped && read_.programs.anyListedPmtReadNotTaken()))
        findingsCutShort_ = true;
}

namespace {

// A program none of whose PMT sections a receiver would take: those that came failed their CRC, or
// were too short for a PMT; or none came.
ScanCoverage::PmtNotTaken unsound(const ProgramsRead::Program& program)
{
    if (program.pmtDamaged)
        return ScanCoverage::PmtNotTaken::OnlyDamaged;
    return program.pmtShort ? ScanCoverage::PmtNotTaken::OnlyShort : ScanCoverage::PmtNotTaken::NotRead;
}

}  // namespace

ScanCoverage::PmtNotTaken ScanCoverage::pmtNotTaken(uint16_t programNumber) const
{
    const ProgramsRead::Program program = read_.programs.of(programNumber);
    if (program.pmtNotKept)
        return PmtNotTaken::NotKept;
    // Stopped, the part read carried the PMT or it did not, whether it was asked for or not.
    if (program.pmtRead && (read_.stopped || read_.tablesKept))
        return PmtNotTaken::ReadBeforeTheStop;
    if (read_.stopped)
        return unsound(program);
    if (program.pmtNotAsked)
        return PmtNotTaken::NotAsked;
    // Read to its end, the input gave every PMT it carried whole to the tables: one read and not
    // taken never came whole, and its rules judge it.
    if (program.pmtRead)
        return PmtNotTaken::NotWhole;
    return unsound(program);
}

namespace {

// A count of bytes as a reader of the row takes it in: "300 bytes", "12.5 KB", "18.4 MB".
std::string bytesText(uint64_t bytes)
{
    char text[32];
    if (bytes < 10000)
        std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
    else if (bytes < 1000000)
        std::snprintf(text, sizeof text, "%.1f KB", double(bytes) / 1e3);
    else
        std::snprintf(text, sizeof text, "%.1f MB", double(bytes) / 1e6);
    return text;
}

}  // namespace

std::string ScanCoverage::stoppedBeforeInputKnownText() const
{
    // Bytes were read and the packets had not shown a stream in them: say how far the scan had
    // looked, not that it read nothing (the rest of the file may hold one).
    if (read_.bytesRead == 0)
        return "Scan stopped before it began: nothing was read and nothing written";
    return "No transport stream found in the " + bytesText(read_.bytesRead) +
           " read before the scan was stopped: nothing written";
}

bool ScanCoverage::mayClaimUnreferenced() const
{
    // A PMT the store's bound turned away was read: the PIDs it names are not known.
    if (anyListedPmtNotKept_)
        return false;
    return !read_.stopped ||
           (everyListedPmtTaken_ && (read_.cat || mayClaimMissing(read_.ms, kCatPeriodMs)));
}

std::optional<uint64_t> ScanCoverage::readMsAfterNamed(uint16_t pid) const
{
    const auto named = read_.msAfterNamed.find(pid);
    return named != read_.msAfterNamed.end() ? std::optional<uint64_t>(named->second) : read_.ms;
}

std::string ScanCoverage::partReadText(std::string text) const
{
    return read_.stopped ? readText(text + " read") : text;
}

std::string ScanCoverage::claimText(std::string claim) const
{
    if (!read_.stopped)
        return claim;
    if (read_.ms)
        return claim + " in the " + stretchText(*read_.ms);
    return claim + " " + wholeReadText();
}

std::string ScanCoverage::stretchText(uint64_t ms, std::string_view after) const
{
    std::string text = captureSecondsText(ms) + (read_.stopped ? " s read" : " s of the capture");
    if (!after.empty())
        text.append(" ").append(after);
    if (read_.stopped)
        text.append(kStopped);
    return text;
}

std::string ScanCoverage::readText(std::string text) const
{
    if (read_.stopped)
        text.append(kStopped);
    return text;
}

const char* ScanCoverage::unknownLengthText() const
{
    return read_.stopped ? "before the scan was stopped (length unknown)" : "in the capture (length unknown)";
}

const char* ScanCoverage::wholeReadText() const
{
    return read_.stopped ? "before the scan was stopped" : "in the capture";
}

}  // namespace orv
