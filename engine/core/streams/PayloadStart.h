#pragma once

// What a PID carries, told by the first payload unit that starts in one of its packets: a PES
// packet (packet_start_code_prefix 00 00 01 and a stream_id) or a PSI/SI section (after the
// pointer_field, a table_id whose section_syntax_indicator and section_length keep to that table's
// rules). The two cannot be mistaken for each other: bytes 00 00 01 where a section starts would be
// a PAT without its long syntax. A packet that starts no unit, whose payload is scrambled, or
// whose unit start is neither, tells nothing yet.

#include <cstdint>

namespace orv {

struct PayloadStart {
    enum class Kind : uint8_t { Unknown, Pes, Sections };
    Kind kind = Kind::Unknown;
    uint8_t streamId = 0;  // of a PES packet
};

// packet: one transport packet of `length` bytes (188 or 204; any other length tells nothing).
PayloadStart readPayloadStart(const uint8_t* packet, uint32_t length);

}  // namespace orv
