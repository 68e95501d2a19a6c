/*
 * Joins the descriptor bytes of the accepted sections, in section order, into one buffer and opens
 * descriptor walks on it by tag. The constructor does all the filling; afterwards the buffer is
 * only read, compared or copied.
 */
#include "engine/si/tables/CatTable.h"

#include "engine/core/runtime/BitReader.h"

namespace orv {

CatTable::CatTable(const SectionSet& sections, TableCache* cache)
    : SectionTable(sections.getPid()), cache_(cache), loop_(newDescriptorLoop(newDescriptorParser()))
{
    int expected = sections.getExpectedCount();
    for (int index = 0; index < expected; ++index)
        addSection(sections.getSection(index));
}

// The iterator is left out of the copy and starts fresh, and the loop is new, so a walk of the
// copy does not move one on the original.
CatTable::CatTable(const CatTable& other)
    : SectionTable(other), cache_(other.cache_), loop_(newDescriptorLoop(newDescriptorParser())),
      descriptors_(other.descriptors_)
{
}

std::unique_ptr<CatTable> newCatTable(const SectionSet& sections, TableCache* cache)
{
    return std::make_unique<CatTable>(sections, cache);
}

void CatTable::addSection(std::span<const uint8_t> bytes)
{
    SectionReader section(bytes, overruns());
    if (!take(section))
        return;
    const std::span<const uint8_t> descriptors = section.checkDescriptors(section.fields().remainingBytes());
    descriptors_.insert(descriptors_.end(), descriptors.begin(), descriptors.end());
}

std::unique_ptr<TableObject> CatTable::clone() const
{
    return std::make_unique<CatTable>(*this);
}

bool CatTable::equals(const TableObject*) const
{
    return false;
}

bool CatTable::sameContent(const TableObject& other) const
{
    const auto* cat = dynamic_cast<const CatTable*>(&other);
    return cat != nullptr && descriptors_ == cat->descriptors_;
}

// Each call opens the table's one iterator again, so finish one walk before asking for another
// tag.
DescriptorIterator* CatTable::getDescriptorsByTag(int tag, int extensionTag)
{
    return openRawDescriptors(iterator_, loop_.get(), descriptors_, DescriptorLoop::kKnownSpecifiers, tag,
                              extensionTag);
}

}  // namespace orv
