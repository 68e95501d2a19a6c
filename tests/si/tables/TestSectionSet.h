#pragma once

#include <vector>

#include "engine/si/tables/SectionSet.h"

namespace orv::test {

// A section set over sections given in slot order (an empty section is an empty slot).
class TestSectionSet : public SectionSet {
public:
    TestSectionSet(uint16_t pid, std::vector<std::vector<uint8_t>> sections)
        : pid_(pid), sections_(std::move(sections)) {}

    uint16_t getPid() const override { return pid_; }
    int getExpectedCount() const override { return static_cast<int>(sections_.size()); }
    std::span<const uint8_t> getSection(int index) const override
    {
        if (index < 0 || index >= static_cast<int>(sections_.size()))
            return {};
        return sections_[static_cast<size_t>(index)];
    }

private:
    uint16_t pid_;
    std::vector<std::vector<uint8_t>> sections_;
};

}  // namespace orv::test
