#include "engine/model/rules/EndOfScanRule.h"

#include <string>
#include <vector>

#include "engine/model/ScanCoverage.h"
#include "engine/model/rules/CaptureSpan.h"
#include "engine/model/rules/RuleLocation.h"
#include "engine/model/rules/RuleLocationFactory.h"
#include "engine/model/store/SITableStore.h"
#include "engine/model/violations/ViolationLog.h"
#include "engine/si/tables/PatTable.h"
#include "engine/si/tables/SectionSyntax.h"

namespace orv {

namespace {

// Programs counted in one row, the first few of them named.
class ProgramsOfARow {
public:
    static constexpr size_t kNamed = 8;

    void add(uint16_t programNumber)
    {
        if (named_.size() < kNamed)
            named_.push_back(programNumber);
        ++count_;
    }
    size_t count() const { return count_; }
    // "1 program", "12 programs".
    std::string countText() const { return std::to_string(count_) + (count_ == 1 ? " program" : " programs"); }
    // "program 3", "programs 3 and 7", "programs 1, 2, 3, 4, 5, 6, 7, 8 and 4529 more".
    std::string text() const
    {
        std::string text = count_ == 1 ? "program " : "programs ";
        for (size_t i = 0; i < named_.size(); ++i) {
            if (i != 0)
                text += i + 1 == named_.size() && count_ == named_.size() ? " and " : ", ";
            text += std::to_string(named_[i]);
        }
        if (count_ > named_.size())
            text += " and " + std::to_string(count_ - named_.size()) + " more";
        return text;
    }

private:
    std::vector<uint16_t> named_;
    size_t count_ = 0;
};

}  // namespace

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

void EndOfScanRule::checkShortSections(ViolationLog& log)
{
    if (!context_.shortSections)
        return;
    const ShortSections sections = context_.shortSections();
    for (const ShortSections::Record& record : sections.records()) {
        RuleLocation location(record.tableId, record.tableIdExtension, record.versionNumber);
        const std::string table = location.getTableName();
        const std::string ruleId = table + ".SyntaxError";
        const std::string times = record.count == 1 ? "once" : std::to_string(record.count) + " times";
        log.reportViolation(&location, ruleId.c_str(), 0,
                            "%s section %d on PID 0x%04X has section_length %d, below the %d of a %s's fixed "
                            "fields: not read as a %s (sent %s)",
                            location.getText(), record.sectionNumber, record.pid, record.sectionLength,
                            fixedSectionLength(record.tableId), table.c_str(), table.c_str(), times.c_str());
    }
    if (sections.others() != 0)
        log.reportViolation(nullptr, "SI.SyntaxError", 0,
                            "%llu more sections of other sub-tables were below their table's fixed fields: not read",
                            static_cast<unsigned long long>(sections.others()));
}

void EndOfScanRule::reportNotSent(ViolationLog& log, RuleLocation& location, const ScanCoverage& coverage,
                                  uint16_t programNumber, uint16_t pmtPid)
{
    const std::optional<uint64_t> ranMs = context_.dueSince ? context_.dueSince(programNumber) : std::nullopt;
    if (!coversPeriod(ranMs, kPmtPeriodMs)) {
        const std::string stretch = coverage.stretchText(*ranMs, "after the PAT named it");
        log.reportViolation(&location, "PAT.ProgramShortCapture", 1,
                            "%s has PMT map (0x%04X) for program %d but PMT was not sent for the %s", location.getText(),
                            pmtPid, programNumber, stretch.c_str());
        return;
    }
    log.reportViolation(&location, "PAT.ProgramMissing", 0, "%s has PMT map (0x%04X) for program %d but PMT was not sent",
                        location.getText(), pmtPid, programNumber);
}

int32_t EndOfScanRule::check(ViolationLog* log)
{
    if (log == nullptr)
        return 0;
    const ScanCoverage whole;
    const ScanCoverage& coverage = context_.coverage != nullptr ? *context_.coverage : whole;
    // Once the work after an abort has stopped, only the account of the programs is made.
    if (!workStopped(context_.work)) {
        checkPatVersions(*log, coverage);
        checkSectionCounts(*log);
        checkShortSections(*log);
    }
    PatTable* pat = store_.getPat();
    if (pat == nullptr)
        return 0;
    std::unique_ptr<RuleLocation> location = locations_.forPat(pat);
    if (!location)
        return 0;
    // Every program the PAT lists is accounted once: its PMT taken; read and turned away by the
    // PMT store's bound; or, in a stopped scan, read before the Stop and not taken, or not read
    // before it. Each but the first is counted in one row, however many programs it holds (the
    // walk only counts). Read to its end, a program whose PMT never came has a row of its own.
    ProgramsOfARow notKept;
    ProgramsOfARow notTaken;
    ProgramsOfARow notRead;
    size_t notReadAndDue = 0;
    bool rowsCutShort = false;
    EntryIterator<PatProgram>* programs = pat->getProgramLoop();
    while (programs != nullptr && programs->hasNext()) {
        const PatProgram* program = programs->next();
        if (program == nullptr || program->getProgramNumber() == 0)
            continue;
        const uint16_t number = program->getProgramNumber();
        if (store_.findPmt(number) != nullptr)
            continue;
        using NotTaken = ScanCoverage::PmtNotTaken;
        const NotTaken how = coverage.pmtNotTaken(number);
        switch (how) {
        case NotTaken::NotKept:
            notKept.add(number);
            continue;
        case NotTaken::ReadBeforeTheStop:
            notTaken.add(number);
            continue;
        case NotTaken::NotAsked:
            // Nothing was looked for: not judged.
            continue;
        case NotTaken::NotRead:
        case NotTaken::OnlyDamaged:
        case NotTaken::OnlyShort:
        case NotTaken::NotWhole:
            break;
        }
        if (coverage.stopped()) {
            // A program of which only damaged sections came is among those whose PMT the part
            // read did not carry (none of it came whole), never among those not sent.
            notRead.add(number);
            const std::optional<uint64_t> ranMs = context_.dueSince ? context_.dueSince(number) : std::nullopt;
            if (how == NotTaken::NotRead && coverage.mayClaimMissing(ranMs, kPmtPeriodMs))
                ++notReadAndDue;
            continue;
        }
        // A row of its own is work of the end of the input.
        rowsCutShort = rowsCutShort || !nextItem(context_.work);
        if (rowsCutShort)
            continue;
        // Sent, never whole: its sections came, so it is no PMT that was not sent.
        if (how != NotTaken::NotRead) {
            const std::string what = coverage.readText(how == NotTaken::OnlyDamaged ? "every section of its PMT sent failed its CRC"
                                                       : how == NotTaken::OnlyShort
                                                           ? "every section of its PMT sent was too short for a PMT"
                                                           : "its PMT never came whole");
            log->reportViolation(location.get(), "PAT.ProgramMissing", 0, "%s has PMT map (0x%04X) for program %d but %s",
                                 location->getText(), program->getPid(), number, what.c_str());
            continue;
        }
        reportNotSent(*log, *location, coverage, number, program->getPid());
    }
    if (notKept.count() > 0)
        log->reportViolation(location.get(), "PMT.StoreLimit", 1,
                             "%s lists %zu programs whose PMT was read and not kept: the PMT store of an input "
                             "holds at most %llu KiB",
                             location->getText(), notKept.count(),
                             static_cast<unsigned long long>(coverage.pmtStoreBytes() >> 10));
    if (notTaken.count() > 0)
        log->reportViolation(location.get(), "PAT.ProgramsNotTaken", 1,
                             "%s lists %s whose PMT was read before the scan was stopped and not taken: %s",
                             location->getText(), notTaken.countText().c_str(), notTaken.text().c_str());
    if (notRead.count() > 0) {
        const std::string period = captureSecondsText(kPmtPeriodMs) + " s of the PAT naming ";
        std::string due;
        if (notReadAndDue == notRead.count())
            due = notReadAndDue == 1 ? "; not sent within " + period + "it" : "; none sent within " + period + "them";
        else if (notReadAndDue != 0)
            due = "; " + std::to_string(notReadAndDue) + " of them not sent within " + period + "them";
        log->reportViolation(location.get(), "PAT.ProgramsNotRead", notReadAndDue == 0 ? 1 : 0,
                             "%s lists %s no PMT of which was read before the scan was stopped: %s%s",
                             location->getText(), notRead.countText().c_str(), notRead.text().c_str(), due.c_str());
    }
    return 0;
}

}  // namespace orv
