#pragma once

#include <cstdint>
#include <span>

namespace orv {

// The held sections of one sub-table (up to 256, indexed by section_number), as the table
// constructors read them. The SI cache's collectors implement it.
class SectionSet {
public:
    virtual ~SectionSet() = default;

    // PID the sections came from.
    virtual uint16_t getPid() const = 0;
    // last_section_number + 1 of the last stored section (0 when none is held).
    virtual int getExpectedCount() const = 0;
    // The bytes of the section in slot `index` (table_id to CRC_32); empty for an empty slot or an
    // index outside 0 to 255.
    virtual std::span<const uint8_t> getSection(int index) const = 0;
};

}  // namespace orv
