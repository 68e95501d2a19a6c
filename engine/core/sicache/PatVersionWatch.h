#pragma once

// What an input showed of the versions of its PAT: for each version_number, which of its sections
// came, where its first one came and whether the SI cache took it whole. A receiver takes a PAT
// version only once all its sections are in; a version whose sections came but that never came
// whole changes nothing, and the end of the input says so once (see EndOfScanRule). A version sent
// again in another number of sections (another last_section_number) is the same version: it stays
// whole once it came whole, and what is watched of it from there is its sections of that number.
//
// Fed under the SI cache's lock, per input: reset when a tuning is done.

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>

namespace orv {

struct RoutedSection;

// A PAT version that never came whole, the one the stream began last.
struct PatNotWhole {
    uint16_t transportStreamId = 0;
    uint8_t version = 0;
    int sectionsSent = 0;      // its section_numbers that came
    int sectionsExpected = 0;  // last_section_number + 1
    uint64_t since = 0;        // where its first section came (bytes, 188 per packet routed)
    // The milliseconds of stream from there to the end of what was read; none when not known (the
    // SI cache fills it in from its clock).
    std::optional<uint64_t> ranMs;
    bool anyWhole = false;     // another version of the input's PAT came whole
};

class PatVersionWatch {
public:
    void reset() { *this = PatVersionWatch{}; }
    // A current PAT section of the section syntax routed to the collector (a repetition changes
    // nothing).
    void onSection(const RoutedSection& section);
    // The cache took the version whole.
    void onWhole(uint8_t version);
    // The version the stream began last among those that never came whole; none when every
    // version that came was whole. A version number that comes back after it was whole (the old
    // version's sections still sent while a new one begins) is that whole version again.
    std::optional<PatNotWhole> notWhole() const;

private:
    struct Version {
        bool seen = false;
        bool whole = false;
        uint16_t transportStreamId = 0;
        uint8_t lastSectionNumber = 0;
        std::bitset<256> sections;
        uint64_t since = 0;
    };
    std::array<Version, 32> versions_{};
    bool anyWhole_ = false;
};

}  // namespace orv
