#pragma once

// Fuzz-style runs over the variable-length walkers of the descriptor accessors: random and
// truncated descriptors, each in a heap block of exactly its length (AddressSanitizer sees any
// read past it), with every walk counted so that one that does not end is a failure.
// Deterministic: the same cases on every run.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "engine/si/descriptors/DescriptorParser.h"
#include "engine/si/text/DvbTextDecoder.h"

namespace orv::test {

// More steps than any walk over a descriptor of at most 257 bytes can take.
inline constexpr int kMaxWalkSteps = 600;

// Walks an accessor the way callers do (while has: read, then next); returns the steps taken,
// stopping at kMaxWalkSteps.
template <class Has, class Next, class Body>
int walk(Has has, Next next, Body body)
{
    int steps = 0;
    while (has() && steps < kMaxWalkSteps) {
        body();
        ++steps;
        next();
    }
    return steps;
}

// Forces a text to decode (both modes) so its bytes are really read.
inline void touch(DvbString* text)
{
    if (text != nullptr) {
        (void)text->getText();
        (void)text->getEmphasisedText();
    }
}

// Forces the byte run of a getter (run getter(uint16_t& length)) to be read whole.
template <class Getter>
unsigned touchRun(Getter get)
{
    uint16_t length = 0;
    const uint8_t* run = get(length);
    unsigned sum = 0;
    for (uint16_t i = 0; run != nullptr && i < length; ++i)
        sum += run[i];
    return sum;
}

// An exercise of accessor type T for fuzzDescriptor: a descriptor that the parser gives no accessor
// (a too-short extension or user-private descriptor) is a walk of no steps.
template <class T, class F>
auto typed(F exercise)
{
    return [exercise](DescriptorAccessor* a) -> int {
        if (a == nullptr)
            return 0;
        return exercise(dynamic_cast<T&>(*a));
    };
}

struct FuzzOptions {
    int rounds = 1500;
    size_t maxRandomLength = 48;
    // Bytes of the seed kept in random descriptors (the tag; 3 for extension descriptors).
    size_t keptHeader = 1;
};

// Runs exercise(accessor) -> steps on every truncation of seed, on random descriptors that keep
// the seed's header and on mutations of the seed, under the given private_data_specifier. Each
// run's steps must stay below kMaxWalkSteps; a null accessor (a too-short extension descriptor)
// is passed as is.
template <class F>
void fuzzDescriptor(const std::vector<uint8_t>& seed, uint32_t specifier, F exercise, FuzzOptions options = {})
{
    auto parser = newDescriptorParser();
    std::mt19937 random(0x0D5C0000u + seed[0] * 131u + (seed.size() > 2 ? seed[2] : 0u));
    auto run = [&](const std::vector<uint8_t>& bytes, const char* what) {
        auto block = std::make_unique<uint8_t[]>(std::max<size_t>(bytes.size(), 1));
        std::copy(bytes.begin(), bytes.end(), block.get());
        DescriptorAccessor* accessor = parser->parse({block.get(), bytes.size()}, 0, specifier);
        int steps = exercise(accessor);
        ASSERT_LT(steps, kMaxWalkSteps) << what << " tag " << int(seed[0]) << " length " << bytes.size();
    };

    for (size_t length = 1; length <= seed.size(); ++length)
        run(std::vector<uint8_t>(seed.begin(), seed.begin() + static_cast<long>(length)), "truncation");

    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < options.rounds; ++round) {
        // Random body behind the seed's header.
        size_t length = std::uniform_int_distribution<size_t>(1, options.maxRandomLength)(random);
        if (round % 50 == 0)
            length = 257;
        std::vector<uint8_t> bytes(length);
        for (uint8_t& b : bytes)
            b = static_cast<uint8_t>(byte(random));
        for (size_t i = 0; i < options.keptHeader && i < length; ++i)
            bytes[i] = seed[i];
        if (length >= 2) {
            switch (round % 3) {
            case 0: bytes[1] = static_cast<uint8_t>(length - 2); break;  // consistent
            case 1: bytes[1] = 0xFF; break;                              // claims more than is there
            default: break;                                              // random
            }
        }
        run(bytes, "random");

        // The seed with a few bytes changed: inner lengths that claim too much or too little.
        std::vector<uint8_t> mutated = seed;
        int changes = 1 + round % 3;
        for (int c = 0; c < changes && mutated.size() > options.keptHeader + 1; ++c) {
            size_t at = std::uniform_int_distribution<size_t>(options.keptHeader + 1, mutated.size() - 1)(random);
            mutated[at] = static_cast<uint8_t>(round % 7 == 0 ? 0xFF : byte(random));
        }
        size_t cut = std::uniform_int_distribution<size_t>(1, mutated.size())(random);
        mutated.resize(round % 2 == 0 ? mutated.size() : cut);
        run(mutated, "mutation");
    }
}

}  // namespace orv::test
