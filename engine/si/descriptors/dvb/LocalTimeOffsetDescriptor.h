#pragma once

#include "engine/si/descriptors/dvb/FixedEntryLoopDescriptor.h"

namespace orv {

class UtcTime;

// 0x58 local_time_offset_descriptor (EN 300 468): 13-byte entries.
class LocalTimeOffsetDescriptor : public FixedEntryLoopDescriptor {
public:
    explicit LocalTimeOffsetDescriptor(const DescriptorContext* context = nullptr)
        : FixedEntryLoopDescriptor(DescriptorKind::LocalTimeOffset, context, 2, 13) {}

    // Copies the entry's country code: 0, or -1 when no entry is left.
    int getCountry(char* code) const { return entryCode(0, code); }
    uint8_t getCountryRegionId() const { return static_cast<uint8_t>(entryField(24, 6)); }
    bool getLocalTimeOffsetPolarity() const { return entryField(31, 1) != 0; }
    // In minutes: the four BCD digits hh mm as hh x 60 + mm.
    uint16_t getLocalTimeOffset() const { return offsetMinutes(32); }
    // The UTC_time of the entry's bytes 6 to 10; null when no entry is left.
    const UtcTime* getTimeOfChange() const;
    // In minutes, as local_time_offset.
    uint16_t getNextTimeOffset() const { return offsetMinutes(88); }

private:
    uint16_t offsetMinutes(size_t bitInEntry) const;
};

}  // namespace orv
