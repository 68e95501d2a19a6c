#include "engine/reports/lists/ProgramListReport.h"

#include <cstdio>
#include <optional>
#include <string>

#include "engine/core/demux/PidStatistics.h"
#include "engine/model/ScanCoverage.h"
#include "engine/model/store/ProgramList.h"
#include "engine/model/violations/ViolationSink.h"
#include "engine/reports/lists/ListReportHelpers.h"
#include "engine/reports/lists/ListRow.h"
#include "engine/reports/lists/PidListReport.h"
#include "engine/reports/tree/TextSanitiser.h"

namespace orv {

namespace {

// Tags read of a component, and how many are shown before "...".
constexpr int kTagsRead = 16;
constexpr int kTagsShown = 3;

// "1,2,3", "1,2,3,..." for four or more, "-" for none.
std::string tagsText(const ComponentEntry& component)
{
    uint8_t tags[kTagsRead];
    const int count = component.getComponentTags(tags, kTagsRead);
    if (count <= 0)
        return "-";
    std::string text;
    for (int i = 0; i < count && i < kTagsShown; ++i) {
        if (i > 0)
            text += ',';
        text += std::to_string(tags[i]);
    }
    if (count > kTagsShown)
        text += ",...";
    return text;
}

// What the program's first row says when the PMT the tables hold of it is not its PMT of the present
// listing: it came on a PID the PAT no longer lists it on ("Components from its PMT on 0x1001; the
// PAT now lists the program on 0x1003"), or before the PAT left the program out or moved it away
// and listed it on that PID again, with no PMT of it since ("Components from its PMT on 0x1001
// before the PAT listed the program there again").
std::string movedNote(const ScanCoverage* coverage, uint16_t programNumber)
{
    if (coverage == nullptr)
        return {};
    const std::optional<uint16_t> takenOn = coverage->programs().pmtTakenElsewhere(programNumber);
    if (!takenOn)
        return {};
    const uint16_t listedOn = coverage->programs().of(programNumber).pmtPid;
    char note[112];
    if (*takenOn == listedOn)
        std::snprintf(note, sizeof note, "Components from its PMT on 0x%04X before the PAT listed the program there again",
                      unsigned(*takenOn));
    else
        std::snprintf(note, sizeof note, "Components from its PMT on 0x%04X; the PAT now lists the program on 0x%04X",
                      unsigned(*takenOn), unsigned(listedOn));
    return note;
}

}  // namespace

ProgramListReport::ProgramListReport(SIListView* view, const PidStatistics* pidStatistics,
                                     ViolationSink* violationSink)
    : ListReportBase(view, listcolumns::kProgramList), pidStatistics_(pidStatistics), violationSink_(violationSink)
{
}

bool ProgramListReport::writeComponentRow(const char* programName, uint16_t nameBytesWithNul,
                                          const ComponentEntry& component, const ScanCoverage* coverage,
                                          const std::string& note)
{
    const uint16_t pid = component.getPid();
    char pidText[8];
    std::snprintf(pidText, sizeof pidText, "0x%04X", pid);
    // A component name may hold language bytes as the stream has them.
    std::string name;
    assignXmlText(name, component.getName());

    std::string comment;
    bool error = false;
    bool scrambled = false;
    if (pidStatistics_ != nullptr) {
        const PidStatsRecord record = pidStatistics_->getPidRecord(pid);
        scrambled = record.isScrambled();
        error = true;
        if (!record.isPresent()) {
            AbsentComment absent = absentPidComment(coverage, pid);
            comment = std::move(absent.text);
            error = absent.error;
        } else if (scrambled && component.isElementaryStream() && !component.isScrambled()) {
            comment = "Scrambled PID without ECMs";
        } else if (isReservedPid(pid)) {
            comment = "Illegal PID assignment (DVB)";
            if (violationSink_ != nullptr)
                violationSink_->report("PID.Assignment", 0, "PID (0x%04X) illegal assignment (DVB)", pid);
        } else {
            error = false;
        }
    }

    if (!note.empty())
        comment = comment.empty() ? note : comment + "; " + note;

    ListRow row(view());
    if (programName != nullptr)
        row.cellUtf8(programName, nameBytesWithNul);
    else
        row.cell("");
    row.cell(pidText).cell(name).cell(tagsText(component)).cell(comment);
    if (error)
        row.markError();
    if (scrambled)
        row.markScrambled();
    return row.add();
}

int32_t ProgramListReport::update(const ListReportInput& input)
{
    if (view() == nullptr || input.pidUsage == nullptr || input.programs == nullptr)
        return -1;
    uint32_t rows = 0;
    // What the model left out comes after what the list leaves out of it.
    restPrograms_ = input.modelLeftOut.programs;
    for (auto at = input.programs->begin(); at != input.programs->end(); ++at) {
        const auto& program = *at;
        // Each program is one item of the work after an abort, and each of its components (a row)
        // one more; a list it stops counts what it leaves out, for its last row.
        if (!nextItem(input.work, program ? 1 + program->getComponentCount() : 1)) {
            for (; at != input.programs->end(); ++at)
                if (*at)
                    ++restPrograms_;
            return -1;
        }
        if (!program)
            continue;
        uint16_t nameBytes = 0;
        const char* name = program->getNameUtf8(nameBytes);
        const std::string note = movedNote(input.coverage, program->getProgramNumber());
        ComponentIterator components = program->components();
        if (!components.hasNext()) {
            ListRow row(view());
            row.cellUtf8(name, nameBytes).cell("-").cell("No Program Components").cell("-").cell(note.empty() ? "-" : note);
            rows += row.add() ? 1 : 0;
            continue;
        }
        bool first = true;
        while (components.hasNext()) {
            const ComponentEntry* component = components.next();
            if (component == nullptr)
                continue;
            rows += writeComponentRow(first ? name : nullptr, nameBytes, *component, input.coverage,
                                      first ? note : std::string()) ? 1 : 0;
            first = false;
        }
    }
    // None found only when the model left none out either.
    if (rows == 0 && restPrograms_ == 0)
        writeMessageRow(view(), noneFoundText(input.coverage, "No Mpeg Programs found").c_str(), "-", 4);
    return -1;
}

int32_t ProgramListReport::writeStoppedRow(bool reached)
{
    if (!reached || restPrograms_ == 0 || view() == nullptr)
        return ListReportBase::writeStoppedRow(reached);
    char text[128];
    std::snprintf(text, sizeof text, "Rest not listed: %llu programs, the scan was stopped while this list was filled",
                  static_cast<unsigned long long>(restPrograms_));
    writeMessageRow(view(), text, "", 4);
    return 0;
}

std::unique_ptr<ListReport> newProgramListReport(SIListView* view, const PidStatistics* pidStatistics,
                                                 ViolationSink* violationSink)
{
    return std::make_unique<ProgramListReport>(view, pidStatistics, violationSink);
}

}  // namespace orv
