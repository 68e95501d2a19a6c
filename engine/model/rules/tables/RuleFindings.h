#pragma once

#include <cstdint>
#include <span>
#include <type_traits>

namespace orv {

class RuleLocation;
class ViolationLog;

// Which compliance list a finding goes to.
enum class FindingList : uint8_t {
    Violations,      // "VIOLATIONS": errors and information found in the stream
    DynamicChanges,  // "DYNAMICCHANGES": what changed against the previous table
};

// One kind of finding a table rule reports: the texts are the system's own and are kept here as
// data, one table per rule, so that every text a rule can write is found in one place (and a test
// can read every written row back against its table).
//
// ruleId is either a fixed id ("PAT.VersionChange") or a format with one "%s" that takes the
// short table name of the finding's location ("%s.DescriptorError" gives "NIT.DescriptorError").
// format is the printf format of the message; its arguments are listed where the rule reports.
struct RuleFinding {
    const char* ruleId;
    int32_t severity;  // 0 error (red, counted), 1 and 3 information
    FindingList list;
    const char* format;
};

// A rule's findings, indexed by the rule's own row enumeration.
using FindingTable = std::span<const RuleFinding>;

// The C-variadic end of reportFinding.
int reportFindingArgs(ViolationLog* log, RuleLocation* location, const RuleFinding* finding, ...);

// Reports one finding with its location: the rule id filled with the location's table name when
// it takes one, the message formatted from the finding's format and the arguments given (ints, long
// longs and texts only). Nothing without a log or a location. Returns what the log returns (0, or -1
// when the row was dropped).
template <class... Args>
int reportFinding(ViolationLog* log, RuleLocation* location, const RuleFinding& finding, Args... args)
{
    // The formats take ints ("%d", "%X", "%c"), long longs ("%lld") and texts: any other width
    // would be misread.
    static_assert((((std::is_integral_v<Args> && sizeof(Args) <= sizeof(int)) || std::is_same_v<Args, long long> ||
                    std::is_same_v<Args, const char*> || std::is_same_v<Args, char*>) &&
                   ...),
                  "message arguments are ints, long longs or texts");
    return reportFindingArgs(log, location, &finding, args...);
}

}  // namespace orv
