#pragma once

#include <cstdint>
#include <functional>
#include <span>

namespace orv {

// One complete PSI/SI section as the SI cache hands it to the section router: its bytes (table_id
// to CRC_32, valid only during the call, so collectors copy what they keep), the PID it came from
// and its header fields. A field the bytes are too short for reads 0, as the filter's section
// accessor gives it.
struct RoutedSection {
    std::span<const uint8_t> bytes;
    uint16_t pid = 0x1FFF;
    // Where the stream was when the section came (bytes, 188 per packet routed); 0 when the SI
    // cache has no stream clock.
    uint64_t position = 0;
    uint8_t tableId = 0xFF;
    uint8_t sectionSyntaxIndicator = 0;
    uint8_t privateIndicator = 0;
    uint16_t sectionLength = 0;
    uint16_t tableIdExtension = 0;
    uint8_t versionNumber = 0;
    uint8_t currentNextIndicator = 0;
    uint8_t sectionNumber = 0;
    uint8_t lastSectionNumber = 0;

    // Reads the header of `bytes`; an empty span gives table_id 0xFF, which is never routed.
    static RoutedSection parse(std::span<const uint8_t> bytes, uint16_t pid, uint64_t position = 0);
};

// Told of every section a collector stores (not of repetitions it ignores), with whether it began
// a new version and whether the version it replaced was incomplete: the sections list of the
// scan. May be empty.
using SectionRecordHook =
    std::function<void(const RoutedSection& section, bool newVersion, bool previousIncomplete)>;

}  // namespace orv
