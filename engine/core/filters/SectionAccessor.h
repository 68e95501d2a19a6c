#pragma once

// One PSI/SI section handed out by a section filter: its bytes and the fields of its header. The
// filter's own accessor points into the filter's ring and stays valid until the filter's next
// read; a clone owns a copy of the bytes. Every getter is bounded by the bytes held: a field the
// section is too short for reads as 0, and an accessor that holds no section (or one shorter than
// its 3 header bytes) reads 0 everywhere. A section of only a few bytes (a TDT cut short) is one all
// the same: what reads it names it for what it is.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace orv {

class SectionAccessor {
public:
    // Capacity of the filter's own accessor.
    static constexpr uint16_t kFilterCapacity = 4096;
    // Shortest section an accessor takes as valid: table_id and section_length.
    static constexpr uint32_t kMinimumLength = 3;

    explicit SectionAccessor(uint16_t capacity = kFilterCapacity) : capacity_(capacity) {}
    SectionAccessor(const SectionAccessor&) = delete;
    SectionAccessor& operator=(const SectionAccessor&) = delete;

    // The whole section (header and CRC included) and its length; null and 0 when not valid.
    const uint8_t* getBytes(uint32_t& length) const;
    uint8_t byteAt(uint32_t i) const;
    // Bytes i and i + 1, big-endian.
    uint16_t u16At(uint32_t i) const;
    uint8_t getTableId() const;
    uint8_t getSectionSyntaxIndicator() const;
    uint8_t getPrivateIndicator() const;
    uint16_t getSectionLength() const;
    uint16_t getTableIdExtension() const;
    uint8_t getVersionNumber() const;
    uint8_t getCurrentNextIndicator() const;
    uint8_t getSectionNumber() const;
    uint8_t getLastSectionNumber() const;
    bool isValid() const { return valid_; }
    // Drops the current section (the consumer is done with it).
    void invalidate() { valid_ = false; }
    // 1 when the section's CRC checked (or it has none), else 0.
    uint8_t getFlag() const { return flag_; }
    uint16_t getPid() const { return pid_; }
    // A new accessor with its own copy of the bytes, the same length, flag, PID and validity.
    std::unique_ptr<SectionAccessor> clone() const;

    bool isClone() const { return owned_; }
    uint16_t capacity() const { return capacity_; }

    // Points the accessor at a section (the filter's read); valid when it has at least 3 bytes.
    void set(const uint8_t* data, uint32_t length, uint8_t flag, uint16_t pid);
    // Holds nothing any more.
    void clear();

private:
    bool has(uint32_t bytes) const { return valid_ && length_ >= bytes; }

    bool owned_ = false;
    uint16_t capacity_;
    bool valid_ = false;
    uint8_t flag_ = 0;
    uint16_t pid_ = 0x1FFF;
    uint32_t length_ = 0;
    const uint8_t* data_ = nullptr;
    std::vector<uint8_t> own_;  // a clone's bytes
};

} // namespace orv
