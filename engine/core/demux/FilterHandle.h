#pragma once

// Owns one filter spec; the PID filter manager keys its section filters by their handle, and the
// dispatch thread gets the handles of the specs a section matched back from the demux buffer.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace orv {

class DemuxFilterRegistry;
class SectionSpec;

class FilterHandle {
public:
    // A handle with a spec of the given kind (0: sections); valid() is false when the registry
    // had no free id or knows no such kind.
    FilterHandle(DemuxFilterRegistry& registry, uint32_t kind);
    // Releases the section match: its id goes back to the registry. Remove the handle from its
    // channel (PidChannel::removeFilter) first: the assembler keeps the match until then.
    ~FilterHandle();
    FilterHandle(const FilterHandle&) = delete;
    FilterHandle& operator=(const FilterHandle&) = delete;

    bool valid() const { return spec_ != nullptr; }
    SectionSpec* spec() const { return spec_.get(); }
    // The spec's setMatch; -1 without a spec.
    int setMatch(size_t length, const uint8_t* match, const uint8_t* mask);

private:
    std::unique_ptr<SectionSpec> spec_;
};

} // namespace orv
