#include "engine/model/rules/EndOfScanRule.h"

#include <string>

#include "engine/model/ScanCoverage.h"
#include "engine/model/rules/CaptureSpan.h"
#include "engine/model/rules/RuleLocation.h"
#include "engine/model/rules/RuleLocationFactory.h"
#include "engine/model/store/SITableStore.h"
#include "engine/model/violations/ViolationLog.h"
#include "engine/si/tables/PatTable.h"

namespace orv {

void EndOfScanRule::checkPatVersions(ViolationLog& log, const ScanCoverage& coverage)
{
    const std::optional<PatNotWhole> notWhole = context_.patNotWhole ? context_.patNotWhole() : std::nullopt;
    if (!notWhole || !coversPeriod(notWhole->ranMs, kPatPeriodMs) ||
        !coverage.mayClaimMissing(notWhole->ranMs, kPatPeriodMs))
        return;
    const std::string where = notWhole->ranMs
                                  ? "in the " + coverage.stretchText(*notWhole->ranMs, "after its first section")
                                  : std::string(coverage.wholeReadText());
    log.reportViolation(nullptr, "PAT.VersionIncomplete", 3,
                        "PAT 0x%04X (ver%d) never came whole: %d of its %d sections sent %s, %s",
                        notWhole->transportStreamId, notWhole->version, notWhole->sectionsSent,
                        notWhole->sectionsExpected, where.c_str(),
                        notWhole->anyWhole ? "so what it changes was not taken"
                                           : "and no version of the PAT came whole, so none of its programs was taken");
}

void EndOfScanRule::checkSectionCounts(ViolationLog& log)
{
    if (!context_.sectionCountChanges)
        return;
    for (const SectionCountChanges& changed : context_.sectionCountChanges()) {
        RuleLocation location(changed.tableId, changed.extension, changed.version);
        const std::string ruleId = std::string(location.getTableName()) + ".SectionCount";
        const std::string times = changed.changes == 1 ? "once" : std::to_string(changed.changes) + " times";
        log.reportViolation(&location, ruleId.c_str(), 0,
                            "%s changed its number of sections %s without a new version_number (between %d and "
                            "%d sections)",
                            location.getText(), times.c_str(), changed.fewest, changed.most);
    }
}

int32_t EndOfScanRule::check(ViolationLog* log)
{
    if (log == nullptr)
        return 0;
    const ScanCoverage whole;
    const ScanCoverage& coverage = context_.coverage != nullptr ? *context_.coverage : whole;
    checkPatVersions(*log, coverage);
    checkSectionCounts(*log);
    PatTable* pat = store_.getPat();
    if (pat == nullptr)
        return 0;
    std::unique_ptr<RuleLocation> location = locations_.forPat(pat);
    if (!location)
        return 0;
    int notKept = 0;
    EntryIterator<PatProgram>* programs = pat->getProgramLoop();
    while (programs != nullptr && programs->hasNext() && nextItem(context_.work)) {
        const PatProgram* program = programs->next();
        if (program == nullptr || program->getProgramNumber() == 0)
            continue;
        if (store_.findPmt(program->getProgramNumber()) != nullptr)
            continue;
        using NotTaken = ScanCoverage::PmtNotTaken;
        const NotTaken notTaken = coverage.pmtNotTaken(program->getProgramNumber());
        // Read, and turned away by the PMT store's bound: said once for all of them below.
        if (notTaken == NotTaken::NotKept) {
            ++notKept;
            continue;
        }
        // Sent, never whole: its sections came, so it is no PMT that was not sent.
        if (notTaken == NotTaken::OnlyDamaged || notTaken == NotTaken::NotWhole) {
            const std::string what = coverage.readText(notTaken == NotTaken::OnlyDamaged
                                                           ? "every section of its PMT sent failed its CRC"
                                                           : "its PMT never came whole");
            log->reportViolation(location.get(), "PAT.ProgramMissing", 0, "%s has PMT map (0x%04X) for program %d but %s",
                                 location->getText(), program->getPid(), program->getProgramNumber(), what.c_str());
            continue;
        }
        // Nothing was looked for, or what came was kept from the tables by the Stop: not judged.
        if (notTaken != NotTaken::NotRead)
            continue;
        const std::optional<uint64_t> ranMs =
            context_.dueSince ? context_.dueSince(program->getProgramNumber()) : std::nullopt;
        if (!coversPeriod(ranMs, kPmtPeriodMs)) {
            const std::string stretch = coverage.stretchText(*ranMs, "after the PAT named it");
            log->reportViolation(location.get(), "PAT.ProgramShortCapture", 1,
                                 "%s has PMT map (0x%04X) for program %d but PMT was not sent for the %s",
                                 location->getText(), program->getPid(), program->getProgramNumber(), stretch.c_str());
            continue;
        }
        if (!coverage.mayClaimMissing(ranMs, kPmtPeriodMs)) {
            // A stopped scan whose length is not known: the rest of the input may hold the PMT.
            log->reportViolation(location.get(), "PAT.ProgramNotSeen", 1,
                                 "%s has PMT map (0x%04X) for program %d but PMT was not seen %s",
                                 location->getText(), program->getPid(), program->getProgramNumber(),
                                 coverage.unknownLengthText());
            continue;
        }
        log->reportViolation(location.get(), "PAT.ProgramMissing", 0,
                             "%s has PMT map (0x%04X) for program %d but PMT was not sent", location->getText(),
                             program->getPid(), program->getProgramNumber());
    }
    if (notKept > 0)
        log->reportViolation(location.get(), "PMT.StoreLimit", 1,
                             "%s lists %d programs whose PMT was read and not kept: the PMT store of an input "
                             "holds at most %llu KiB",
                             location->getText(), notKept,
                             static_cast<unsigned long long>(coverage.pmtStoreBytes() >> 10));
    return 0;
}

}  // namespace orv
