/*
 * Turns a refusal reason and its PID into one line of text. Limits are formatted from their named
 * constants, so a changed constant changes the wording too.
 */
#include "engine/core/filters/FilterRefusal.h"

#include "engine/core/common/FormattedText.h"
#include "engine/core/demux/DemuxFilterRegistry.h"
#include "engine/core/filters/PidFilterManager.h"

namespace orv {

// The carousel header spells its limit as a plain number, so the build stops here if only one of
// the two constants is changed.
static_assert(kMaxCarouselsPerPid == PidFilterManager::kMaxSectionFiltersPerPid,
              "the carousels of a PID take it as often as a PID takes section filters");

std::string filterRefusalText(FilterRefusal why, uint16_t pid)
{
    // There is no default case, so a compiler that checks enum switches can point out a reason
    // added without a text.
    switch (why) {
    case FilterRefusal::None:
        return {};
    case FilterRefusal::NoFilterId:
        return formatString("all %zu section filters in use, none for PID 0x%04X", DemuxFilterRegistry::kMaxSpecs,
                            unsigned(pid));
    case FilterRefusal::PidFull:
        return formatString("more than %zu section filters on PID 0x%04X", PidFilterManager::kMaxSectionFiltersPerPid,
                            unsigned(pid));
    case FilterRefusal::OtherKind:
        return formatString("PID 0x%04X carries PES packets", unsigned(pid));
    case FilterRefusal::Refused:
        return formatString("no section filter for PID 0x%04X", unsigned(pid));
    case FilterRefusal::CarouselsOnPid:
        return formatString("more than %zu carousels on PID 0x%04X", kMaxCarouselsPerPid, unsigned(pid));
    case FilterRefusal::PidsOfCarousel:
        return formatString("more than %zu PIDs for one carousel, none for PID 0x%04X", kMaxPidsPerCarousel,
                            unsigned(pid));
    case FilterRefusal::CarriesSections:
        return formatString("PID 0x%04X carries sections", unsigned(pid));
    case FilterRefusal::PesPidFull:
        return formatString("more than %zu PES filters on PID 0x%04X", PidFilterManager::kMaxPesFiltersPerPid,
                            unsigned(pid));
    case FilterRefusal::NoPesFilter:
        return formatString("no PES filter for PID 0x%04X", unsigned(pid));
    }
    // Reached only by a value that is no enumerator, such as a cast integer; it gets the same
    // empty text as None.
    return {};
}

}  // namespace orv
