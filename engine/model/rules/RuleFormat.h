#pragma once

// The kinds of row a rule reports, kept as data: each rule holds one table of them, and reports a
// finding by naming its row. The message formats are checked against the arguments at compile
// time (see RuleFormatArguments), so a row can never be formatted with the wrong arguments.

#include <array>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

namespace orv {

// The id of most descriptor rule rows: the short table name of the finding's location, then
// ".DescriptorError".
inline constexpr const char kDescriptorErrorId[] = "%s.DescriptorError";

// Which compliance list a row goes to.
enum class FindingList : uint8_t {
    Violations,      // "VIOLATIONS": errors and information found in the stream
    DynamicChanges,  // "DYNAMICCHANGES": what changed against the previous table of its kind
};

struct RuleFormat {
    // A fixed id ("NIT.LCNAssignment"), or a pattern whose one "%s" takes the location's table name.
    const char* ruleId;
    // 0 an error (counted as a violation), 1 and 3 information.
    int32_t severity;
    // printf format of the row's Description.
    const char* message;
    // Descriptor rules report violations only; table rules also report dynamic changes.
    FindingList list = FindingList::Violations;
};

using RuleFormats = std::span<const RuleFormat>;

namespace rule_format {

enum class Argument : uint8_t { Text, Number, WideNumber };

template <class T>
constexpr Argument argumentOf()
{
    using U = std::decay_t<T>;
    if constexpr (std::is_same_v<U, const char*> || std::is_same_v<U, char*>) {
        return Argument::Text;
    } else if constexpr (std::is_same_v<U, long long>) {
        return Argument::WideNumber;
    } else {
        static_assert(std::is_integral_v<U> && sizeof(U) <= sizeof(int), "rows take texts, ints and long longs only");
        return Argument::Number;
    }
}

// Whether `format` takes exactly these arguments in this order: a text for each %s, a number for
// each %c, %d, %x and %X (flags and widths allowed), a long long for each %lld, and nothing for %%.
template <class... Args>
consteval bool takes(const char* format)
{
    constexpr std::array<Argument, sizeof...(Args)> given{argumentOf<Args>()...};
    size_t next = 0;
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%')
            continue;
        ++p;
        if (*p == '%')
            continue;
        while (*p == '-' || (*p >= '0' && *p <= '9'))
            ++p;
        Argument wanted = Argument::Number;
        if (p[0] == 'l' && p[1] == 'l') {
            wanted = Argument::WideNumber;
            p += 2;
            if (*p != 'd')
                return false;
        }
        switch (*p) {
        case 's':
            wanted = Argument::Text;
            break;
        case 'c':
        case 'd':
        case 'x':
        case 'X':
            break;
        default:
            return false;
        }
        if (next >= given.size() || given[next] != wanted)
            return false;
        ++next;
    }
    return next == given.size();
}

// An argument as the variadic call takes it: integers as int (unsigned int for unsigned 32-bit
// values, long long as it is), texts as they are.
template <class T>
constexpr auto passed(T value)
{
    if constexpr (std::is_same_v<T, long long>) {
        return value;
    } else if constexpr (std::is_integral_v<T>) {
        if constexpr (std::is_signed_v<T> || sizeof(T) < sizeof(int))
            return static_cast<int>(value);
        else
            return static_cast<unsigned>(value);
    } else {
        return value;
    }
}

}  // namespace rule_format

class RuleLocation;
class ViolationLog;

// One row to the format's list: the id built from the format's id pattern and the location's
// table name (at most 63 characters), the message from the format and the arguments. -1 without
// a log or a location (or when the log drops the row), else 0.
int vreportRuleRow(ViolationLog* log, RuleLocation* location, const RuleFormat& format, va_list args);
int reportRuleRowArgs(ViolationLog* log, RuleLocation* location, const RuleFormat* format, ...);

// Reports row Row of a rule's table (a constexpr array of RuleFormat) with its arguments, which
// are checked against the row's message when compiled.
template <const auto& Formats, size_t Row, class... Args>
int reportRow(ViolationLog* log, RuleLocation* location, Args... args)
{
    static_assert(Row < Formats.size(), "no such row");
    static_assert(rule_format::takes<Args...>(Formats[Row].message), "the arguments do not fit the row's message");
    return reportRuleRowArgs(log, location, &Formats[Row], rule_format::passed(args)...);
}

// Reports row WhenTrue of the table when the condition holds, else row WhenFalse, with the same
// arguments (both rows checked).
template <const auto& Formats, size_t WhenTrue, size_t WhenFalse, class... Args>
int reportEither(bool condition, ViolationLog* log, RuleLocation* location, Args... args)
{
    return condition ? reportRow<Formats, WhenTrue>(log, location, args...)
                     : reportRow<Formats, WhenFalse>(log, location, args...);
}

}  // namespace orv
