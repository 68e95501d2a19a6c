#include "engine/model/violations/HeldViolationSink.h"

#include <algorithm>
#include <tuple>

#include "engine/model/violations/ViolationText.h"

namespace orv {

namespace {

size_t rowsToHold(const ViolationSink* target, HeldViolationSink::Hold hold)
{
    if (hold == HeldViolationSink::Hold::Every)
        return RuleRowBound::kEveryRow;
    return target != nullptr ? target->rowsPerRule() : 0;
}

}  // namespace

HeldViolationSink::HeldViolationSink(ViolationSink* target, Hold hold)
    : ViolationSink(nullptr, nullptr), target_(target), held_{{}, RuleRowBound(rowsToHold(target, hold))}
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

void HeldViolationSink::list(const Held& held)
{
    for (const Row& row : held.rows)
        target_->listHeld(row.ruleId.c_str(), row.severity, row.text.c_str());
    for (const RuleRowBound::Rule& rule : held.rules.rules())
        target_->countNotListed(rule.ruleId.c_str(), rule.severity, rule.more);
}

void HeldViolationSink::handOver()
{
    list(take());
}

void HeldViolationSink::handOverSorted()
{
    Held held = take();
    std::sort(held.rows.begin(), held.rows.end(), [](const Row& a, const Row& b) {
        return std::tie(a.ruleId, a.text, a.severity) < std::tie(b.ruleId, b.text, b.severity);
    });
    list(held);
}

size_t HeldViolationSink::heldRows() const
{
    std::lock_guard lock(mutex_);
    return held_.rows.size();
}

}  // namespace orv
