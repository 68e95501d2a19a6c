#pragma once

// One DSM-CC stream descriptor section (table_id 0x3D, ISO/IEC 13818-6 and TS 102 809): stream
// event and NPT descriptors, read in place. The table_id_extension of a section whose two top bits
// are 0 is a do-it-now event's event_id; any other extension names no event.

#include <cstdint>

#include "engine/handlers/carousel/DsmccDescriptors.h"

namespace orv {

class DsmccSectionView;

class StreamDescriptorSection {
public:
    // Bits 15 and 14 of table_id_extension: both 0 in a do-it-now section.
    static constexpr uint16_t kDoItNowMask = 0xC000;
    static constexpr uint16_t kEventIdMask = 0x3FFF;

    // Reads the section (its payload is the section's, valid while it is); none without a section.
    static const StreamDescriptorSection* parse(StreamDescriptorSection& into, const DsmccSectionView* section);

    uint8_t getTableId() const { return tableId_; }
    uint16_t getTableIdExtension() const { return tableIdExtension_; }
    bool isDoItNow() const { return (tableIdExtension_ & kDoItNowMask) == 0; }
    // The low 14 bits of a do-it-now section's table_id_extension; 0 for any other section.
    uint16_t getEventId() const { return isDoItNow() ? uint16_t(tableIdExtension_ & kEventIdMask) : 0; }
    // The payload (after the 8-byte header, without the CRC_32) taken whole as a descriptor loop;
    // it holds no descriptor when it is absent or some descriptor runs past its end.
    const DsmccDescriptorLoop& getDescriptors() const { return descriptors_; }

private:
    uint8_t tableId_ = 0;
    uint16_t tableIdExtension_ = 0;
    DsmccDescriptorLoop descriptors_;
};

}  // namespace orv
