#pragma once

// Why a reader was refused a PID's sections or PES packets: a reason of the section filters
// themselves (no filter id left, no place left on the PID, a PID that carries PES packets), of
// the PES filters (a PID that carries sections, no place left on the PID), or of the limits of
// the carousels, which read one section filter per PID together. One type and one text for every
// refusal, so that whoever shows it (a list row, a "VIOLATIONS" row) keeps its reason.

#include <cstddef>
#include <cstdint>
#include <string>

namespace orv {

enum class FilterRefusal : uint8_t {
    None = 0,
    // Every section filter id of the demultiplexer is in use (DemuxFilterRegistry::kMaxSpecs).
    NoFilterId,
    // PidFilterManager::kMaxSectionFiltersPerPid section filters share the PID already.
    PidFull,
    // The PID carries PES packets or a PCR tap.
    OtherKind,
    // Started already, without a PID, a match longer than 8 bytes, the manager shuts down, or no
    // filter could be made.
    Refused,
    // kMaxCarouselsPerPid carousels read the PID's one filter already.
    CarouselsOnPid,
    // The carousel reads kMaxPidsPerCarousel PIDs already.
    PidsOfCarousel,
    // A PES filter: the PID carries sections (section filters read it).
    CarriesSections,
    // A PES filter: PidFilterManager::kMaxPesFiltersPerPid PES filters share the PID already.
    PesPidFull,
    // A PES filter: started already, without a PID, on a PID tapped for its PCR, or the manager
    // shuts down.
    NoPesFilter,
};

// The carousels of one PID read one filter, and no more of them than a PID may have section
// filters: however many programs list one carousel PID, the work per section stays bounded.
inline constexpr size_t kMaxCarouselsPerPid = 16;
// PIDs one carousel reads at most (its own and those its taps lead to).
inline constexpr size_t kMaxPidsPerCarousel = 32;

// What a list row and a violation say of a refusal, naming the limit: "all 255 section filters in
// use, none for PID 0x1001", "more than 16 section filters on PID 0x0101", "PID 0x0101 carries PES
// packets", "no section filter for PID 0x0101", "more than 16 carousels on PID 0x0101", "more than
// 32 PIDs for one carousel, none for PID 0x0101", "PID 0x0101 carries sections", "more than 15 PES
// filters on PID 0x0101", "no PES filter for PID 0x0101"; "" for None.
std::string filterRefusalText(FilterRefusal why, uint16_t pid);

}  // namespace orv
