#include "engine/model/violations/HeldViolationSink.h"

#include <algorithm>
#include <tuple>

#include "engine/core/common/FormattedText.h"
#include "engine/model/violations/ViolationText.h"

namespace orv {

HeldViolationSink::HeldViolationSink(ViolationSink* target, size_t rowsPerRule)
    : ViolationSink(nullptr, nullptr), target_(target), rowsPerRule_(rowsPerRule)
{
}

void HeldViolationSink::countItem()
{
    if (target_ != nullptr)
        target_->countItem();
}

void HeldViolationSink::vreport(const char* ruleId, int32_t severity, const char* format, va_list args)
{
    if (target_ == nullptr || ruleId == nullptr || format == nullptr)
        return;
    target_->countHeld(severity);
    std::lock_guard lock(mutex_);
    // A handler reports a few rules: a walk finds its own.
    auto rule = std::find_if(held_.rules.begin(), held_.rules.end(),
                             [ruleId](const Rule& r) { return r.ruleId == ruleId; });
    if (rule == held_.rules.end()) {
        held_.rules.push_back({ruleId});
        rule = std::prev(held_.rules.end());
    }
    if (rule->held >= rowsPerRule_) {
        if (rule->more++ == 0)
            rule->severity = severity;
        return;
    }
    ++rule->held;
    char text[kViolationTextMax + 1];
    formatViolationText(text, sizeof text, format, args);
    held_.rows.push_back({ruleId, severity, text});
}

HeldViolationSink::Held HeldViolationSink::take()
{
    std::lock_guard lock(mutex_);
    Held held;
    std::swap(held, held_);
    return held;
}

void HeldViolationSink::listMore(const std::vector<Rule>& rules)
{
    for (const Rule& rule : rules) {
        if (rule.more == 0)
            continue;
        const std::string text = formatString("and %llu more of this rule, not listed",
                                              static_cast<unsigned long long>(rule.more));
        target_->listHeld(rule.ruleId.c_str(), rule.severity, text.c_str());
    }
}

void HeldViolationSink::handOver()
{
    const Held held = take();
    for (const Row& row : held.rows)
        target_->listHeld(row.ruleId.c_str(), row.severity, row.text.c_str());
    listMore(held.rules);
}

void HeldViolationSink::handOverSorted()
{
    Held held = take();
    std::sort(held.rows.begin(), held.rows.end(), [](const Row& a, const Row& b) {
        return std::tie(a.ruleId, a.text, a.severity) < std::tie(b.ruleId, b.text, b.severity);
    });
    for (const Row& row : held.rows)
        target_->listHeld(row.ruleId.c_str(), row.severity, row.text.c_str());
    std::sort(held.rules.begin(), held.rules.end(), [](const Rule& a, const Rule& b) { return a.ruleId < b.ruleId; });
    listMore(held.rules);
}

size_t HeldViolationSink::heldRows() const
{
    std::lock_guard lock(mutex_);
    return held_.rows.size();
}

}  // namespace orv
