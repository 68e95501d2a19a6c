#pragma once

// The kinds of row a rule reports, kept as data: each rule holds one table of them, and reports a
// finding by naming its row. The message formats are checked against the arguments at compile
// time (see RuleFormatArguments), so a row can never be formatted with the wrong arguments.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

namespace orv {

// The id of most descriptor rule rows: the short table name of the finding's location, then
// ".DescriptorError".
inline constexpr const char kDescriptorErrorId[] = "%s.DescriptorError";

struct RuleFormat {
    // A fixed id ("NIT.LCNAssignment"), or a pattern whose one "%s" takes the location's table name.
    const char* ruleId;
    // 0 an error (counted as a violation), 3 information.
    int32_t severity;
    // printf format of the row's Description.
    const char* message;
};

using RuleFormats = std::span<const RuleFormat>;

namespace rule_format {

enum class Argument : uint8_t { Text, Number };

template <class T>
constexpr Argument argumentOf()
{
    using U = std::decay_t<T>;
    if constexpr (std::is_same_v<U, const char*> || std::is_same_v<U, char*>) {
        return Argument::Text;
    } else {
        static_assert(std::is_integral_v<U> && sizeof(U) <= sizeof(int), "rows take texts and ints only");
        return Argument::Number;
    }
}

// Whether `format` takes exactly these arguments in this order: a text for each %s, a number for
// each %c, %d, %x and %X (flags and widths allowed), and nothing for %%.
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
// values), texts as they are.
template <class T>
constexpr auto passed(T value)
{
    if constexpr (std::is_integral_v<T>) {
        if constexpr (std::is_signed_v<T> || sizeof(T) < sizeof(int))
            return static_cast<int>(value);
        else
            return static_cast<unsigned>(value);
    } else {
        return value;
    }
}

}  // namespace rule_format

}  // namespace orv
