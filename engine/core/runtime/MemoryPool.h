#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace orv {

// Heap blocks handed out against a byte budget (the filter facility's pool "davic", the SI
// database's pool "SIDatabase0"). A pool never hands out its last byte: an allocation is refused
// (null) when the bytes in use plus its size would reach the budget. Safe to use from several
// threads. Blocks still held when the pool goes are freed with it.
class MemoryPool {
public:
    MemoryPool(std::string_view name, uint32_t budgetBytes);
    ~MemoryPool();
    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    void* alloc(size_t size);
    void* allocZeroed(size_t size);
    // Null when the block is not one of this pool's; the same block when its size is already
    // size; otherwise a new block holding the old contents (as far as they fit), the old block
    // freed. When the budget refuses the new size: null, and the old block is kept.
    void* realloc(void* block, size_t size);
    // 0, or -1 (nothing changes) when the block is not one of this pool's.
    int free(void* block);

    size_t usedBytes() const;
    // budget - usedBytes, or 0 when nothing is left.
    size_t availableBytes() const;
    const std::string& name() const { return name_; }

private:
    void* allocLocked(size_t size, size_t alreadyFreed);

    std::string name_;
    size_t budget_;
    size_t used_ = 0;
    std::unordered_map<void*, size_t> blocks_;
    mutable std::mutex mutex_;
};

}  // namespace orv
