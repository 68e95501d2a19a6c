/*
 * Keeps one record per program_number, indexed by that number, beside the ascending list of the
 * numbers the last PAT version named. list() opens or continues a program's listing. The section
 * calls and pmtWhole() then change only a program listed on the very PID given, while pmtTaken(),
 * pmtNotKept() and pmtNotAsked() go by number alone. What the tables took outlives a move to
 * another PID, so a PMT repeated there can be matched by its version.
 */
#include "engine/core/sicache/ProgramsRead.h"

#include <algorithm>

namespace orv {

// Growing may move the records, so a reference or pointer got earlier must not be used after this
// call.
ProgramsRead::Program& ProgramsRead::at(uint16_t programNumber)
{
    if (programNumber >= programs_.size())
        programs_.resize(size_t{programNumber} + 1);
    return programs_[programNumber];
}

ProgramsRead::Program ProgramsRead::of(uint16_t programNumber) const
{
    return programNumber < programs_.size() ? programs_[programNumber] : Program{};
}

std::vector<ListedProgram> ProgramsRead::list(std::span<const ListedProgram> programs, uint64_t position)
{
    // In program_number order, the first entry of a program_number that a version lists twice.
    std::vector<ListedProgram> listed(programs.begin(), programs.end());
    // Stable, so that of two entries with one number the first sent survives unique(): 5 on 0x100,
    // 3 on 0x200, 5 on 0x300 gives 3 on 0x200, 5 on 0x100.
    std::stable_sort(listed.begin(), listed.end(), [](const ListedProgram& a, const ListedProgram& b) {
        return a.programNumber < b.programNumber;
    });
    listed.erase(std::unique(listed.begin(), listed.end(),
                             [](const ListedProgram& a, const ListedProgram& b) {
                                 return a.programNumber == b.programNumber;
                             }),
                 listed.end());
    // A program that stays on its PID is waited for since it was first listed there; one that
    // comes (back) or moves, from now on, and what came of its PMT before (read, taken) is not its
    // PMT now.
    std::vector<bool> stays(listed.size());
    // Decided before the loop below clears the listed flags; after it every program would look new
    // and lose its record.
    for (size_t i = 0; i < listed.size(); ++i) {
        const Program record = of(listed[i].programNumber);
        stays[i] = record.listed && record.pmtPid == listed[i].pmtPid;
    }
    for (const uint16_t number : listing_)
        programs_[number].listed = false;
    listing_.clear();
    for (size_t i = 0; i < listed.size(); ++i) {
        Program& record = at(listed[i].programNumber);
        // pmtTakenPid, pmtTakenVersion and pmtNotAsked stay: the tables still hold the old PMT. A
        // program moved at position 1880 and listed there again at 3760 keeps since 1880.
        if (!stays[i]) {
            record.since = position;
            record.pmtPid = listed[i].pmtPid;
            record.pmtRead = false;
            record.pmtDamaged = false;
            record.pmtShort = false;
            record.pmtNotKept = false;
            record.pmtTaken = false;
            record.wholeVersion.reset();
        }
        record.listed = true;
        listing_.push_back(listed[i].programNumber);
        listed[i].since = record.since;
    }
    patTaken_ = true;
    return listed;
}

ProgramsRead::Program* ProgramsRead::listedOn(uint16_t pid, uint16_t programNumber)
{
    if (programNumber >= programs_.size())
        return nullptr;
    Program& record = programs_[programNumber];
    return record.listed && record.pmtPid == pid ? &record : nullptr;
}

void ProgramsRead::pmtSectionRead(uint16_t pid, uint16_t programNumber)
{
    if (Program* record = listedOn(pid, programNumber))
        record->pmtRead = true;
}

void ProgramsRead::pmtSectionDamaged(uint16_t pid, uint16_t programNumber)
{
    if (Program* record = listedOn(pid, programNumber))
        record->pmtDamaged = true;
}

void ProgramsRead::pmtSectionShort(uint16_t pid, uint16_t programNumber)
{
    if (Program* record = listedOn(pid, programNumber))
        record->pmtShort = true;
}

// An unlisted program may be flagged too; list() wipes the flag when the program comes.
void ProgramsRead::pmtNotKept(uint16_t programNumber)
{
    Program& record = at(programNumber);
    if (!record.pmtTaken)
        record.pmtNotKept = true;
}

void ProgramsRead::pmtTaken(uint16_t programNumber, uint16_t pid, uint8_t version)
{
    Program& record = at(programNumber);
    record.pmtTakenPid = pid;
    record.pmtTakenVersion = version;
    // Listed on another PID now: what was taken is no PMT of the program as listed, unless that
    // version came whole on the PID listed as well.
    const bool cameOnTheListedPid = !record.listed || record.pmtPid == pid || record.wholeVersion == version;
    // May also turn true back to false. Listed on 0x200, version 3 taken from 0x100 counts only if
    // wholeVersion is 3; an empty wholeVersion equals no version.
    record.pmtTaken = cameOnTheListedPid;
    if (!cameOnTheListedPid)
        return;
    record.pmtNotAsked = false;
    record.pmtNotKept = false;
}

void ProgramsRead::pmtWhole(uint16_t pid, uint16_t programNumber, uint8_t version)
{
    Program* record = listedOn(pid, programNumber);
    if (record == nullptr)
        return;
    // Kept even if the tables have nothing yet, for a pmtTaken() that comes later.
    record->wholeVersion = version;
    // The tables hold that very PMT, taken from another PID (the program moved, or came back).
    if (record->pmtTakenPid != kNoPid && record->pmtTakenVersion == version) {
        record->pmtTaken = true;
        record->pmtNotAsked = false;
        record->pmtNotKept = false;
    }
}

std::optional<uint16_t> ProgramsRead::pmtTakenElsewhere(uint16_t programNumber) const
{
    const Program record = of(programNumber);
    if (!record.listed || record.pmtTakenPid == kNoPid || record.pmtTaken)
        return std::nullopt;
    return record.pmtTakenPid;
}

void ProgramsRead::pmtNotAsked(uint16_t programNumber)
{
    Program& record = at(programNumber);
    if (!record.pmtTaken)
        record.pmtNotAsked = true;
}

void ProgramsRead::clear()
{
    // pmtStoreBytes_ stays: it is a bound set from outside, not something read from the input.
    programs_.clear();
    listing_.clear();
    patTaken_ = false;
}

template <class Test>
size_t ProgramsRead::countListed(Test test) const
{
    return static_cast<size_t>(std::count_if(listing_.begin(), listing_.end(),
                                             [&](uint16_t number) { return test(programs_[number]); }));
}

bool ProgramsRead::everyListedPmtTaken() const
{
    // Without patTaken_ the empty listing before any PAT would pass as complete; a PAT that lists
    // no program does pass.
    return patTaken_ && countListed([](const Program& p) { return !p.pmtTaken; }) == 0;
}

bool ProgramsRead::anyPmtNotAsked() const
{
    // Walks every record, not just the listing, so a program that a later PAT left out still
    // counts.
    return std::any_of(programs_.begin(), programs_.end(), [](const Program& p) { return p.pmtNotAsked; });
}

size_t ProgramsRead::pmtsNotKept() const
{
    // No test of pmtTaken is needed: the flag is set only while that is false, and cleared
    // whenever it becomes true.
    return countListed([](const Program& p) { return p.pmtNotKept; });
}

bool ProgramsRead::anyListedPmtReadNotTaken() const
{
    return countListed([](const Program& p) { return p.pmtRead && !p.pmtTaken; }) != 0;
}

std::vector<ListedProgram> ProgramsRead::listed() const
{
    std::vector<ListedProgram> listed;
    listed.reserve(listing_.size());
    for (const uint16_t number : listing_)
        listed.push_back({number, programs_[number].pmtPid, programs_[number].since});
    return listed;
}

}  // namespace orv
