// Hostile descriptors through every content writer: random bodies and bodies cut short of their
// declared length, of every tag and every extension tag, under the specifiers that change how
// private tags are read. Each descriptor sits alone in a buffer of exactly its size, so a read
// past it is caught by the address sanitizer; the file written must stay well-formed XML.
// Fixed seed, bounded rounds.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/common/EngineSettings.h"
#include "engine/reports/tree/XmlTreeDoc.h"
#include "engine/reports/writers/SITreeWriterFactory.h"
#include "engine/si/descriptors/DescriptorLoop.h"
#include "tests/reports/XmlOutline.h"

namespace orv::testing {
namespace {

class FuzzLoopWriter {
public:
    explicit FuzzLoopWriter(TreeDoc& doc) : doc_(doc), factory_(&settings_) { settings_.setRawDescriptors(1); }

    // Writes the loop bytes from a heap buffer of exactly their size, showing the user-private
    // descriptors of visibleSpecifier.
    void write(const std::vector<uint8_t>& bytes, int64_t visibleSpecifier) {
        const std::size_t size = bytes.size();
        std::unique_ptr<uint8_t[]> exact(new uint8_t[size == 0 ? 1 : size]);
        std::copy(bytes.begin(), bytes.end(), exact.get());
        auto loop = newDescriptorLoop(newDescriptorParser());
        DescriptorIterator iterator;
        iterator.initRaw(loop.get(), std::span<const uint8_t>(exact.get(), size), visibleSpecifier, -1, -1);
        TreeWriterPtr writer = factory_.newDescriptorLoopWriter(0x40, &iterator);
        ASSERT_NE(writer, nullptr);
        EXPECT_EQ(writer->write(&doc_), 1);
    }

private:
    TreeDoc& doc_;
    EngineSettings settings_;
    SITreeWriterFactory factory_;
};

std::vector<uint8_t> specifierDescriptor(uint32_t specifier) {
    return {0x5F, 0x04, static_cast<uint8_t>(specifier >> 24), static_cast<uint8_t>(specifier >> 16),
            static_cast<uint8_t>(specifier >> 8), static_cast<uint8_t>(specifier)};
}

TEST(DescriptorWriterFuzz, EveryTagRandomAndCutShortStaysInsideAndWellFormed) {
    std::mt19937 random(0x5EED0030);
    std::uniform_int_distribution<int> byte(0, 255);
    ScratchDir dir;
    const std::string path = dir.file("fuzz.xml");
    TreeDoc* doc = newXmlTreeDoc(path.c_str());
    ASSERT_NE(doc, nullptr);
    doc->startElement(0, 0, "SI");
    FuzzLoopWriter writer(*doc);
    const uint32_t specifiers[] = {0, 0x233A, 0x28, 0x46534154, 0x02};
    constexpr int kRounds = 6;
    int written = 0;
    for (const uint32_t specifier : specifiers) {
        for (int tag = 0; tag <= 0xFF; ++tag) {
            // The extension descriptor once per extension tag, the others once.
            const int extensions = tag == 0x7F ? 0x100 : 1;
            for (int extension = 0; extension < extensions; ++extension) {
                for (int round = 0; round < kRounds; ++round) {
                    // Declared lengths from empty to long; the bytes present from none to all.
                    const int declared = round == 0 ? 0 : std::uniform_int_distribution<int>(1, 60)(random);
                    const int present = round % 2 == 0 ? declared
                                                       : std::uniform_int_distribution<int>(0, declared)(random);
                    std::vector<uint8_t> descriptor = {static_cast<uint8_t>(tag), static_cast<uint8_t>(declared)};
                    for (int i = 0; i < present; ++i) descriptor.push_back(static_cast<uint8_t>(byte(random)));
                    if (tag == 0x7F && present > 0) descriptor[2] = static_cast<uint8_t>(extension);
                    std::vector<uint8_t> loop = specifier != 0 ? specifierDescriptor(specifier) : std::vector<uint8_t>{};
                    loop.insert(loop.end(), descriptor.begin(), descriptor.end());
                    writer.write(loop, specifier);
                    // The descriptor alone, cut after its tag and after its length byte.
                    writer.write({descriptor.begin(), descriptor.begin() + 1}, specifier);
                    writer.write({descriptor.begin(), descriptor.begin() + 2}, specifier);
                    ++written;
                }
            }
        }
    }
    // Whole loops of random bytes.
    for (int round = 0; round < 200; ++round) {
        std::vector<uint8_t> loop(std::uniform_int_distribution<std::size_t>(0, 300)(random));
        for (uint8_t& b : loop) b = static_cast<uint8_t>(byte(random));
        writer.write(loop, DescriptorLoop::kKnownSpecifiers);
    }
    doc->endElement();
    doc->release();
    EXPECT_EQ(written, 5 * (255 + 256) * kRounds);
    EXPECT_TRUE(isWellFormedXml(path));
}

}  // namespace
}  // namespace orv::testing
