#pragma once

// The TV-Anytime container of a metadata carousel file (ETSI TS 102 822-3-2 binary container): a
// table of structures, one of which indexes the metadata fragments while another, the data
// repository, holds their bytes. The reader only slices the container: it never interprets a
// fragment, and it reads nothing outside the file's bytes: a structure that does not lie inside
// the file is not made, a fragment that does not lie inside its repository has no data.
//
// Container: num_structures (1 byte), then per structure an 8-byte header: structure_type,
// structure_id, structure_ptr (24 bits, from the start of the file), structure_length (24 bits).
// Index structure (type 1): 2 bytes, then 6-byte entries: offset in the repository (16 bits),
// fragment version (8), fragment id (24). Data repository: type 2.
//
// Views over bytes that stay the caller's and must outlive the reader.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/handlers/carousel/CarouselBytes.h"

namespace orv {

inline constexpr uint8_t kTvaFragmentIndex = 1;
inline constexpr uint8_t kTvaDataRepository = 2;

struct TvaStructure {
    uint8_t type = 0;
    uint8_t id = 0;
    dsmcc::ByteSpan data{};
};

class TvaContainer {
public:
    static constexpr uint32_t kHeaderBytes = 8;

    explicit TvaContainer(dsmcc::ByteSpan file);

    // 0 for a file of fewer than 2 bytes.
    uint8_t getNumStructures() const { return numStructures_; }
    // The structures of the first num_structures headers that lie in the file, in header order;
    // type -1 takes every type. A header whose structure does not lie in the file gives none.
    std::vector<std::optional<TvaStructure>> structures(int type = -1) const;
    // The structure of the first header of that type (none when there is none, or when it does
    // not lie in the file: a later header of the type is not looked at).
    std::optional<TvaStructure> first(uint8_t type) const;

private:
    dsmcc::ByteSpan file_;
    uint8_t numStructures_ = 0;
};

struct TvaIndexEntry {
    uint16_t offset = 0;
    uint8_t version = 0;
    uint32_t id = 0;  // 24 bits
};

// The whole 6-byte entries of an index structure after its first 2 bytes, the first maxEntries of
// them (an index may claim megabytes of entries: only those kept are read).
std::vector<TvaIndexEntry> readTvaIndexEntries(dsmcc::ByteSpan index, size_t maxEntries);

struct TvaFragment {
    uint32_t id = 0;
    uint8_t version = 0;
    int64_t offset = 0;
    // The next entry's offset (the repository's length for the last) minus this one's: negative
    // when the index is not in ascending offset order.
    int64_t size = 0;
    // The fragment's bytes when offset and size are not negative and they lie inside the
    // repository; none otherwise, or without a repository.
    std::optional<dsmcc::ByteSpan> data;
};

class TvaFragmentReader {
public:
    // Index entries taken, in order; further entries are ignored.
    static constexpr size_t kMaxEntries = 128;

    explicit TvaFragmentReader(dsmcc::ByteSpan file);

    // In index order; none without an index structure.
    const std::vector<TvaFragment>& fragments() const { return fragments_; }
    bool hasRepository() const { return repository_.has_value(); }

private:
    std::optional<TvaStructure> repository_;
    std::vector<TvaFragment> fragments_;
};

}  // namespace orv
