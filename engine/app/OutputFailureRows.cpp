#include "engine/app/OutputFailureRows.h"

#include "engine/model/violations/ViolationSink.h"

namespace orv {

void OutputFailureRows::fileNotWritten(std::string_view path, std::string_view reason)
{
    if (sink_ == nullptr)
        return;
    sink_->report("Output.FileNotWritten", 1, "File not written: %.*s (%.*s)", static_cast<int>(path.size()),
                  path.data(), static_cast<int>(reason.size()), reason.data());
}

} // namespace orv
