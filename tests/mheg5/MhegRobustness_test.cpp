// Hostile input: whatever the bytes, the decoder reads nothing outside them, ends, and leaves the
// document balanced. Every whole-file fixture of the decoder tests is cut short and changed byte
// by byte; the fuzzer's corpus (its seeds are these fixtures, plus every input that ever failed)
// is replayed as it lies in tests/data.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "mheg5/MhegTestSupport.h"

namespace orv::mheg5::test {
namespace {

const std::filesystem::path kCorpusDir = std::filesystem::path(ORV_TEST_DATA_DIR) / "mheg5" / "corpus";

// Decodes without recording; counts documents that are not balanced and keeps the first.
class BalanceCheck {
public:
    void operator()(const Bytes& file) {
        MhegRecordingDoc doc(false);
        MhegDecoder* decoder = newMhegDecoder(file.data(), static_cast<uint32_t>(file.size()));
        ASSERT_NE(decoder, nullptr);
        decoder->decode(&doc);
        decoder->release();
        ++decoded_;
        if (!doc.balanced() && failures_++ == 0) firstFailure_ = file;
    }
    void expectNoFailure(const std::string& what) const {
        EXPECT_EQ(failures_, 0) << what << ": first unbalanced input has " << firstFailure_.size() << " bytes";
    }
    long decoded() const { return decoded_; }

private:
    long decoded_ = 0;
    int failures_ = 0;
    Bytes firstFailure_;
};

TEST(MhegRobustness, EveryTruncationOfEveryFixtureStaysBalanced)
{
    ASSERT_FALSE(fixtures().empty());
    BalanceCheck check;
    for (const Fixture& fixture : fixtures()) {
        if (!fixture.mutated()) continue;
        // The file cut short as it is, and the first element re-framed around a cut content so
        // that the levels inside meet the cut.
        for (size_t n = 0; n < fixture.bytes.size(); ++n) check(Bytes(fixture.bytes.begin(), fixture.bytes.begin() + n));
        BerHeader outer;
        uint32_t total = 0;
        if (!readBerHeader(fixture.bytes, outer, total)) continue;
        const Bytes content(outer.content, outer.content + outer.length);
        for (size_t n = 0; n < content.size(); ++n) {
            check(element(BerClass::Context, outer.tag, outer.constructed, Bytes(content.begin(), content.begin() + n)));
        }
        check.expectNoFailure(fixture.name);
    }
    EXPECT_GT(check.decoded(), 0);
}

TEST(MhegRobustness, EverySingleByteChangeOfEveryFixtureStaysBalanced)
{
    // A neighbouring tag or a length one off, the long length form (or the class bit, which the
    // decoder ignores), an empty content or a zero tag, and a high tag number or a length of 127
    // length bytes.
    const auto variants = [](uint8_t b) { return std::array<uint8_t, 4>{uint8_t(b ^ 0x01), uint8_t(b ^ 0x80), 0x00, 0xFF}; };
    BalanceCheck check;
    for (const Fixture& fixture : fixtures()) {
        if (!fixture.mutated()) continue;
        Bytes changed = fixture.bytes;
        for (size_t i = 0; i < changed.size(); ++i) {
            const uint8_t original = changed[i];
            for (const uint8_t value : variants(original)) {
                changed[i] = value;
                check(changed);
            }
            changed[i] = original;
        }
        check.expectNoFailure(fixture.name);
    }
}

std::string corpusFileName(const std::string& fixtureName) {
    std::string name;
    for (const char c : fixtureName) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
    return name + ".ber";
}

Bytes readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The seeds on disk are the fixtures as the tests build them. ORV_MHEG_WRITE_CORPUS=1 writes them
// after a fixture changed.
TEST(MhegCorpus, SeedFilesAreTheFixtures)
{
    const bool write = std::getenv("ORV_MHEG_WRITE_CORPUS") != nullptr;
    int seeds = 0;
    for (const Fixture& fixture : fixtures()) {
        if (!fixture.seed()) continue;
        ++seeds;
        const std::filesystem::path path = kCorpusDir / corpusFileName(fixture.name);
        if (write) {
            std::filesystem::create_directories(kCorpusDir);
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(fixture.bytes.data()), static_cast<std::streamsize>(fixture.bytes.size()));
        }
        EXPECT_TRUE(readFile(path) == fixture.bytes) << path << " is not the fixture; ORV_MHEG_WRITE_CORPUS=1 writes it";
    }
    EXPECT_GT(seeds, 0);
}

TEST(MhegCorpus, EveryCorpusFileDecodesBalanced)
{
    ASSERT_TRUE(std::filesystem::is_directory(kCorpusDir)) << kCorpusDir;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kCorpusDir)) {
        if (!entry.is_regular_file()) continue;
        ++files;
        BalanceCheck check;
        check(readFile(entry.path()));
        check.expectNoFailure(entry.path().filename().string());
    }
    EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace orv::mheg5::test
