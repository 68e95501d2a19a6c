#pragma once

// A completed PES packet as a PES filter hands one to a stream handler's worker: the packet's
// bytes, owned here, seen through a PesHeader stamped with a PCR base. For feeding handlers on the
// test's thread without a filter.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/filters/PesHeader.h"

namespace orv::test {

class FakePes {
public:
    explicit FakePes(std::vector<uint8_t> bytes, uint64_t pcrBase = 0, uint16_t pid = 0x100)
        : bytes_(std::move(bytes))
    {
        header_.set(bytes_.data(), uint32_t(bytes_.size()), pid, uint32_t(pcrBase >> 1), uint8_t(pcrBase & 1), 0, 0);
    }
    FakePes(const FakePes&) = delete;
    FakePes& operator=(const FakePes&) = delete;
    const PesHeader& header() const { return header_; }

private:
    std::vector<uint8_t> bytes_;
    PesHeader header_;
};

// A whole file as text ("" when it cannot be read).
inline std::string readFileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace orv::test
