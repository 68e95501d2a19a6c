#include "engine/model/violations/HandlerRefusal.h"

#include "engine/model/violations/ViolationSink.h"

namespace orv {

std::string sayFilterRefusal(ViolationSink* sink, const HandlerFilterUse& use, uint16_t pid, FilterRefusal why)
{
    if (why == FilterRefusal::Refused || why == FilterRefusal::NoPesFilter)
        return {};
    std::string text = filterRefusalText(why, pid);
    // A limit of the engine, not a fault of the stream alone: a warning.
    if (!text.empty() && sink != nullptr)
        sink->report(use.ruleId, 1, "%s PID 0x%04X %s: %s", use.name, unsigned(pid), use.notDone, text.c_str());
    return text;
}

}  // namespace orv
