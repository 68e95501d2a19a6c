#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/engine/WorkAfterAbort.h"
#include "engine/model/rules/EndOfScanRule.h"
#include "engine/model/rules/SIRule.h"
#include "engine/model/rules/tables/PmtView.h"

namespace orv {

class AitTable;
class BatTable;
class CatTable;
class EitTable;
class RctTable;
class DescriptorAccessor;
class DescriptorIterator;
class DvbRegistry;
class PatTable;
class NitTable;
class PmtTable;
class SdtTable;
class TdtTotTable;
class RuleLocation;
class RuleLocationFactory;
class ScanCoverage;
class SITableStore;
class TableRepetitionMonitor;

// Makes the rule of each table kind, the rule of each descriptor loop and descriptor, and the
// end-of-input rule. Made once by the SI report coordinator; every rule it makes belongs to the
// caller and is checked once. A "new" operation gives null when its input is missing or the
// kind has no rule.
//
class SIRuleFactory {
public:
    // Store and repetition monitor borrowed (either may be null).
    SIRuleFactory(SITableStore* store, TableRepetitionMonitor* repetitionMonitor);
    ~SIRuleFactory();
    SIRuleFactory(const SIRuleFactory&) = delete;
    SIRuleFactory& operator=(const SIRuleFactory&) = delete;

    SIRulePtr newPATRule(PatTable* pat);
    // The CAT has no rule.
    // The CAT and the AIT have no rule of their own: only their length overrun is said.
    SIRulePtr newCATRule(CatTable* cat);
    SIRulePtr newPMTRule(PmtTable* pmt);
    // SDT actual and other.
    SIRulePtr newSDTRule(SdtTable* sdt);
    // NIT actual and other.
    SIRulePtr newNITRule(NitTable* nit);
    SIRulePtr newBATRule(BatTable* bat);
    // TDT or TOT.
    SIRulePtr newTimeTableRule(TdtTotTable* table);
    SIRulePtr newRCTRule(RctTable* rct);
    // EIT present/following and schedule, actual and other.
    SIRulePtr newEITRule(EitTable* eit);
    // The AIT has no rule.
    SIRulePtr newAITRule(AitTable* ait);
    // The descriptor loop rule over one loop of a table, at the table rule's location.
    SIRulePtr newDescriptorLoopRule(RuleLocation* location, DescriptorIterator* iterator);
    // The rule of one descriptor (see chooseDescriptorRule); null when it has none.
    SIRulePtr newDescriptorRule(RuleLocation* location, uint32_t privateDataSpecifier, DescriptorAccessor* descriptor);
    // The end-of-input rule, speaking of what the scan covered (null: an input read to its end);
    // null without a store.
    SIRulePtr newEndOfScanRule(const ScanCoverage* coverage = nullptr);
    // Tells the end-of-input rule how long the stream ran after a PAT named each program.
    void setProgramDueSince(ProgramDueSince dueSince) { dueSince_ = std::move(dueSince); }
    // Tells the end-of-input rule of the PAT version that never came whole.
    void setPatVersionNotWhole(PatVersionNotWhole notWhole) { patNotWhole_ = std::move(notWhole); }
    // Tells the end-of-input rule of the tables whose version came again in another number of
    // sections.
    void setSectionCountChanges(SectionCountChangesOfInput changes) { sectionCountChanges_ = std::move(changes); }
    // Tells the end-of-input rule of the tables whose content changed under one version_number.
    void setContentChanges(ContentChangesOfInput changes) { contentChanges_ = std::move(changes); }
    // Tells the end-of-input rule of the sections too short for their tables.
    void setShortSections(ShortSectionsOfInput sections) { shortSections_ = std::move(sections); }
    // The work of the input after an abort (borrowed; null: never stops): the rules that walk the
    // services or programs of a table ask it before each one, so that a table of tens of thousands
    // of them still reaching the rules after a Stop costs at most the allowance.
    void setWork(WorkAfterAbort* work) { work_ = work; }
    WorkAfterAbort* work() const { return work_; }

    // Where the PMT rule reads its PMTs, kept from one PMT to the next.
    PmtViews& pmtViews() { return pmtViews_; }

    RuleLocationFactory* locationFactory() const { return locationFactory_.get(); }
    const DvbRegistry* registry() const { return registry_.get(); }
    SITableStore* store() const { return store_; }
    TableRepetitionMonitor* repetitionMonitor() const { return repetitionMonitor_; }

private:
    std::unique_ptr<RuleLocationFactory> locationFactory_;
    std::unique_ptr<DvbRegistry> registry_;
    SITableStore* store_;
    TableRepetitionMonitor* repetitionMonitor_;
    ProgramDueSince dueSince_;
    PatVersionNotWhole patNotWhole_;
    SectionCountChangesOfInput sectionCountChanges_;
    ContentChangesOfInput contentChanges_;
    ShortSectionsOfInput shortSections_;
    PmtViews pmtViews_;
    WorkAfterAbort* work_ = nullptr;
};

std::unique_ptr<SIRuleFactory> newSIRuleFactory(SITableStore* store, TableRepetitionMonitor* repetitionMonitor);

}  // namespace orv
