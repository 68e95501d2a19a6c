#pragma once

namespace orv {

// Creates (or truncates) the debug trace file "orvdebug.txt" in the current
// directory the first time it is called in the process and keeps it open for the
// life of the process; later calls do nothing. Nothing is written to it.
void openDebugTrace();

// Formats like printf (at most 2045 characters; longer output is cut) and writes
// the text to standard output.
void debugPrint(const char* format, ...)
#if defined(__GNUC__) || defined(__clang__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

} // namespace orv
