#pragma once

// What the table rule tests share: every table rule's findings table, the reading of a written
// row back against a printf format (the one the descriptor rule tests use), and a recorder that
// keeps the rows of both compliance lists in the order they were written, each resolved to the
// finding it was made from.

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "engine/model/rules/RuleFormat.h"
#include "engine/model/rules/tables/BATRule.h"
#include "engine/model/rules/tables/EITRule.h"
#include "engine/model/rules/tables/NITRule.h"
#include "engine/model/rules/tables/NITServiceChecks.h"
#include "engine/model/rules/tables/PATRule.h"
#include "engine/model/rules/tables/PMTChangeChecks.h"
#include "engine/model/rules/tables/PMTRule.h"
#include "engine/model/rules/tables/RCTRule.h"
#include "engine/model/rules/tables/SDTRule.h"
#include "engine/model/rules/tables/TimeTableRule.h"
#include "engine/model/rules/tables/VersionChange.h"
#include "model/RecordingViews.h"
#include "model/rules/descriptors/RuleRowFormats.h"

namespace orv::test {

using FindingTable = RuleFormats;

// Every findings table of the table rules.
inline std::vector<FindingTable> tableRuleFormats()
{
    return {kPatFormats,  kPmtFormats, kPmtChangeFormats, kSdtFormats, kEitFormats,
            kNitFormats, kNitServiceFormats, kVersionChangeFormats, kRctFormats, kTimeTableFormats};
}

// The text is what the printf format can write.
inline bool matchesFormat(const char* format, const std::string& text)
{
    return readsAs(format, text.c_str(), false);
}

// The rule id is what the row's id can be ("%s" takes a table name).
inline bool matchesRuleId(const char* ruleId, const std::string& id)
{
    return readsAs(ruleId, id.c_str(), true);
}

// One row of a compliance list: 'V' for VIOLATIONS, 'D' for DYNAMICCHANGES.
struct FindingRow {
    char list = 'V';
    std::string ruleId;
    int severity = 0;
    std::string text;

    bool operator==(const FindingRow&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const FindingRow& row)
{
    return out << row.list << " | " << row.ruleId << " | " << row.severity << " | " << row.text;
}

// The finding of the table rules that the row parses back to (list, rule id and message), or
// null.
inline const RuleFormat* findingOf(char list, const std::string& ruleId, const std::string& text)
{
    const FindingList wanted = list == 'V' ? FindingList::Violations : FindingList::DynamicChanges;
    for (FindingTable table : tableRuleFormats())
        for (const RuleFormat& finding : table)
            if (finding.list == wanted && matchesRuleId(finding.ruleId, ruleId) && matchesFormat(finding.message, text))
                return &finding;
    return nullptr;
}

// A table rule's id that rules of other kinds (descriptor rules, loop checks) also write: a row of
// it may come from elsewhere, so it only has to parse back when it can.
inline bool isSharedRuleId(const std::string& ruleId)
{
    for (const char* suffix : {".DescriptorError", ".LinkageRefError", ".LCNAssignment", ".freeCA"})
        if (ruleId.size() > std::strlen(suffix) &&
            ruleId.compare(ruleId.size() - std::strlen(suffix), std::strlen(suffix), suffix) == 0)
            return true;
    return false;
}

// The rule id is one a table rule writes.
inline bool isTableRuleId(const std::string& ruleId)
{
    for (FindingTable table : tableRuleFormats())
        for (const RuleFormat& finding : table)
            if (matchesRuleId(finding.ruleId, ruleId))
                return true;
    return false;
}

// The row is one of the PMT rule's own findings (on either list).
inline bool isPmtRuleRow(const std::string& ruleId, const std::string& text)
{
    for (FindingTable table : {FindingTable(kPmtFormats), FindingTable(kPmtChangeFormats)})
        for (const RuleFormat& finding : table)
            if (matchesRuleId(finding.ruleId, ruleId) && matchesFormat(finding.message, text))
                return true;
    return false;
}

// Keeps every row written to "VIOLATIONS" and "DYNAMICCHANGES" in the order of writing.
class FindingRecorder {
public:
    explicit FindingRecorder(RecordingViewManager& views)
    {
        for (const auto& [name, list] : {std::pair{"VIOLATIONS", 'V'}, std::pair{"DYNAMICCHANGES", 'D'}}) {
            RecordingListView* view = views.list(name);
            if (view == nullptr)
                continue;
            view->onAdd = [this, list = list](const RecordedRow& row) {
                std::lock_guard<std::mutex> guard(mutex_);
                all_.push_back({list, row.cells.size() > 0 ? row.cells[0] : "",
                                row.priority == 1 ? 0 : -1, row.cells.size() > 1 ? row.cells[1] : ""});
            };
        }
    }

    // Every row written since the last take, as written: severity 0 for a red row, -1 otherwise.
    std::vector<FindingRow> takeAll()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        std::vector<FindingRow> rows;
        rows.swap(all_);
        return rows;
    }

    // The rows written since the last take that parse back to a table rule's finding, with the
    // finding's severity (checked against the row's colour); other rows (descriptor rules, loop
    // checks) are left out.
    std::vector<FindingRow> take()
    {
        std::vector<FindingRow> rows;
        for (FindingRow& row : takeAll()) {
            const RuleFormat* finding = findingOf(row.list, row.ruleId, row.text);
            if (finding == nullptr)
                continue;
            EXPECT_EQ(finding->severity == 0, row.severity == 0) << row;
            row.severity = finding->severity;
            rows.push_back(std::move(row));
        }
        return rows;
    }

private:
    std::mutex mutex_;
    std::vector<FindingRow> all_;
};

// Every row of a table rule's id must parse back against one of the formats of that id; rows of
// the ids other rules share are let through when they do not.
inline void expectRowsParseBack(const std::vector<FindingRow>& rows)
{
    for (const FindingRow& row : rows) {
        if (!isTableRuleId(row.ruleId))
            continue;
        if (findingOf(row.list, row.ruleId, row.text) == nullptr) {
            EXPECT_TRUE(isSharedRuleId(row.ruleId)) << "row matches no format of its table: " << row;
        }
    }
}

}  // namespace orv::test
