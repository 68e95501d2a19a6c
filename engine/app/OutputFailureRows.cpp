/*
 * Words each write failure as a row held until handOver.
 */
#include "engine/app/OutputFailureRows.h"

namespace orv {

void OutputFailureRows::fileNotWritten(std::string_view path, std::string_view reason)
{
    // Lengths are passed because a string_view need not be null-terminated.
    rows_.report("Output.FileNotWritten", 1, "File not written: %.*s (%.*s)", static_cast<int>(path.size()),
                 path.data(), static_cast<int>(reason.size()), reason.data());
}

} // namespace orv
