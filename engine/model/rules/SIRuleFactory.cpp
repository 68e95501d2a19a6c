/*
 * Hands out the rule that fits a table, a descriptor loop or a single descriptor, or null when
 * there is nothing to check, which runRule accepts. Rules made through makeTableRule receive a
 * location of their own and a reference to this factory, from which loop and descriptor rules can
 * be had. A descriptor's rule is found in two steps: chooseDescriptorRule names the sort of rule,
 * then a lookup by kind or by tag gives the function that makes it. The store and the other state
 * held here are read when a rule is made, so they must be set before that.
 */
#include "engine/model/rules/SIRuleFactory.h"

#include "engine/model/rules/DescriptorLoopRule.h"
#include "engine/model/rules/DescriptorRuleDispatch.h"
#include "engine/model/rules/DescriptorRuleTable.h"
#include "engine/model/rules/EndOfScanRule.h"
#include "engine/model/rules/RuleLocationFactory.h"
#include "engine/model/rules/descriptors/UncheckedDescriptorRule.h"
#include "engine/model/rules/descriptors/UndefinedPrivateDescriptorRule.h"
#include "engine/model/rules/tables/BATRule.h"
#include "engine/model/rules/tables/EITRule.h"
#include "engine/model/rules/tables/LengthOverrunRow.h"
#include "engine/model/rules/tables/NITRule.h"
#include "engine/model/rules/tables/PATRule.h"
#include "engine/model/rules/tables/PMTRule.h"
#include "engine/model/rules/tables/RCTRule.h"
#include "engine/model/rules/tables/SDTRule.h"
#include "engine/model/rules/tables/TimeTableRule.h"
#include "engine/si/descriptors/DescriptorAccessor.h"
#include "engine/si/registry/DvbRegistry.h"
#include "engine/si/tables/AitTable.h"
#include "engine/si/tables/CatTable.h"

namespace orv {

namespace {

// A table rule with its own location from `locate`; null without a table or a location.
template <class Rule, class Table, class Locate>
SIRulePtr makeTableRule(Table* table, Locate&& locate, SIRuleFactory& factory)
{
    if (table == nullptr)
        return nullptr;
    // The location is made per rule and moved into it, so setting a loop, service or event on it
    // cannot disturb the location of another rule.
    std::unique_ptr<RuleLocation> location = locate(table);
    if (!location)
        return nullptr;
    return std::make_unique<Rule>(*table, std::move(location), factory);
}

DescriptorRuleMaker typedRuleMaker(DescriptorKind kind)
{
    // The first row of the kind wins, so a second row for the same kind would never be reached. A
    // kind without a row gives null, which newDescriptorRule turns into no rule.
    for (const DescriptorRuleRow& row : kDescriptorRuleTable)
        if (row.kind == kind)
            return row.make;
    return nullptr;
}

DescriptorRuleMaker tagRuleMaker(uint8_t tag)
{
    // Searched by descriptor tag alone; neither the accessor's kind nor the private data specifier
    // plays a part at this point.
    for (const TagRuleRow& row : kTagRuleTable)
        if (row.tag == tag)
            return row.make;
    return nullptr;
}

}  // namespace

SIRuleFactory::SIRuleFactory(SITableStore* store, TableRepetitionMonitor* repetitionMonitor)
    : locationFactory_(newRuleLocationFactory()),
      registry_(newDvbRegistry()),
      store_(store),
      repetitionMonitor_(repetitionMonitor)
{
}

SIRuleFactory::~SIRuleFactory() = default;

SIRulePtr SIRuleFactory::newPATRule(PatTable* pat)
{
    if (pat == nullptr)
        return nullptr;
    auto location = locationFactory_->forPat(pat);
    if (!location)
        return nullptr;
    // Does not go through makeTableRule because PATRule takes the store and the work pointer
    // directly instead of the factory.
    return std::make_unique<PATRule>(*pat, std::move(location), store_, work_);
}

SIRulePtr SIRuleFactory::newCATRule(CatTable* cat)
{
    // The length overrun is the one thing checked for this table, so a table without it gets no
    // rule at all.
    if (cat == nullptr || !cat->lengthOverrun())
        return nullptr;
    // The location is built directly, since RuleLocationFactory has no method for this table. The
    // fixed 0xFFFF fills the place of the id.
    return std::make_unique<LengthOverrunRule>(
        *cat, newRuleLocation(cat->getTableId(), 0xFFFF, cat->getVersionNumber()));
}

SIRulePtr SIRuleFactory::newAITRule(AitTable* ait)
{
    if (ait == nullptr || !ait->lengthOverrun())
        return nullptr;
    // The application type serves as the location's id, so for a table_id without a text form of
    // its own, type 1 is printed as 0x0001.
    return std::make_unique<LengthOverrunRule>(
        *ait, newRuleLocation(ait->getTableId(), ait->getApplicationType(), ait->getVersionNumber()));
}

SIRulePtr SIRuleFactory::newPMTRule(PmtTable* pmt)
{
    // The lambda only binds the factory method that makes the location; makeTableRule calls it at
    // once and does not keep it, so capturing this is harmless. The other table rules below follow
    // the same pattern.
    return makeTableRule<PMTRule>(pmt, [this](PmtTable* t) { return locationFactory_->forPmt(t); }, *this);
}

SIRulePtr SIRuleFactory::newSDTRule(SdtTable* sdt)
{
    return makeTableRule<SDTRule>(sdt, [this](SdtTable* t) { return locationFactory_->forSdt(t); }, *this);
}

SIRulePtr SIRuleFactory::newNITRule(NitTable* nit)
{
    return makeTableRule<NITRule>(nit, [this](NitTable* t) { return locationFactory_->forNit(t); }, *this);
}

SIRulePtr SIRuleFactory::newBATRule(BatTable* bat)
{
    return makeTableRule<BATRule>(bat, [this](BatTable* t) { return locationFactory_->forBat(t); }, *this);
}

SIRulePtr SIRuleFactory::newTimeTableRule(TdtTotTable* table)
{
    return makeTableRule<TimeTableRule>(table, [this](TdtTotTable* t) { return locationFactory_->forTimeTable(t); },
                                        *this);
}

SIRulePtr SIRuleFactory::newRCTRule(RctTable* rct)
{
    return makeTableRule<RCTRule>(rct, [this](RctTable* t) { return locationFactory_->forRct(t); }, *this);
}

SIRulePtr SIRuleFactory::newEITRule(EitTable* eit)
{
    return makeTableRule<EITRule>(eit, [this](EitTable* t) { return locationFactory_->forEit(t); }, *this);
}

SIRulePtr SIRuleFactory::newDescriptorLoopRule(RuleLocation* location, DescriptorIterator* iterator)
{
    if (location == nullptr || iterator == nullptr)
        return nullptr;
    // Iterator and location are passed by reference, so the rule works on the caller's own objects
    // and starts wherever the iterator stands.
    return std::make_unique<DescriptorLoopRule>(*iterator, *location, *this);
}

SIRulePtr SIRuleFactory::newDescriptorRule(RuleLocation* location, uint32_t privateDataSpecifier,
                                           DescriptorAccessor* descriptor)
{
    if (location == nullptr || descriptor == nullptr)
        return nullptr;
    // The private data specifier is part of the choice, so the same tag can lead to different
    // rules under different specifiers.
    const DescriptorRuleChoice choice =
        chooseDescriptorRule(descriptor->getTag(), extensionTagOf(*descriptor), privateDataSpecifier);
    // The context carries plain pointers and takes ownership of nothing; the location, unlike that
    // of a table rule, stays with the caller.
    const DescriptorRuleContext context{location, privateDataSpecifier, descriptor, registry_.get(), store_};
    using Rule = DescriptorRuleChoice::Rule;
    switch (choice.rule) {
    case Rule::Typed: {
        // The accessor must be the one the dispatch table gives: a rule reads typed fields.
        if (descriptor->getKind() != choice.kind)
            return nullptr;
        DescriptorRuleMaker make = typedRuleMaker(choice.kind);
        return make == nullptr ? nullptr : make(context);
    }
    case Rule::Unchecked:
        return makePlainDescriptorRule<UncheckedDescriptorRule>(context);
    case Rule::UndefinedPrivate:
        return makeTypedDescriptorRule<UndefinedPrivateDescriptorRule>(context);
    // Reserved shares the tag lookup with ByTag, so a reserved tag is reported only if
    // kTagRuleTable has a row for it; otherwise the result is null.
    case Rule::Reserved:
    case Rule::ByTag: {
        DescriptorRuleMaker make = tagRuleMaker(descriptor->getTag());
        return make == nullptr ? nullptr : make(context);
    }
    case Rule::None:
        break;
    }
    return nullptr;
}

SIRulePtr SIRuleFactory::newEndOfScanRule(const ScanCoverage* coverage)
{
    // Both are dereferenced below, so without a store there is no end-of-scan rule.
    if (store_ == nullptr || !locationFactory_)
        return nullptr;
    EndOfScanRule::Context context;
    // The context takes these members as they stand at this call; a value set on the factory
    // afterwards does not reach a rule already made.
    context.dueSince = dueSince_;
    context.coverage = coverage;
    context.work = work_;
    context.patNotWhole = patNotWhole_;
    context.sectionCountChanges = sectionCountChanges_;
    context.contentChanges = contentChanges_;
    context.shortSections = shortSections_;
    return std::make_unique<EndOfScanRule>(*locationFactory_, *store_, std::move(context));
}

std::unique_ptr<SIRuleFactory> newSIRuleFactory(SITableStore* store, TableRepetitionMonitor* repetitionMonitor)
{
    return std::make_unique<SIRuleFactory>(store, repetitionMonitor);
}

}  // namespace orv
