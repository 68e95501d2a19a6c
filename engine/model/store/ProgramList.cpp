/*
 * Keeps programs and their components as bounded data of their own: names are copied and cut when
 * set, tags are held once each, and a program takes components up to a limit. An entry is filled
 * through addComponent and setName, and the pointers handed to readers are borrowed from it.
 */
#include "engine/model/store/ProgramList.h"

#include <algorithm>

#include "engine/model/violations/ViolationText.h"

namespace orv {

ComponentEntry::ComponentEntry(uint16_t pid, std::string_view name, Flags flags)
    : pid_(pid), flags_(flags), name_(cutUtf8(name, kMaxNameBytes))
{
}

int ComponentEntry::getComponentTags(uint8_t* out, int max) const
{
    if (out == nullptr || max <= 0)
        return 0;
    const int count = std::min(max, static_cast<int>(tags_.size()));
    std::copy_n(tags_.begin(), count, out);
    return count;
}

void ComponentEntry::addTag(uint8_t tag)
{
    if (tags_.size() < kMaxTags && std::find(tags_.begin(), tags_.end(), tag) == tags_.end())
        tags_.push_back(tag);
}

ProgramEntry::ProgramEntry(uint16_t programNumber, uint16_t pcrPid, uint16_t logicalChannel)
    : programNumber_(programNumber), pcrPid_(pcrPid), logicalChannel_(logicalChannel)
{
}

const char* ProgramEntry::getNameUtf8(uint16_t& lengthWithNul) const
{
    // setName keeps at most 127 bytes, so this is at most 128; an entry not yet named gives 1.
    lengthWithNul = static_cast<uint16_t>(name_.size() + 1);
    return name_.c_str();
}

const ComponentEntry* ProgramEntry::getComponent(std::size_t index) const
{
    return index < components_.size() ? components_[index].get() : nullptr;
}

bool ProgramEntry::addComponent(std::unique_ptr<ComponentEntry> component)
{
    // A refused component is freed with the parameter, since the caller has already given it up.
    if (!component || components_.size() >= kMaxComponents)
        return false;
    components_.push_back(std::move(component));
    return true;
}

bool ProgramEntry::hasComponent(uint16_t pid) const
{
    return std::any_of(components_.begin(), components_.end(),
                       [pid](const std::unique_ptr<ComponentEntry>& c) { return c->getPid() == pid; });
}

void ProgramEntry::setName(std::string_view name)
{
    name_.assign(cutUtf8(name, kMaxNameBytes));
}

}  // namespace orv
