#include "engine/model/rules/EndOfScanRule.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/ScanCoverage.h"
#include "engine/model/rules/CaptureSpan.h"
#include "engine/model/rules/RuleLocation.h"
#include "engine/model/rules/RuleLocationFactory.h"
#include "engine/model/rules/tables/VersionChange.h"
#include "engine/model/store/SITableStore.h"
#include "engine/model/violations/ViolationLog.h"
#include "engine/si/tables/PatTable.h"
#include "engine/si/tables/SectionSyntax.h"

namespace orv {

namespace {

// What became of a program the PAT lists, by what the scan read of its PMT on the PID the PAT
// lists it on (asked once the input has ended).
enum class Account {
    Taken,          // a PMT of it from that PID is in the tables
    NotAsked,       // read to its end, a Stop kept the engine from asking for it: not judged
    NotKept,        // read, and turned away by the PMT store's bound
    ReadNotTaken,   // stopped: read before the Stop and not taken
    NotRead,        // stopped: none of it read before the Stop (nothing, or only damaged sections)
    NotReadAndDue,  // the same, where the part read ran a PMT period after the PAT named it
    OnlyDamaged,    // read to its end: every section of it sent failed its CRC
    OnlyShort,      // read to its end: every section of it sent was too short for a PMT
    NeverWhole,     // read to its end: sound sections of it came and never made it whole
    NotSentYet,     // read to its end: not sent, in less than a PMT period after the PAT named it
    NotSent,        // read to its end: not sent
};

// The row of each account: none; one of its own for each program ("... has PMT map (0x0100) for
// program 3 but <says>"); or one for all the programs of the accounts of its rule id, counted and
// the first few named ("... lists 12 programs <says>: programs 3, ..."), an error when one of them
// is.
struct AccountRow {
    Account account;
    const char* ruleId;  // null: no row
    int severity;
    bool counted;
    const char* says;
};
constexpr AccountRow kAccountRows[] = {
    {Account::Taken, nullptr, 0, false, nullptr},
    {Account::NotAsked, nullptr, 0, false, nullptr},
    {Account::NotKept, "PMT.StoreLimit", 1, true, "whose PMT was read and not kept"},
    {Account::ReadNotTaken, "PAT.ProgramsNotTaken", 1, true,
     "whose PMT was read before the scan was stopped and not taken"},
    {Account::NotRead, "PAT.ProgramsNotRead", 1, true, "no PMT of which was read before the scan was stopped"},
    {Account::NotReadAndDue, "PAT.ProgramsNotRead", 0, true, "no PMT of which was read before the scan was stopped"},
    {Account::OnlyDamaged, "PAT.ProgramMissing", 0, false, "every section of its PMT sent failed its CRC"},
    {Account::OnlyShort, "PAT.ProgramMissing", 0, false, "every section of its PMT sent was too short for a PMT"},
    {Account::NeverWhole, "PAT.ProgramMissing", 0, false, "its PMT never came whole"},
    {Account::NotSentYet, "PAT.ProgramShortCapture", 1, false, "PMT was not sent for the"},
    {Account::NotSent, "PAT.ProgramMissing", 0, false, "PMT was not sent"},
};

constexpr const AccountRow& rowOf(Account account)
{
    for (const AccountRow& row : kAccountRows)
        if (row.account == account)
            return row;
    return kAccountRows[0];
}

// What a row adds of a program whose PMT the tables hold came on a PID the PAT no longer lists it
// on (the PAT moved it): " (a PMT of it was taken on 0x1001 earlier)".
std::string takenEarlierText(std::optional<uint16_t> pid)
{
    if (!pid)
        return {};
    char text[48];
    std::snprintf(text, sizeof text, " (a PMT of it was taken on 0x%04X earlier)", unsigned(*pid));
    return text;
}

// Programs counted in one row, the first few of them named.
class ProgramsOfARow {
public:
    static constexpr size_t kNamed = 8;

    // error: the program's account is one of an error; takenEarlier: the PID of the PMT the
    // tables hold of it where that is not the one it is listed on (said where it is named).
    void add(uint16_t programNumber, bool error, std::optional<uint16_t> takenEarlier)
    {
        if (named_.size() < kNamed)
            named_.push_back(std::to_string(programNumber) + takenEarlierText(takenEarlier));
        ++count_;
        errors_ += error ? 1 : 0;
    }
    size_t count() const { return count_; }
    size_t errors() const { return errors_; }
    // "1 program", "12 programs".
    std::string countText() const { return std::to_string(count_) + (count_ == 1 ? " program" : " programs"); }
    // "program 3", "programs 3 and 7", "programs 1, 2, 3, 4, 5, 6, 7, 8 and 4529 more".
    std::string text() const
    {
        std::string text = count_ == 1 ? "program " : "programs ";
        for (size_t i = 0; i < named_.size(); ++i) {
            if (i != 0)
                text += i + 1 == named_.size() && count_ == named_.size() ? " and " : ", ";
            text += named_[i];
        }
        if (count_ > named_.size())
            text += " and " + std::to_string(count_ - named_.size()) + " more";
        return text;
    }

private:
    std::vector<std::string> named_;
    size_t count_ = 0;
    size_t errors_ = 0;
};

// The counted rows, one per rule id, in the order of the table.
struct CountedRow {
    const AccountRow* first;  // the table's first account of the rule id
    ProgramsOfARow programs;
};

std::vector<CountedRow> countedRows()
{
    std::vector<CountedRow> rows;
    for (const AccountRow& row : kAccountRows) {
        const bool known = std::any_of(rows.begin(), rows.end(), [&](const CountedRow& counted) {
            return std::string_view(counted.first->ruleId) == row.ruleId;
        });
        if (row.counted && !known)
            rows.push_back({&row, {}});
    }
    return rows;
}

Account accountOf(const ProgramDueSince& dueSince, const ScanCoverage& coverage, uint16_t programNumber)
{
    // The program's account is of its PMT in the present listing (the records of what the scan
    // read): one taken before a PAT version moved it, or left it out and listed it again, is not it.
    if (coverage.programs().of(programNumber).pmtTaken)
        return Account::Taken;
    using NotTaken = ScanCoverage::PmtNotTaken;
    const NotTaken how = coverage.pmtNotTaken(programNumber);
    if (how == NotTaken::NotKept)
        return Account::NotKept;
    if (how == NotTaken::ReadBeforeTheStop)
        return Account::ReadNotTaken;
    if (how == NotTaken::NotAsked)
        return Account::NotAsked;
    const std::optional<uint64_t> ranMs = dueSince ? dueSince(programNumber) : std::nullopt;
    // A program of which only damaged sections came is among those whose PMT the part read did
    // not carry (none of it came whole), never among those not sent.
    if (coverage.stopped())
        return how == NotTaken::NotRead && coverage.mayClaimMissing(ranMs, kPmtPeriodMs) ? Account::NotReadAndDue
                                                                                        : Account::NotRead;
    // Sent, never whole: its sections came, so it is no PMT that was not sent.
    if (how == NotTaken::OnlyDamaged)
        return Account::OnlyDamaged;
    if (how == NotTaken::OnlyShort)
        return Account::OnlyShort;
    if (how == NotTaken::NotWhole)
        return Account::NeverWhole;
    return coversPeriod(ranMs, kPmtPeriodMs) ? Account::NotSent : Account::NotSentYet;
}

void reportOwnRow(ViolationLog& log, RuleLocation& location, const ScanCoverage& coverage,
                  const ProgramDueSince& dueSince, const AccountRow& row, uint16_t programNumber, uint16_t pmtPid)
{
    std::string says = row.says;
    if (row.account == Account::NotSentYet) {
        const std::optional<uint64_t> ranMs = dueSince ? dueSince(programNumber) : std::nullopt;
        says += " " + coverage.stretchText(ranMs.value_or(0), "after the PAT named it");
    }
    says += takenEarlierText(coverage.programs().pmtTakenElsewhere(programNumber));
    log.reportViolation(&location, row.ruleId, row.severity, "%s has PMT map (0x%04X) for program %d but %s",
                        location.getText(), pmtPid, programNumber, says.c_str());
}

void reportCountedRow(ViolationLog& log, RuleLocation& location, const ScanCoverage& coverage, const AccountRow& row,
                      const ProgramsOfARow& programs)
{
    // The row of the PMTs turned away names the bound that turned them away; the others name the
    // programs.
    std::string tail = row.account == Account::NotKept ? "the PMT store of an input holds at most " +
                                                              std::to_string(coverage.pmtStoreBytes() >> 10) + " KiB"
                                                        : programs.text();
    // The programs counted as errors are those of which the part read carried no PMT for a PMT
    // period after the PAT named them.
    const size_t due = programs.errors();
    if (due != 0) {
        const std::string period = captureSecondsText(kPmtPeriodMs) + " s of the PAT naming ";
        if (due == programs.count())
            tail += due == 1 ? "; not sent within " + period + "it" : "; none sent within " + period + "them";
        else
            tail += "; " + std::to_string(due) + " of them not sent within " + period + "them";
    }
    log.reportViolation(&location, row.ruleId, due != 0 ? 0 : row.severity, "%s lists %s %s: %s", location.getText(),
                        programs.countText().c_str(), row.says, tail.c_str());
}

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

void EndOfScanRule::checkContentChanges(ViolationLog& log)
{
    if (!context_.contentChanges)
        return;
    for (const ContentChanges& changed : context_.contentChanges()) {
        RuleLocation location(changed.tableId, changed.extension, changed.version);
        reportContentChanges(&log, location, changed);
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
        checkContentChanges(*log);
        checkShortSections(*log);
    }
    PatTable* pat = store_.getPat();
    if (pat == nullptr)
        return 0;
    std::unique_ptr<RuleLocation> location = locations_.forPat(pat);
    if (!location)
        return 0;
    // Every program the PAT lists is accounted once, by its first entry where the PAT lists its
    // program_number twice (as the SI cache reads it). The counted rows only count; a row of a
    // program of its own is work of the end of the input.
    std::vector<CountedRow> counted = countedRows();
    std::vector<bool> accounted(size_t{0xFFFF} + 1);
    bool rowsCutShort = false;
    EntryIterator<PatProgram>* programs = pat->getProgramLoop();
    while (programs != nullptr && programs->hasNext()) {
        const PatProgram* program = programs->next();
        if (program == nullptr || program->getProgramNumber() == 0 || accounted[program->getProgramNumber()])
            continue;
        const uint16_t number = program->getProgramNumber();
        accounted[number] = true;
        const AccountRow& row = rowOf(accountOf(context_.dueSince, coverage, number));
        if (row.ruleId == nullptr)
            continue;
        if (row.counted) {
            for (CountedRow& countedRow : counted)
                if (std::string_view(countedRow.first->ruleId) == row.ruleId)
                    countedRow.programs.add(number, row.severity == 0,
                                            coverage.programs().pmtTakenElsewhere(number));
            continue;
        }
        rowsCutShort = rowsCutShort || !nextItem(context_.work);
        if (!rowsCutShort)
            reportOwnRow(*log, *location, coverage, context_.dueSince, row, number, program->getPid());
    }
    for (const CountedRow& row : counted)
        if (row.programs.count() != 0)
            reportCountedRow(*log, *location, coverage, *row.first, row.programs);
    return 0;
}

}  // namespace orv
