#pragma once

// A filter spec of the section kind: up to 8 match bytes with masks, compared with the section
// bytes at 0, 3, 4, 5, 6, 7, 8 and 9 (table_id, then the bytes after section_length). A mask bit
// set to 1 excludes that bit from the comparison; positions past the match length keep match 0
// and mask 0 and so demand a zero byte. The registry gives it an id (1 to 255) that records in a
// demux buffer carry.

#include <cstddef>
#include <cstdint>

namespace orv {

class DemuxFilterRegistry;
class FilterHandle;

class SectionSpec {
public:
    static constexpr size_t kMatchBytes = 8;

    SectionSpec(DemuxFilterRegistry* registry, uint8_t id, FilterHandle* owner);
    ~SectionSpec();  // the id goes back to the registry
    SectionSpec(const SectionSpec&) = delete;
    SectionSpec& operator=(const SectionSpec&) = delete;

    // 0, or -1 when length > 8 (nothing changes).
    int setMatch(size_t length, const uint8_t* match, const uint8_t* mask);
    // True for a section of at least its 3 header bytes whose compared bytes satisfy every
    // position. Bytes past the section's end (a short section such as an 8-byte TDT) count as 0.
    bool matches(const uint8_t* section, size_t sectionLength) const;

    uint8_t getId() const { return id_; }
    FilterHandle* getOwner() const { return owner_; }
    size_t matchLength() const { return matchLength_; }
    // Whether the sections of its PID are timed for the repetition list (see SectionAssembler).
    void setTimed(bool timed) { timed_ = timed; }
    bool timed() const { return timed_; }

private:
    DemuxFilterRegistry* registry_;
    uint8_t id_;
    FilterHandle* owner_;
    size_t matchLength_ = 0;
    bool timed_ = true;
    uint8_t match_[kMatchBytes] = {};
    uint8_t mask_[kMatchBytes] = {};
};

} // namespace orv
