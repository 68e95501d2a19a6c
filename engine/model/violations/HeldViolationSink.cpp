#include "engine/model/violations/HeldViolationSink.h"

#include <algorithm>
#include <tuple>

#include "engine/model/violations/ViolationText.h"

namespace orv {

HeldViolationSink::HeldViolationSink(ViolationSink* target, size_t rowsPerRule)
    : ViolationSink(nullptr, nullptr), target_(target), held_{{}, RuleRowBound(rowsPerRule)}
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
    if (!held_.rules.admit(ruleId, severity))
        return;
    char text[kViolationTextMax + 1];
    formatViolationText(text, sizeof text, format, args);
    held_.rows.push_back({ruleId, severity, text});
}

HeldViolationSink::Held HeldViolationSink::take()
{
    std::lock_guard lock(mutex_);
    Held held{{}, RuleRowBound(held_.rules.rowsPerRule())};
    std::swap(held, held_);
    return held;
}

void HeldViolationSink::listMore(const std::vector<RuleRowBound::Rule>& rules)
{
    RuleRowBound::listMore(rules, [this](const char* ruleId, int32_t severity, const char* text) {
        target_->listHeld(ruleId, severity, text);
    });
}

void HeldViolationSink::handOver()
{
    const Held held = take();
    for (const Row& row : held.rows)
        target_->listHeld(row.ruleId.c_str(), row.severity, row.text.c_str());
    listMore(held.rules.rules());
}

void HeldViolationSink::handOverSorted()
{
    Held held = take();
    std::sort(held.rows.begin(), held.rows.end(), [](const Row& a, const Row& b) {
        return std::tie(a.ruleId, a.text, a.severity) < std::tie(b.ruleId, b.text, b.severity);
    });
    for (const Row& row : held.rows)
        target_->listHeld(row.ruleId.c_str(), row.severity, row.text.c_str());
    std::vector<RuleRowBound::Rule> rules = held.rules.rules();
    std::sort(rules.begin(), rules.end(),
              [](const RuleRowBound::Rule& a, const RuleRowBound::Rule& b) { return a.ruleId < b.ruleId; });
    listMore(rules);
}

size_t HeldViolationSink::heldRows() const
{
    std::lock_guard lock(mutex_);
    return held_.rows.size();
}

}  // namespace orv
