/*
 * Keeps a row count and an overflow tally per rule, and turns each tally into one closing text.
 * The index maps a rule id to a position in the vector, which keeps the rules in the order they
 * first came.
 */
#include "engine/model/violations/RuleRowBound.h"

#include "engine/core/common/FormattedText.h"

namespace orv {

RuleRowBound::Rule& RuleRowBound::ruleOf(std::string_view ruleId)
{
    auto found = index_.find(ruleId);
    if (found == index_.end()) {
        // A position stays valid when the vector grows; a reference returned from here does not
        // survive the next new rule.
        found = index_.emplace(std::string(ruleId), rules_.size()).first;
        rules_.push_back({std::string(ruleId)});
    }
    return rules_[found->second];
}

bool RuleRowBound::admit(std::string_view ruleId, int32_t severity)
{
    Rule& rule = ruleOf(ruleId);
    if (rule.rows < rowsPerRule_) {
        ++rule.rows;
        return true;
    }
    countMore(rule, severity, 1);
    return false;
}

void RuleRowBound::addMore(std::string_view ruleId, int32_t severity, uint64_t findings)
{
    if (findings != 0)
        countMore(ruleOf(ruleId), severity, findings);
}

size_t RuleRowBound::room(std::string_view ruleId) const
{
    const auto found = index_.find(ruleId);
    const size_t rows = found != index_.end() ? rules_[found->second].rows : 0;
    // With a bound of 100 and 97 rows, 3 are left. An unknown rule has the whole bound, and asking
    // does not create it.
    return rows < rowsPerRule_ ? rowsPerRule_ - rows : 0;
}

void RuleRowBound::countMore(Rule& rule, int32_t severity, uint64_t findings)
{
    // Must run before the tally grows, as zero is what marks the first finding past the rows.
    if (rule.more == 0)
        rule.severity = severity;
    rule.more += findings;
}

void RuleRowBound::listMore(const std::vector<Rule>& rules,
                            const std::function<void(const char*, int32_t, const char*)>& list)
{
    for (const Rule& rule : rules) {
        if (rule.more == 0)
            continue;
        const std::string text =
            formatString("and %llu more of this rule, not listed", static_cast<unsigned long long>(rule.more));
        list(rule.ruleId.c_str(), rule.severity, text.c_str());
    }
}

void RuleRowBound::clear()
{
    rules_.clear();
    index_.clear();
}

}  // namespace orv
