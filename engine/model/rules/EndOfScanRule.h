#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/engine/WorkAfterAbort.h"
#include "engine/core/sicache/ContentChanges.h"
#include "engine/core/sicache/PatVersionWatch.h"
#include "engine/core/sicache/SectionCountChanges.h"
#include "engine/core/sicache/ShortSections.h"
#include "engine/model/rules/SIRule.h"

namespace orv {

class RuleLocationFactory;
class ScanCoverage;
class SITableStore;

// The milliseconds of stream since a PAT named the program's PMT PID; none when that is not known
// (no PAT named it, or the stream gives no rate).
using ProgramDueSince = std::function<std::optional<uint64_t>(uint16_t programNumber)>;
// The PAT version of the input that never came whole (the one begun last); none when every
// version that came was whole.
using PatVersionNotWhole = std::function<std::optional<PatNotWhole>()>;
// Every sub-table of the input whose version came again in another number of sections.
using SectionCountChangesOfInput = std::function<std::vector<SectionCountChanges>()>;
// Every sub-table of the input whose content changed under one version_number.
using ContentChangesOfInput = std::function<std::vector<ContentChanges>()>;

// The sections of the input too short for their table's fixed fields.
using ShortSectionsOfInput = std::function<ShortSections()>;

// What the end-of-input rule is told besides the tables; each may be empty (the capture's length
// is not known, an input read to its end of which nothing is known per program, a walk that never
// stops).
struct EndOfScanContext {
    ProgramDueSince dueSince;
    const ScanCoverage* coverage = nullptr;
    // Asked before each row of a program of the PAT; once stopped, only the account of the
    // programs the PAT lists is made (its rows are not work of their own: it only counts).
    WorkAfterAbort* work = nullptr;
    PatVersionNotWhole patNotWhole;
    SectionCountChangesOfInput sectionCountChanges;
    ContentChangesOfInput contentChanges;
    ShortSectionsOfInput shortSections;
};

// The end-of-input rule: every program the latest PAT maps whose PMT never came is reported as
// "PAT.ProgramMissing" (the packet router reads the PMT PID of every listed program all through the
// input, however many there are). A capture that ended less than a PMT repetition period after the
// PAT named the program says so instead ("PAT.ProgramShortCapture"): the PMT was not due yet. Each
// program's account is decided by what the scan read of it (ProgramsRead, in ScanCoverage, the one
// source, also of a rule run without a scan), of its PMT in the present listing: a PMT of it taken
// before a later PAT version moved it, or left it out and listed it again, is not its PMT as
// listed, and the row of the program says where that one was taken (a PMT sent again, unchanged,
// on the PID listed since is). Every
// program the PAT lists is accounted once (a program_number it lists twice by its first entry, as
// the SI cache reads it): the programs whose PMT was read and turned away by the
// PMT store's bound are counted in one row ("PMT.StoreLimit"), never called not sent. A stopped
// scan speaks only of the part read, and counts in one row each, with the first few named, the
// programs whose PMT the part read carried and the tables did not take ("PAT.ProgramsNotTaken": it
// was sent, and is not judged) and those of which it read no PMT ("PAT.ProgramsNotRead", an error
// when some of them ran a PMT repetition period of the part read after the PAT named them); never
// a row per program, however many the PAT lists. Read to its end, a program of whose PMT only
// sections whose CRC failed came, or sound sections that never made it whole, is missing under
// the same rule id as one not sent, and its row says which. A PAT version whose sections came but
// that never came whole changed nothing (its programs were not taken): one row says so
// ("PAT.VersionIncomplete"), and whether no version came whole at all; not of a version begun less
// than the PAT's period before the end of what was read (its sections may still have been on their
// way). A table whose version came again in another number of sections (another
// last_section_number under the same version_number, a broadcaster's fault: the SI cache never
// hands such a version on again) has one row for each version_number that
// did it, counting that version's changes alone ("PAT.SectionCount", "NIT.SectionCount" ...). A
// table whose content changed under one version_number, in any number of sections, has one
// "VersionChange" row for each version_number that did it, counting its changes and naming what
// the first one changed (the SI cache kept the content it had). Runs before the coordinator's
// consumers end, while the store still holds the input's tables.
class EndOfScanRule : public SIRule {
public:
    using Context = EndOfScanContext;

    // Both borrowed from the rule factory.
    EndOfScanRule(RuleLocationFactory& locations, SITableStore& store, Context context = {})
        : locations_(locations), store_(store), context_(std::move(context))
    {
    }

    int32_t check(ViolationLog* log) override;

private:
    void checkPatVersions(ViolationLog& log, const ScanCoverage& coverage);
    void checkSectionCounts(ViolationLog& log);
    void checkContentChanges(ViolationLog& log);
    // One "{table}.SyntaxError" row per sub-table of which sections too short for the table's
    // fixed fields came (no table took them).
    void checkShortSections(ViolationLog& log);

    RuleLocationFactory& locations_;
    SITableStore& store_;
    Context context_;
};

}  // namespace orv
