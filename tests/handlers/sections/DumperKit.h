#pragma once

// The filter road of the section dumper tests: a demultiplexer without a read thread (the test
// routes the packets), the PID filter manager and a filter facility over it; reading files back.

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "core/filters/FilterTestKit.h"
#include "engine/core/filters/FilterFacility.h"
#include "engine/core/runtime/MemoryPool.h"

namespace orv::test {

struct DumperPipeline : FilterPipeline {
    FilterFacility facility{std::make_unique<MemoryPool>("davic", FilterFacility::kPoolBudget), manager, deferred};
};

inline std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The names of the regular files directly in a folder.
inline std::set<std::string> filesIn(const std::string& folder)
{
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.is_regular_file())
            names.insert(entry.path().filename().string());
    return names;
}

}  // namespace orv::test
