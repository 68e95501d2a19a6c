#pragma once

// Inflates a compressed module (compressed_module_descriptor): a zlib stream (window bits 15, header
// and trailer) that must give exactly original_size bytes.
//
// The output grows as inflation proves the data, never to original_size up front: a module that
// announces 64 MiB and fails after a few bytes has cost a few bytes. Inflation stops as soon as the
// output would pass original_size, or the memory account cannot give the next part of it.

#include <cstdint>

#include "engine/handlers/carousel/CarouselBytes.h"
#include "engine/handlers/carousel/CarouselMemory.h"

namespace orv {

enum class InflateResult {
    Inflated,  // out holds exactly originalSize bytes
    Failed,    // not a complete zlib stream of exactly originalSize bytes
    NoMemory,  // the account could not hold the output
};

// out: empty, charged to the carousel's account; emptied again unless the result is Inflated.
InflateResult inflateModule(dsmcc::ByteSpan compressed, uint32_t originalSize, ChargedVector<uint8_t>& out);

}  // namespace orv
