#include "engine/model/violations/HandlerRefusal.h"

#include "engine/core/common/FormattedText.h"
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

void RefusalRows::note(const HandlerFilterUse& use, uint16_t pid, const std::string& why,
                       std::optional<uint16_t> program)
{
    if (why.empty())
        return;
    const auto key = std::make_tuple(std::string(use.ruleId), std::string(use.name), pid, why);
    auto found = index_.find(key);
    if (found == index_.end()) {
        found = index_.emplace(key, rows_.size()).first;
        Row row;
        row.use = &use;
        row.pid = pid;
        row.why = why;
        rows_.push_back(std::move(row));
    }
    Row& row = rows_[found->second];
    ++row.requests;
    // The requests of one program on one PID come together (one PMT makes them): a program is
    // counted once however many of its requests follow each other.
    if (program && program != row.lastProgram) {
        ++row.programs;
        if (row.named.size() < kNamedPrograms)
            row.named.push_back(*program);
    }
    if (program)
        row.lastProgram = program;
}

std::string RefusalRows::text(const Row& row)
{
    std::string who;
    if (!row.named.empty()) {
        // "program 17", "programs 17 and 18", "programs 17, 18, 19 and 20", "programs 17, 18, 19
        // and 581 more".
        const size_t shown = row.programs <= kNamedPrograms ? row.programs : kNamedPrograms - 1;
        who = row.programs == 1 ? "program " : "programs ";
        for (size_t i = 0; i < shown; ++i) {
            if (i > 0)
                who += i + 1 == shown && shown == row.programs ? " and " : ", ";
            who += std::to_string(row.named[i]);
        }
        if (shown < row.programs)
            who += formatString(" and %zu more", row.programs - shown);
    }
    std::string whom;
    if (row.requests > 1)
        whom = formatString(" for %zu requests", row.requests) + (who.empty() ? "" : ", of " + who);
    else if (!who.empty())
        whom = " for " + who;
    return formatString("%s PID 0x%04X %s", row.use->name, unsigned(row.pid), row.use->notDone) + whom + ": " +
           row.why;
}

void RefusalRows::report(ViolationSink* sink) const
{
    if (sink == nullptr)
        return;
    // A limit of the engine, not a fault of the stream alone: a warning.
    for (const Row& row : rows_)
        sink->report(row.use->ruleId, 1, "%s", text(row).c_str());
}

void RefusalRows::clear()
{
    rows_.clear();
    index_.clear();
}

}  // namespace orv
