/*
 * Looks up action tags in two constant tables, one of printed and one of skipped actions. The
 * assertions check at compile time what the lookups rely on, so a wrong table edit fails the
 * build.
 */
#include "engine/mheg5/MhegActionTable.h"

#include <algorithm>

#include "engine/mheg5/MhegTags.h"

namespace orv::mheg5 {

namespace {

constexpr uint16_t kSetLabel = 200;  // the one action tag that prints as unknown

constexpr bool inTable(uint32_t tag) {
    return std::any_of(std::begin(kMhegActions), std::end(kMhegActions),
                       [tag](const MhegActionSpec& spec) { return spec.tag == tag; });
}

constexpr bool inSkipped(uint32_t tag) {
    return std::find(std::begin(kSkippedMhegActions), std::end(kSkippedMhegActions), tag) !=
           std::end(kSkippedMhegActions);
}

// Every tag of 115 to 224 is printed, skipped or set-label, and only one of them.
constexpr bool coversEveryActionTagOnce() {
    for (uint32_t tag = tag::kFirstAction; tag <= tag::kLastAction; ++tag) {
        const int kinds = int(inTable(tag)) + int(inSkipped(tag)) + int(tag == kSetLabel);
        if (kinds != 1) return false;
    }
    return true;
}

// 68 printed, 41 skipped and set-label make 110, the number of tags from 115 to 224. Together with
// the coverage check this rules out a tag listed twice within one table.
static_assert(std::size(kMhegActions) == 68);
static_assert(std::size(kSkippedMhegActions) == 41);
static_assert(coversEveryActionTagOnce());
// findMhegAction searches by halves and would miss entries in an unsorted table.
static_assert(std::is_sorted(std::begin(kMhegActions), std::end(kMhegActions),
                             [](const MhegActionSpec& a, const MhegActionSpec& b) { return a.tag < b.tag; }));

}  // namespace

const MhegActionSpec* findMhegAction(uint32_t tag) {
    // Yields the first entry whose tag is not below the one sought, possibly the end, hence both
    // tests that follow.
    const auto* found = std::lower_bound(std::begin(kMhegActions), std::end(kMhegActions), tag,
                                         [](const MhegActionSpec& spec, uint32_t t) { return spec.tag < t; });
    return found != std::end(kMhegActions) && found->tag == tag ? found : nullptr;
}

bool isSkippedMhegAction(uint32_t tag) { return inSkipped(tag); }

}  // namespace orv::mheg5
