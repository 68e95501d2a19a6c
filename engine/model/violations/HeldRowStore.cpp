/*
 * Turns findings from many threads into rows listed in one fixed order. A Sink passes each finding
 * on with its rank; the target counts it straight away, then the store keeps it as formatted text
 * or only tallies it as dropped, depending on the room the target gives for the rule. Handing over
 * marks a rank as done, and its rows and tallies go to the target once no lower rank is
 * outstanding. One mutex guards the store's state and is held during the calls that ask for room
 * and list rows, so the target must not call back into the store.
 */
#include "engine/model/violations/HeldRowStore.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "engine/model/violations/ViolationText.h"

namespace orv {

HeldRowStore::HeldRowStore(ViolationSink* target) : target_(target) {}

std::unique_ptr<HeldRowStore::Sink> HeldRowStore::newSink()
{
    if (target_ == nullptr)
        return nullptr;
    std::lock_guard lock(mutex_);
    // The constructor is private to Sink and its friend, which rules out std::make_unique here.
    return std::unique_ptr<Sink>(new Sink(*this, nextRank_++));
}

size_t HeldRowStore::heldRows() const
{
    std::lock_guard lock(mutex_);
    return held_;
}

size_t HeldRowStore::peakHeldRows() const
{
    std::lock_guard lock(mutex_);
    return peak_;
}

void HeldRowStore::report(uint64_t rank, const char* ruleId, int32_t severity, const char* format, va_list args)
{
    if (ruleId == nullptr || format == nullptr)
        return;
    target_->countHeld(severity);
    std::lock_guard lock(mutex_);
    if (rank < nextListed_) {
        // Its sink's rows are listed already: there is no place for the row any more.
        target_->countNotListed(ruleId, severity, 1);
        return;
    }
    auto found = rules_.find(std::string_view(ruleId));
    if (found == rules_.end())
        found = rules_.emplace(ruleId, Rule{}).first;
    Rule& rule = found->second;
    // The report number grows across all sinks, so a new key can only come before a held one when
    // its rank is lower.
    const Key key{rank, reports_++};
    const size_t room = target_->roomFor(ruleId);
    trim(rule, room);
    // With room for 2 and keys (0,1) and (2,0) held, a new (1,5) pushes out (2,0), while a new
    // (2,5) is dropped itself. With no room nothing is held, and the finding is dropped.
    if (rule.held.size() >= room) {
        // Full: the finding takes the place of the last one held when it comes before it.
        if (rule.held.empty() || !(key < std::prev(rule.held.end())->first)) {
            drop(rule, key, severity);
            return;
        }
        const auto last = std::prev(rule.held.end());
        drop(rule, last->first, last->second.severity);
        rule.held.erase(last);
        --held_;
    }
    // Formatting waits until the finding has won its place, so a dropped one costs no text.
    char text[kViolationTextMax + 1];
    formatViolationText(text, sizeof text, format, args);
    rule.held.emplace(key, Row{severity, text});
    peak_ = std::max(peak_, ++held_);
}

void HeldRowStore::drop(Rule& rule, const Key& key, int32_t severity)
{
    Dropped& dropped = rule.dropped[key.first];
    ++dropped.findings;
    // Drops do not come in report order: trimming takes the last row first, so reports 3 and 4 of
    // a rank are dropped as 4, then 3. Keeping the lowest number still finds the earliest
    // severity.
    if (key.second < dropped.first) {
        dropped.first = key.second;
        dropped.severity = severity;
    }
}

void HeldRowStore::trim(Rule& rule, size_t room)
{
    while (rule.held.size() > room) {
        auto last = std::prev(rule.held.end());
        drop(rule, last->first, last->second.severity);
        rule.held.erase(last);
        --held_;
    }
}

void HeldRowStore::handOver(uint64_t rank)
{
    std::lock_guard lock(mutex_);
    // A second call for a rank changes nothing: either it is listed already or the insert finds it
    // waiting. This lets the destructor call it again after an explicit handover.
    if (rank < nextListed_ || !waiting_.insert(rank).second)
        return;
    // If rank 1 is handed over before rank 0, it stays in the set; handing over rank 0 then lists
    // 0 and 1 in one go and stops at 2.
    while (!waiting_.empty() && *waiting_.begin() == nextListed_) {
        waiting_.erase(waiting_.begin());
        list(nextListed_++);
    }
}

void HeldRowStore::list(uint64_t rank)
{
    struct Listed {
        uint64_t order;
        const char* ruleId;
        Row row;
    };
    struct NotListed {
        const char* ruleId;
        Dropped dropped;
    };
    std::vector<Listed> rows;
    std::vector<NotListed> notListed;
    std::vector<Rule*> listedFrom;
    for (auto& [ruleId, rule] : rules_) {
        // The two bounds enclose every key of this rank, whatever its report number.
        const auto from = rule.held.lower_bound({rank, 0});
        const auto to = rule.held.lower_bound({rank + 1, 0});
        if (from != to)
            listedFrom.push_back(&rule);
        for (auto it = from; it != to; ++it)
            rows.push_back({it->first.second, ruleId.c_str(), std::move(it->second)});
        held_ -= size_t(std::distance(from, to));
        rule.held.erase(from, to);
        if (auto dropped = rule.dropped.find(rank); dropped != rule.dropped.end()) {
            notListed.push_back({ruleId.c_str(), dropped->second});
            rule.dropped.erase(dropped);
        }
    }
    // The rows were gathered rule by rule, so sorting by report number brings back the order in
    // which the sink reported them.
    std::sort(rows.begin(), rows.end(), [](const Listed& a, const Listed& b) { return a.order < b.order; });
    for (const Listed& row : rows)
        target_->listHeld(row.ruleId, row.row.severity, row.row.text.c_str());
    // The rules in the order the sink reported their first finding not held, so that the log
    // meets them in one order on every run.
    std::sort(notListed.begin(), notListed.end(),
              [](const NotListed& a, const NotListed& b) { return a.dropped.first < b.dropped.first; });
    for (const NotListed& rule : notListed)
        target_->countNotListed(rule.ruleId, rule.dropped.severity, rule.dropped.findings);
    // The rows listed took room from their rules: what waits of them is held to what is left.
    for (auto it = rules_.begin(); it != rules_.end();) {
        if (std::find(listedFrom.begin(), listedFrom.end(), &it->second) != listedFrom.end())
            trim(it->second, target_->roomFor(it->first.c_str()));
        if (it->second.held.empty() && it->second.dropped.empty())
            it = rules_.erase(it);
        else
            ++it;
    }
}

HeldRowStore::Sink::~Sink()
{
    handOver();
}

void HeldRowStore::Sink::countItem()
{
    store_.target_->countItem();
}

void HeldRowStore::Sink::vreport(const char* ruleId, int32_t severity, const char* format, va_list args)
{
    store_.report(rank_, ruleId, severity, format, args);
}

void HeldRowStore::Sink::handOver()
{
    store_.handOver(rank_);
}

}  // namespace orv
