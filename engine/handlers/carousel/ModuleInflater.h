#pragma once

// Inflates a compressed module (compressed_module_descriptor): a zlib stream (window bits 15, header
// and trailer) that must give exactly original_size bytes.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/handlers/carousel/CarouselBytes.h"

namespace orv {

// The inflated bytes, or none when the stream is not a complete zlib stream or does not inflate
// to exactly originalSize bytes. Inflation stops as soon as the output would pass originalSize, so
// a small module that inflates to far more costs no more than originalSize bytes and the time to
// produce them.
std::optional<std::vector<uint8_t>> inflateModule(dsmcc::ByteSpan compressed, uint32_t originalSize);

}  // namespace orv
