#include "engine/model/violations/RuleRowBound.h"

#include "engine/core/common/FormattedText.h"

namespace orv {

bool RuleRowBound::admit(std::string_view ruleId, int32_t severity)
{
    auto found = index_.find(ruleId);
    if (found == index_.end()) {
        found = index_.emplace(std::string(ruleId), rules_.size()).first;
        rules_.push_back({std::string(ruleId)});
    }
    Rule& rule = rules_[found->second];
    if (rule.rows < rowsPerRule_) {
        ++rule.rows;
        return true;
    }
    if (rule.more++ == 0)
        rule.severity = severity;
    return false;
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
