#pragma once
// Writes descriptors through the SI tree's descriptor loop writer into an XML file and into a
// recording tree, and gives back the "Content" subtree of the last descriptor as a strict parser
// reads the file: one line per element, two spaces per depth below "Content", a leaf's text after
// ": ". The cases of the writer tests compare these outlines, never bytes.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/common/EngineSettings.h"
#include "engine/reports/writers/SITreeWriterFactory.h"
#include "engine/si/descriptors/DescriptorLoop.h"
#include "tests/reports/TableFixtures.h"

namespace orv::testing {

// The outline of a whole descriptor loop of table tableId (the loop's bytes without a length
// field), as the parsed XML file shows it under the root "SI"; the recording tree must show the
// same. visibleSpecifier says which user-private descriptors the loop yields, as a table asks
// for them (DescriptorLoop::kKnownSpecifiers: those the receiver profile knows).
inline std::string descriptorLoopOutline(const std::vector<uint8_t>& loopBytes, uint8_t tableId = 0x40,
                                         int64_t visibleSpecifier = DescriptorLoop::kKnownSpecifiers) {
    EngineSettings settings;
    SITreeWriterFactory factory(&settings);
    auto loop = newDescriptorLoop(newDescriptorParser());
    DescriptorIterator iterator;
    iterator.initRaw(loop.get(), loopBytes, visibleSpecifier, -1, -1);
    TreeWriterPtr writer = factory.newDescriptorLoopWriter(tableId, &iterator);
    return writtenOutline(*writer);
}

// The loop bytes of one descriptor, led by a private_data_specifier_descriptor when a specifier
// is given.
inline std::vector<uint8_t> withSpecifier(uint32_t specifier, const std::vector<uint8_t>& descriptor) {
    std::vector<uint8_t> loop;
    if (specifier != 0) {
        loop = {0x5F, 0x04, static_cast<uint8_t>(specifier >> 24), static_cast<uint8_t>(specifier >> 16),
                static_cast<uint8_t>(specifier >> 8), static_cast<uint8_t>(specifier)};
    }
    loop.insert(loop.end(), descriptor.begin(), descriptor.end());
    return loop;
}

// The children of the last "Content" element of an outline, re-indented from depth 0.
inline std::string lastContent(const std::string& outline) {
    const std::string marker = "      Content\n";  // SI > DescriptorLoop > Descriptor > Content
    const std::size_t at = outline.rfind(marker);
    if (at == std::string::npos) return "<no Content>";
    std::string out;
    std::size_t pos = at + marker.size();
    while (pos < outline.size()) {
        const std::size_t end = outline.find('\n', pos);
        const std::string line = outline.substr(pos, end - pos);
        if (line.compare(0, 8, "        ") != 0) break;
        out += line.substr(8) + "\n";
        pos = end + 1;
    }
    return out;
}

// The "Content" subtree of a descriptor written under a specifier (0: none in force), which the
// loop yields whatever the receiver profile knows.
inline std::string contentOutline(const std::vector<uint8_t>& descriptor, uint32_t specifier = 0) {
    return lastContent(descriptorLoopOutline(withSpecifier(specifier, descriptor), 0x40, specifier));
}

// One golden case: descriptor bytes and the specifier in force, to the expected "Content" subtree.
struct ContentCase {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* expected;
    uint32_t specifier = 0;
};

inline void PrintTo(const ContentCase& c, std::ostream* out) { *out << c.name; }

inline std::string caseName(const ::testing::TestParamInfo<ContentCase>& info) { return info.param.name; }

}  // namespace orv::testing
