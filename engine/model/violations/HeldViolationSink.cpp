/*
 * Counts each finding in the target at once but keeps its formatted text under a mutex until
 * handOverSorted passes the rows on. Sorting there makes the listing independent of the order in
 * which threads reported.
 */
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
    target_->countHeld(severity);
    char text[kViolationTextMax + 1];
    formatViolationText(text, sizeof text, format, args);
    std::lock_guard lock(mutex_);
    rows_.push_back({ruleId, severity, text});
}

void HeldViolationSink::handOverSorted()
{
    std::vector<Row> rows;
    {
        // Swapping the rows out keeps the lock short, so reports can go on during the sort and the
        // listing.
        std::lock_guard lock(mutex_);
        std::swap(rows, rows_);
    }
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        return std::tie(a.ruleId, a.text, a.severity) < std::tie(b.ruleId, b.text, b.severity);
    });
    // No null check is needed: without a target vreport keeps nothing, so the loop has no rows.
    for (const Row& row : rows)
        target_->listHeld(row.ruleId.c_str(), row.severity, row.text.c_str());
}

size_t HeldViolationSink::heldRows() const
{
    std::lock_guard lock(mutex_);
    return rows_.size();
}

}  // namespace orv
