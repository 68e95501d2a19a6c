#pragma once

// Inflates a compressed module (compressed_module_descriptor): a zlib stream (window bits 15, header
// and trailer) that must give exactly original_size bytes.
//
// The output grows as inflation proves the data, never to original_size up front: a module that
// announces 64 MiB and fails after a few bytes has cost a few bytes. Inflation stops as soon as the
// output would pass original_size, or the memory account cannot give the next part of it. It is
// done a step of kStepBytes at a time, the abort of the scan looked at before each: a module of
// 64 MiB never holds an aborted scan back by its whole inflation.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "engine/handlers/carousel/CarouselBytes.h"
#include "engine/handlers/carousel/CarouselMemory.h"

namespace orv {

enum class InflateResult {
    Inflated,  // out holds exactly originalSize bytes
    Failed,    // not a complete zlib stream of exactly originalSize bytes
    NoMemory,  // the account could not hold the output
    Aborted,   // the scan was aborted meanwhile
};

// Output inflated between two looks at the abort.
inline constexpr size_t kInflateStepBytes = size_t(1) << 20;

// out: empty, charged to the carousel's account; emptied again unless the result is Inflated.
// aborting: whether the scan is being aborted (none: never).
InflateResult inflateModule(dsmcc::ByteSpan compressed, uint32_t originalSize, ChargedVector<uint8_t>& out,
                            const std::function<bool()>& aborting = {});

}  // namespace orv
