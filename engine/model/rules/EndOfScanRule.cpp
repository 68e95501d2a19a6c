#include "engine/model/rules/EndOfScanRule.h"

#include <string>

#include "engine/model/ScanCoverage.h"
#include "engine/model/rules/CaptureSpan.h"
#include "engine/model/rules/RuleLocationFactory.h"
#include "engine/model/store/SITableStore.h"
#include "engine/model/violations/ViolationLog.h"
#include "engine/si/tables/PatTable.h"

namespace orv {

int32_t EndOfScanRule::check(ViolationLog* log)
{
    PatTable* pat = store_.getPat();
    if (pat == nullptr || log == nullptr)
        return 0;
    std::unique_ptr<RuleLocation> location = locations_.forPat(pat);
    if (!location)
        return 0;
    const ScanCoverage whole;
    const ScanCoverage& coverage = context_.coverage != nullptr ? *context_.coverage : whole;
    EntryIterator<PatProgram>* programs = pat->getProgramLoop();
    while (programs != nullptr && programs->hasNext() && nextItem(context_.work)) {
        const PatProgram* program = programs->next();
        if (program == nullptr || program->getProgramNumber() == 0)
            continue;
        if (store_.findPmt(program->getProgramNumber()) != nullptr) {
            if (context_.versionsNotWatched && context_.versionsNotWatched(program->getPid()))
                log->reportViolation(location.get(), "PAT.PmtVersionsNotWatched", 1,
                                     "%s has PMT map (0x%04X) for program %d: its PMT came, but that PID was not "
                                     "watched for new versions to the end of the input, the engine had no section "
                                     "filter free for it",
                                     location->getText(), program->getPid(), program->getProgramNumber());
            continue;
        }
        // Nothing was looked for, or what came was dropped at the Stop: not judged.
        if ((context_.notAsked && context_.notAsked(program->getProgramNumber())) ||
            coverage.pmtNotTaken(program->getProgramNumber()))
            continue;
        if (context_.notWatched && context_.notWatched(program->getPid())) {
            log->reportViolation(location.get(), "PAT.ProgramNotWatched", 1,
                                 "%s has PMT map (0x%04X) for program %d: its PMT was not looked for all through "
                                 "the input, the engine had no section filter free for that PID",
                                 location->getText(), program->getPid(), program->getProgramNumber());
            continue;
        }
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
    return 0;
}

}  // namespace orv
