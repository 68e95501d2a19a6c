/*
 * Records blocks as bits in vectors that grow on demand, and charges each growth to the budget and
 * the account before the map is touched.
 */
#include "engine/handlers/carousel/DownloadBlockSet.h"

namespace orv {

bool DownloadBlockSet::insert(uint32_t downloadId, uint16_t moduleId, uint8_t moduleVersion, uint16_t blockNumber)
{
    const uint64_t key = (uint64_t(downloadId) << 24) | (uint64_t(moduleId) << 8) | moduleVersion;
    // Block 130 is bit 2 of word 2; as the first block of its entry it costs 64 + 3 * 8 = 88
    // bytes.
    const std::size_t word = blockNumber / 64u;
    const uint64_t bit = uint64_t(1) << (blockNumber % 64u);

    auto found = blocks_.find(key);
    if (found != blocks_.end() && word < found->second.size() && (found->second[word] & bit) != 0)
        return false;
    const uint64_t entryCost = found == blocks_.end() ? kEntryOverheadBytes : 0;
    const std::size_t words = found == blocks_.end() ? 0 : found->second.size();
    const uint64_t growth = entryCost + (word >= words ? uint64_t(word + 1 - words) * sizeof(uint64_t) : 0);
    // The account is asked last, so a block over the budget takes nothing from it. held_ never
    // exceeds budget_, so the subtraction cannot wrap.
    if (growth > budget_ - held_ || (memory_ != nullptr && !memory_->take(growth))) {
        ++refused_;
        return false;
    }
    std::vector<uint64_t>& bits = found == blocks_.end() ? blocks_[key] : found->second;
    if (word >= bits.size()) {
        // Exactly the words needed: what the set holds is what it counts.
        bits.reserve(word + 1);
        bits.resize(word + 1, 0);
    }
    bits[word] |= bit;
    held_ += growth;
    return true;
}

}  // namespace orv
