#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orv {

// How many rows of one rule a list shows. A stream that repeats a finding without end (a PMT
// whose every new version omits the same descriptors, a bouquet whose version changes with every
// section, a carousel whose every new DII names taps that lead nowhere) would otherwise give a
// row per finding: memory and listing time in proportion to its length, and a list nobody reads.
// The first rowsPerRule findings of each rule get their rows; every finding past them is counted,
// and one row per such rule says how many there were ("and 12345 more of this rule, not listed").
// The caller counts every finding as a violation of the scan as before: only the rows are bounded.
//
// Not thread-safe: its owner keeps it under the lock of its rows.
class RuleRowBound {
public:
    // The findings of one rule since the last clear.
    struct Rule {
        std::string ruleId;
        size_t rows = 0;       // findings that got their row
        uint64_t more = 0;     // findings past them
        int32_t severity = 0;  // of the first finding past them
    };

    explicit RuleRowBound(size_t rowsPerRule) : rowsPerRule_(rowsPerRule) {}

    // A finding of the rule: true when it gets its row (its rule has fewer than rowsPerRule rows),
    // else false, and counted as one more.
    bool admit(std::string_view ruleId, int32_t severity);
    // Findings of the rule that get no row, counted as `findings` more.
    void addMore(std::string_view ruleId, int32_t severity, uint64_t findings);
    // The findings of the rule that would still get their row.
    size_t room(std::string_view ruleId) const;

    // Every rule with findings so far, in the order of its first finding.
    const std::vector<Rule>& rules() const { return rules_; }
    // Calls list (rule id, severity, text) once per rule with findings past its rows, in the order
    // of the rules given: "and N more of this rule, not listed".
    static void listMore(const std::vector<Rule>& rules,
                         const std::function<void(const char*, int32_t, const char*)>& list);
    // Forgets every finding.
    void clear();

    size_t rowsPerRule() const { return rowsPerRule_; }

private:
    Rule& ruleOf(std::string_view ruleId);
    // The severity of a rule's "more" row is that of its first finding past its rows.
    static void countMore(Rule& rule, int32_t severity, uint64_t findings);

    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };

    size_t rowsPerRule_;
    std::vector<Rule> rules_;
    std::unordered_map<std::string, size_t, Hash, std::equal_to<>> index_;  // rule id -> rules_
};

}  // namespace orv
