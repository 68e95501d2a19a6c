#pragma once

// The developers' captures as tests name them: a capture's path from its file name, and its file
// name as the name of a test case.

#include <cctype>
#include <string>

namespace orv::test {

// A developers' capture by its file name.
inline std::string capturePath(const std::string& file) { return std::string(ORV_STREAMS_DIR) + "/" + file; }

// A capture's file name as the name of a test case.
inline std::string caseName(std::string file)
{
    for (char& c : file)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return file;
}

}  // namespace orv::test
