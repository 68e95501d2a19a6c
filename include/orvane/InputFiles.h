#pragma once

// What the engine's addInputFile takes, for callers that tell their user why a file was refused
// and offer only what the engine reads.

#include <cstddef>

namespace orv {

// Extensions of the transport stream files the engine reads; compared without regard to case.
// ".mts" is what AVCHD camcorders name their 192-byte M2TS recordings.
inline constexpr const char* kInputFileExtensions[] = {".ts", ".mpg", ".trp", ".m2t", ".m2ts", ".mts", ".tp"};

// Longest input path the engine takes, in bytes of its UTF-8 text (not characters: 85 CJK
// characters take 255 bytes). A longer path is refused by addInputFile.
inline constexpr std::size_t kMaxInputPathBytes = 255;

}  // namespace orv
