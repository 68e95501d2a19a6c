#include "engine/core/sicache/PmtStore.h"

#include <algorithm>

namespace orv {

PmtStore::PmtStore(uint64_t bytes) : bytes_(bytes) {}

void PmtStore::makeRoom(uint16_t programNumber)
{
    // As far as the program_numbers listed or kept reach: a multiplex of a few programs, or one
    // that reads no PMT, pays next to nothing.
    if (programNumber >= held_.size()) {
        held_.resize(size_t{programNumber} + 1, 0);
        listed_.resize(size_t{programNumber} + 1, false);
    }
}

uint64_t PmtStore::weight(uint16_t programNumber, uint64_t held) const
{
    return listed_[programNumber] ? std::max<uint64_t>(held, kSetAside) : held;
}

void PmtStore::setListedFlag(uint16_t programNumber, bool listed)
{
    if (listed_[programNumber] == listed)
        return;
    committed_ -= weight(programNumber, held_[programNumber]);
    listed_[programNumber] = listed;
    committed_ += weight(programNumber, held_[programNumber]);
}

void PmtStore::setListed(std::span<const uint16_t> programs)
{
    // Only the programs that come or go change what is set aside: the two listings are walked
    // together, so a PAT version costs what the two list, never a walk of every program_number.
    for (const uint16_t gone : listing_)
        if (!std::binary_search(programs.begin(), programs.end(), gone))
            setListedFlag(gone, false);
    for (const uint16_t program : programs) {
        makeRoom(program);
        setListedFlag(program, true);
    }
    listing_.assign(programs.begin(), programs.end());
}

uint8_t* PmtStore::take(uint32_t key, size_t length)
{
    uint8_t* copy = takeIfRoom(key, length);
    if (copy == nullptr && onRefused_)
        onRefused_(static_cast<uint16_t>(key));
    return copy;
}

uint8_t* PmtStore::takeIfRoom(uint32_t key, size_t length)
{
    const auto program = static_cast<uint16_t>(key);
    makeRoom(program);
    const uint64_t held = held_[program];
    const uint64_t more = weight(program, held + length + kSectionShare) - weight(program, held);
    // Within the room set aside for a listed program a section is always kept.
    if (more > 0 && committed_ + more > bytes_)
        return nullptr;
    committed_ += more;
    held_[program] = static_cast<uint32_t>(held + length + kSectionShare);
    return new uint8_t[length];
}

void PmtStore::giveBack(uint32_t key, uint8_t* copy, size_t length)
{
    const auto program = static_cast<uint16_t>(key);
    const uint64_t held = held_[program];
    const uint64_t less = std::min<uint64_t>(held, length + kSectionShare);
    committed_ -= weight(program, held) - weight(program, held - less);
    held_[program] = static_cast<uint32_t>(held - less);
    delete[] copy;
}

}  // namespace orv
