#pragma once

// The event names of a stream event object (BIOP "ste"): each with the eventId its message body
// gives it, at most 255 per object.

#include <cstdint>
#include <string>
#include <vector>

namespace orv {

struct StreamEventName {
    // Longest name kept; a longer one is kept as the empty name.
    static constexpr size_t kMaxNameBytes = 254;

    uint16_t eventId = 0;
    std::string name;
};

struct StreamEventList {
    static constexpr size_t kMaxNames = 255;

    std::vector<StreamEventName> names;
};

}  // namespace orv
