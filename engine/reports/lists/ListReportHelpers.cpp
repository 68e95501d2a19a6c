#include "engine/reports/lists/ListReportHelpers.h"

#include <cstdarg>
#include <cstdio>

#include "engine/core/common/FormattedText.h"
#include "engine/core/common/PathHelpers.h"
#include "engine/model/ScanCoverage.h"
#include "engine/model/violations/ViolationText.h"
#include "engine/reports/tree/TextSanitiser.h"

namespace orv {

const char* pathBaseName(const char* path)
{
    if (path == nullptr)
        return nullptr;
    return inputBaseName(path).data();
}

std::string formatText(std::size_t maxBytes, const char* pattern, ...)
{
    if (pattern == nullptr)
        return {};
    va_list args;
    va_start(args, pattern);
    const std::string text = vformatString(pattern, args);
    va_end(args);
    return cutText(text, maxBytes);
}

std::string cutText(std::string_view text, std::size_t maxBytes)
{
    return std::string(cutUtf8(text, maxBytes));
}

std::string notDecodedText(uint32_t records, uint32_t notDecoded, const char* what)
{
    return formatText(127, "%u %s, %u %s", unsigned(records), what, unsigned(notDecoded),
                      endWords(EndWords::NotDecoded, true));
}

std::string networkLabel(bool isNetwork, std::string_view name, uint16_t networkId, uint8_t version)
{
    if (!isNetwork)
        return "Undefined Network (no NIT)";
    std::string label(name.empty() ? std::string_view("(empty name)") : name);
    char tail[32];
    std::snprintf(tail, sizeof tail, " 0x%04X (ver%d)", networkId, version);
    label += tail;
    label.resize(utf8CutLength(label, kMaxNetworkLabelBytes));
    return label;
}

std::string noneFoundText(const ScanCoverage* coverage, const char* message)
{
    return coverage != nullptr ? coverage->noneFoundText(message) : std::string(message);
}

namespace {

// Whether a row may call missing what the PID carried none of: in an input read to its end always
// (the row's own rule decides); in a stopped one once the part read ran a PID's period after a
// table named the PID, since its present naming began (the whole part read when no PID is given).
bool claimsMissing(const ScanCoverage* coverage, std::optional<uint16_t> pid)
{
    return coverage == nullptr || !coverage->stopped() ||
           coverage->mayClaimMissing(pid ? coverage->readMsAfterNamed(*pid) : coverage->readMs(), kPidPeriodMs);
}

// `claim`, an error, of the part read in a stopped scan, when claimsMissing; else `read` of the
// part read, no error.
AbsentComment claimOrPartRead(const ScanCoverage* coverage, const std::string& claim, const std::string& read,
                              std::optional<uint16_t> pid)
{
    // Stopped, a PID is spoken of over the stretch since its present naming began, where that reads
    // shorter than the part read ("in the 6.7 s read since a table named it before the scan was
    // stopped"); of a part read whose length is unknown, nothing is timed.
    const std::optional<uint64_t> named =
        coverage != nullptr && coverage->stopped() && pid ? coverage->readMsAfterNamed(*pid) : std::nullopt;
    const std::optional<uint64_t> whole = coverage != nullptr ? coverage->readMs() : std::nullopt;
    const bool sinceNamed = named && whole && captureSecondsText(*named) != captureSecondsText(*whole);
    if (claimsMissing(coverage, pid)) {
        if (coverage == nullptr)
            return {claim, true};
        return {sinceNamed ? claim + " in the " + coverage->stretchText(*named, "since a table named it")
                           : coverage->claimText(claim),
                true};
    }
    if (sinceNamed)
        return {read + " in the " + coverage->stretchText(*named, "since a table named it"), false};
    if (const std::optional<uint64_t> ms = coverage->readMs())
        return {read + " in the " + coverage->stretchText(*ms), false};
    return {read + " " + coverage->unknownLengthText(), false};
}

}  // namespace

AbsentComment nothingReadComment(const ScanCoverage* coverage, const char* claim, const char* what,
                                 std::optional<uint16_t> pid)
{
    return claimOrPartRead(coverage, claim, std::string("No ") + what, pid);
}

AbsentComment partReadComment(const ScanCoverage* coverage, const std::string& claim, std::optional<uint16_t> pid)
{
    return claimOrPartRead(coverage, claim, claim, pid);
}

AbsentComment absentPidComment(const ScanCoverage* coverage, std::optional<uint16_t> pid)
{
    return nothingReadComment(coverage, "PID not transmitted", "packets", pid);
}

bool mayClaimPidMissing(const ScanCoverage* coverage, uint16_t pid)
{
    return claimsMissing(coverage, pid);
}

}  // namespace orv
