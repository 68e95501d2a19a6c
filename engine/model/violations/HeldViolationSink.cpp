#include "engine/model/violations/HeldViolationSink.h"

#include <algorithm>
#include <tuple>

#include "engine/model/violations/ViolationText.h"

namespace orv {

HeldViolationSink::HeldViolationSink(ViolationSink* target) : ViolationSink(nullptr, nullptr), target_(target) {}

void HeldViolationSink::countItem()
{
    if (target_ != nullptr)
        target_->countItem();
}

void HeldViolationSink::vreport(const char* ruleId, int32_t severity, const char* format, va_list args)
{
    if (target_ == nullptr || ruleId == nullptr || format == nullptr)
        return;
    char text[kViolationTextMax + 1];
    formatViolationText(text, sizeof text, format, args);
    target_->countHeld(severity);
    std::lock_guard lock(mutex_);
    rows_.push_back({ruleId, severity, text});
}

std::vector<HeldViolationSink::Row> HeldViolationSink::take()
{
    std::lock_guard lock(mutex_);
    std::vector<Row> rows;
    rows.swap(rows_);
    return rows;
}

void HeldViolationSink::handOver()
{
    for (const Row& row : take())
        target_->listHeld(row.ruleId.c_str(), row.severity, row.text.c_str());
}

void HeldViolationSink::handOverSorted()
{
    std::vector<Row> rows = take();
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        return std::tie(a.ruleId, a.text, a.severity) < std::tie(b.ruleId, b.text, b.severity);
    });
    for (const Row& row : rows)
        target_->listHeld(row.ruleId.c_str(), row.severity, row.text.c_str());
}

}  // namespace orv
