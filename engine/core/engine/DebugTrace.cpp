#include "engine/core/engine/DebugTrace.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace orv {

void openDebugTrace()
{
    static std::once_flag opened;
    std::call_once(opened, [] {
        // Kept open, never written, never closed: the file only marks that the engine ran here.
        static std::FILE* trace = std::fopen("orvdebug.txt", "w");
        (void)trace;
    });
}

void debugPrint(const char* format, ...)
{
    if (format == nullptr)
        return;
    char buffer[2046];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    std::fputs(buffer, stdout);
    std::fflush(stdout);
}

} // namespace orv
