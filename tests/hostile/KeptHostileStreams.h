#pragma once

// Where the hostile streams made by the test helpers (support/HostileStreams.h,
// support/HostileCarouselStreams.h) are kept, so that a find can be scanned by hand
// (ORV_HOSTILE_FILE) and a change to a helper shows as a changed file.

#include <string>

namespace orv::test::hostile {

inline std::string keptHostilePath(const std::string& name)
{
    return std::string(ORV_TEST_DATA_DIR) + "/hostile/" + name;
}

}  // namespace orv::test::hostile
