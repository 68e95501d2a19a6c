#pragma once

// What the benchmarks of the whole engine share: the "--program N" option and the output folder
// the engine writes into, made empty before each round.

#include "engine/app/Engine.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace orv::bench {

// Reads "--program N" into program; false for any other option.
inline bool readProgramOption(const std::string& name, const std::string& value, std::optional<uint16_t>& program)
{
    if (name != "--program")
        return false;
    program = static_cast<uint16_t>(std::stoul(value));
    return true;
}

// Empties out and points the engine's SI, report and demultiplexed folders into it ("si" and
// "demultiplexed" below it).
inline void writeInto(Engine& engine, const std::filesystem::path& out)
{
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out / "si");
    std::filesystem::create_directories(out / "demultiplexed");
    engine.setSIFolder((out / "si").c_str());
    engine.setReportFolder(out.c_str());
    engine.setDemultiplexedFolder((out / "demultiplexed").c_str());
}

}  // namespace orv::bench
