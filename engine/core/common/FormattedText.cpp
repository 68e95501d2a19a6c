/*
 * Formats printf-style text in two passes, one to measure and one to write into a string of that
 * size.
 */
#include "engine/core/common/FormattedText.h"

#include <cstdio>

namespace orv {

std::string vformatString(const char* format, va_list args)
{
    if (format == nullptr)
        return {};
    va_list copy;
    // Measuring uses up the list it is given, so it gets a copy and args stays fresh for the
    // writing pass.
    va_copy(copy, args);
    const int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (needed <= 0)
        return {};
    std::string text(static_cast<std::size_t>(needed) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<std::size_t>(needed));
    return text;
}

std::string formatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = vformatString(format, args);
    va_end(args);
    return text;
}

}  // namespace orv
