/*
 * Joins the program loops of a PAT's sections into one byte vector and derives from it the entry
 * counts and an index sorted by program number. The constructor does this once and in that order,
 * because the counts and the index are read from the joined bytes. Iteration and the comparisons
 * go back to those bytes, while the PID lookup uses only the index.
 */
#include "engine/si/tables/PatTable.h"

#include <algorithm>

#include "engine/core/runtime/BitReader.h"
#include "engine/si/tables/TableContent.h"

namespace orv {

PatTable::PatTable(const SectionSet& sections) : SectionTable(sections.getPid())
{
    int expected = sections.getExpectedCount();
    for (int index = 0; index < expected; ++index)
        addSection(sections.getSection(index));

    BitReader reader(loop_);
    while (reader.bytesLeft() >= kEntrySize) {
        uint16_t programNumber = reader.readU16();
        const auto pid = static_cast<uint16_t>(reader.readU16() & 0x1FFF);
        pmtPids_.push_back({programNumber, pid});
        ++entryCount_;
        if (programNumber != 0)
            ++programCount_;
    }
    // Stability matters for duplicates: with entries (5, 0x100) and (5, 0x200) in that order, the
    // first stays in front, and the binary search in findPmtPid lands on it.
    std::stable_sort(pmtPids_.begin(), pmtPids_.end(),
                     [](const ProgramPid& a, const ProgramPid& b) { return a.programNumber < b.programNumber; });
}

// The iterator and the entry object are left out of the copy, so it carries no state of a loop
// running on the other table.
PatTable::PatTable(const PatTable& other)
    : SectionTable(other), EntryReader<PatProgram>(), transportStreamId_(other.transportStreamId_),
      entryCount_(other.entryCount_), programCount_(other.programCount_), loop_(other.loop_),
      pmtPids_(other.pmtPids_)
{
}

std::unique_ptr<PatTable> newPatTable(const SectionSet& sections)
{
    return std::make_unique<PatTable>(sections);
}

void PatTable::addSection(std::span<const uint8_t> bytes)
{
    SectionReader section(bytes, overruns());
    if (!take(section))
        return;
    transportStreamId_ = section.tableIdExtension();
    // The program loop runs to the CRC_32; only whole entries are kept, so that the entries of the
    // next section stay aligned.
    BitReader& fields = section.fields();
    // With 10 bytes left, 10 - 10 % 4 reads 8 and leaves 2, which the check below then finds.
    const std::span<const uint8_t> entries = fields.readBytes(fields.bytesLeft() - fields.bytesLeft() % kEntrySize);
    loop_.insert(loop_.end(), entries.begin(), entries.end());
    if (!fields.atEnd())
        section.take(fields, "program entry", kEntrySize);
}

std::unique_ptr<TableObject> PatTable::clone() const
{
    return std::make_unique<PatTable>(*this);
}

bool PatTable::equals(const TableObject* other) const
{
    const auto* pat = dynamic_cast<const PatTable*>(other);
    return pat != nullptr && entryCount_ == pat->entryCount_ && transportStreamId_ == pat->transportStreamId_ &&
           loop_ == pat->loop_;
}

bool PatTable::sameContent(const TableObject& other) const
{
    // The map from program_number to PID, whatever the order of the entries.
    const auto* pat = dynamic_cast<const PatTable*>(&other);
    if (pat == nullptr || transportStreamId_ != pat->transportStreamId_)
        return false;
    TableContent mine(0x00);
    mine.addPrograms(loop_);
    TableContent theirs(0x00);
    theirs.addPrograms(pat->loop_);
    return mine.sameAs(theirs);
}

EntryIterator<PatProgram>* PatTable::getProgramLoop()
{
    return programs_.start(this, static_cast<int32_t>(entryCount_));
}

// Each call overwrites the single program_ object, so a returned entry keeps its values only until
// the next read. The position moves only on success.
PatProgram* PatTable::readEntryAt(uint32_t& position)
{
    BitReader reader(loop_);
    reader.skipBytes(position);
    uint16_t programNumber = reader.readU16();
    uint16_t pid = static_cast<uint16_t>(reader.readU16() & 0x1FFF);
    if (reader.hasError())
        return nullptr;
    position += kEntrySize;
    program_.programNumber_ = programNumber;
    program_.pid_ = pid;
    return &program_;
}

int PatTable::findPmtPid(uint16_t programNumber, uint16_t& pid) const
{
    // lower_bound gives the first entry not below the number, which may belong to a higher
    // program, hence the equality test beside the end test.
    const auto found = std::lower_bound(
        pmtPids_.begin(), pmtPids_.end(), programNumber,
        [](const ProgramPid& entry, uint16_t number) { return entry.programNumber < number; });
    if (found == pmtPids_.end() || found->programNumber != programNumber) {
        pid = 0;
        return -1;
    }
    pid = found->pid;
    return 0;
}

}  // namespace orv
