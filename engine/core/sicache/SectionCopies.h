#pragma once

#include <cstddef>
#include <cstdint>

namespace orv {

class MemoryPool;

// Where the section copies a collector keeps come from, and what bounds them: the SI database's
// memory pool for the tables of the fixed SI PIDs, the PMT store for the PMTs (PmtStore). A copy is
// asked for each section a set stores (never for a repetition it already holds; for a section of a
// version it holds sent again with other bytes, while its content is judged), for the sub-table
// of `key`, and given back when the set lets it go.
class SectionCopies {
public:
    virtual ~SectionCopies() = default;
    // A block of length bytes for a section of the sub-table of key; null when the bound refuses it.
    virtual uint8_t* take(uint32_t key, size_t length) = 0;
    // The same, for a copy whose refusal turns no table away (the sections a set watches of a
    // version it holds): a refusal is not told as a section turned away.
    virtual uint8_t* takeIfRoom(uint32_t key, size_t length) { return take(key, length); }
    // A block take gave for the sub-table of key, with the length it was taken for.
    virtual void giveBack(uint32_t key, uint8_t* copy, size_t length) = 0;
};

// Copies from a memory pool, bounded by its budget; from the heap without one (tests).
class PoolCopies final : public SectionCopies {
public:
    explicit PoolCopies(MemoryPool* pool) : pool_(pool) {}
    uint8_t* take(uint32_t key, size_t length) override;
    void giveBack(uint32_t key, uint8_t* copy, size_t length) override;

private:
    MemoryPool* pool_;
};

}  // namespace orv
