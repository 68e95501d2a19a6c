#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "engine/core/sicache/SectionCopies.h"

namespace orv {

// Where the PMT collector's section copies come from: the sections of every program's current PMT,
// kept by program_number outside the SI database's 1 MiB pool, so that what the PAT lists decides
// what is kept, not what the other tables left of the pool.
//
// Each program a whole PAT version lists has room set aside for one section of the largest size, so
// every listed program's PMT of one section is kept however many programs there are (the 65,535 a
// PAT can list set aside 66 MiB; a section within that room is kept even past a smaller bound);
// what a PMT holds past that, and what a program no PAT lists holds, comes from what the bound
// leaves. Every section kept counts its bytes and kSectionShare
// more (its slot in the set). A section the bound refuses is told to onRefused with its program:
// that program's PMT was read and not kept.
class PmtStore final : public SectionCopies {
public:
    // The room a listed program has set aside: one section of the largest size (section_length at
    // most 1,021) with its share.
    static constexpr size_t kSectionShare = 32;
    static constexpr size_t kSetAside = 1024 + kSectionShare;
    // The bound: the room of 65,535 listed programs and 16 MiB more.
    static constexpr uint64_t kBytes = uint64_t{65535} * kSetAside + (uint64_t{16} << 20);

    explicit PmtStore(uint64_t bytes = kBytes);

    // The bound from now on (a smaller one refuses only the sections that come after).
    void setBytes(uint64_t bytes) { bytes_ = bytes; }
    uint64_t bytes() const { return bytes_; }
    // The programs a whole PAT version lists from now on (program_numbers ascending, each once).
    void setListed(std::span<const uint16_t> programs);
    // Told of each program a section of whose PMT the bound refuses (empty: nobody).
    void setOnRefused(std::function<void(uint16_t programNumber)> onRefused) { onRefused_ = std::move(onRefused); }

    // SectionCopies, key = program_number.
    uint8_t* take(uint32_t key, size_t length) override;
    uint8_t* takeIfRoom(uint32_t key, size_t length) override;
    void giveBack(uint32_t key, uint8_t* copy, size_t length) override;

    // What the kept sections and the room set aside take now.
    uint64_t committed() const { return committed_; }
    // Bytes (with their shares) the program's kept sections take.
    uint64_t heldBy(uint16_t programNumber) const { return programNumber < held_.size() ? held_[programNumber] : 0; }

private:
    // What a program holding `held` bytes takes of the bound.
    uint64_t weight(uint16_t programNumber, uint64_t held) const;
    void setListedFlag(uint16_t programNumber, bool listed);
    // The per-program entries reach programNumber.
    void makeRoom(uint16_t programNumber);

    uint64_t bytes_;
    uint64_t committed_ = 0;
    std::vector<uint32_t> held_;   // by program_number, as far as one was listed or kept
    std::vector<bool> listed_;     // by program_number, likewise
    std::vector<uint16_t> listing_;  // the programs listed now, ascending
    std::function<void(uint16_t)> onRefused_;
};

}  // namespace orv
