#pragma once

// What the rule tests share: a log over recording views, a rule factory over a store, PMTs built
// from sections, the process-wide receiver profile set for one test, and the rows as "id|text".

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine/ListViewSet.h"
#include "engine/core/common/ReceiverProfile.h"
#include "engine/model/rules/SIRuleFactory.h"
#include "engine/model/store/SITableStore.h"
#include "engine/model/violations/ViolationLog.h"
#include "engine/si/tables/PmtTable.h"
#include "model/RecordingViews.h"
#include "model/rules/FindingRows.h"
#include "si/tables/TestSectionSet.h"
#include "support/SectionBuilder.h"

namespace orv::test {

// Sets the process-wide receiver profile for one scope.
class ProfileScope {
public:
    explicit ProfileScope(uint32_t profile) : saved_(getReceiverProfile().getProfile())
    {
        getReceiverProfile().setProfile(profile);
    }
    ~ProfileScope() { getReceiverProfile().setProfile(saved_); }

private:
    uint32_t saved_;
};

inline Bytes specifierDescriptor(uint32_t value, uint8_t tag = 0x5F)
{
    Bytes body;
    put32(body, value);
    return descriptor(tag, body);
}

inline std::unique_ptr<PmtTable> makePmt(const Bytes& programInfo, const std::vector<PmtStream>& streams = {},
                                         uint16_t programNumber = 1)
{
    TestSectionSet sections(0x100, {pmt(programNumber, 0x101, programInfo, streams)});
    return std::make_unique<PmtTable>(sections, nullptr);
}

struct RuleFixture : ::testing::Test {
    RuleFixture()
        : set(&views),
          log(newViolationLog(nullptr, &set)),
          store(newSITableStore(nullptr)),
          factory(newSIRuleFactory(store.get(), nullptr))
    {
    }

    // Rows listed since the last call, as "id|message".
    std::vector<std::string> takeRows()
    {
        std::vector<std::string> rows;
        auto& all = views.list("VIOLATIONS")->rows;
        for (const auto& row : all)
            rows.push_back(row.cells[0] + "|" + row.cells[1]);
        all.clear();
        return rows;
    }

    // Rows listed since the last call whose rule id ends in `kind` (".EmptyDescriptor"), as
    // "id|message"; the other rows are dropped.
    std::vector<std::string> takeRowsOf(const std::string& kind)
    {
        std::vector<std::string> rows;
        for (std::string& row : takeRows()) {
            const size_t bar = row.find('|');
            if (bar >= kind.size() && row.compare(bar - kind.size(), kind.size(), kind) == 0)
                rows.push_back(std::move(row));
        }
        return rows;
    }

    // The descriptor rules and loop checks seen through a PMT: the rows of the PMT rule's own
    // findings are left out (they are tested with the rule).
    std::vector<std::string> checkPmt(PmtTable& pmt)
    {
        runRule(factory->newPMTRule(&pmt), log.get());
        std::vector<std::string> rows;
        for (std::string& row : takeRows()) {
            const size_t bar = row.find('|');
            if (!isPmtRuleRow(row.substr(0, bar), row.substr(bar + 1)))
                rows.push_back(std::move(row));
        }
        return rows;
    }

    RecordingViewManager views;
    ListViewSet set;
    std::unique_ptr<ViolationLog> log;
    std::unique_ptr<SITableStore> store;
    std::unique_ptr<SIRuleFactory> factory;
};

}  // namespace orv::test
