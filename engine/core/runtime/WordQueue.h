#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace orv {

// A first-in first-out ring of 255 words without a lock (the demux filter registry keeps its free
// filter ids in one).
class WordQueue {
public:
    static constexpr int kCapacity = 255;

    // 0, or -1 when 255 words are queued.
    int push(uint32_t word);
    // The oldest word, 0 when empty.
    uint32_t peek() const;
    // The oldest word, removed; 0 when empty.
    uint32_t pop();
    void clear();
    bool isEmpty() const { return count_ == 0; }
    int size() const { return count_; }

private:
    std::array<uint32_t, kCapacity> items_{};
    int readIndex_ = 0;
    int writeIndex_ = 0;
    int count_ = 0;
};

}  // namespace orv
