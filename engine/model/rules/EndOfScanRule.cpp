#include "engine/model/rules/EndOfScanRule.h"

#include <string>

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
    EntryIterator<PatProgram>* programs = pat->getProgramLoop();
    while (programs != nullptr && programs->hasNext()) {
        const PatProgram* program = programs->next();
        if (program == nullptr || program->getProgramNumber() == 0)
            continue;
        if (store_.findPmt(program->getProgramNumber()) != nullptr) {
            if (versionsNotWatched_ && versionsNotWatched_(program->getPid()))
                log->reportViolation(location.get(), "PAT.PmtVersionsNotWatched", 1,
                                     "%s has PMT map (0x%04X) for program %d: its PMT came, but that PID was not "
                                     "watched for new versions to the end of the input, the engine had no section "
                                     "filter free for it",
                                     location->getText(), program->getPid(), program->getProgramNumber());
            continue;
        }
        if (notAsked_ && notAsked_(program->getProgramNumber()))
            continue;
        if (notWatched_ && notWatched_(program->getPid())) {
            log->reportViolation(location.get(), "PAT.ProgramNotWatched", 1,
                                 "%s has PMT map (0x%04X) for program %d: its PMT was not looked for all through "
                                 "the input, the engine had no section filter free for that PID",
                                 location->getText(), program->getPid(), program->getProgramNumber());
            continue;
        }
        const std::optional<uint64_t> ranMs = dueSince_ ? dueSince_(program->getProgramNumber()) : std::nullopt;
        if (!coversPeriod(ranMs, kPmtPeriodMs)) {
            const std::string seconds = captureSecondsText(*ranMs);
            log->reportViolation(location.get(), "PAT.ProgramShortCapture", 1,
                                 "%s has PMT map (0x%04X) for program %d but PMT was not sent for the %s s of the "
                                 "capture after the PAT named it",
                                 location->getText(), program->getPid(), program->getProgramNumber(), seconds.c_str());
            continue;
        }
        log->reportViolation(location.get(), "PAT.ProgramMissing", 0,
                             "%s has PMT map (0x%04X) for program %d but PMT was not sent", location->getText(),
                             program->getPid(), program->getProgramNumber());
    }
    return 0;
}

}  // namespace orv
