#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <span>
#include <vector>

#include "engine/core/common/ReceiverProfile.h"
#include "engine/si/descriptors/DescriptorLoop.h"
#include "engine/si/descriptors/mpeg/CADescriptor.h"
#include "engine/si/descriptors/mpeg/RegistrationDescriptor.h"
#include "MpegDescriptorCases.h"

namespace orv {
namespace {

using Bytes = std::vector<uint8_t>;

std::unique_ptr<DescriptorLoop> makeLoop(const ReceiverProfile* profile)
{
    auto loop = newDescriptorLoop(newDescriptorParser());
    loop->setReceiverProfile(profile);
    return loop;
}

// Walks the rest of the loop with next(tag) and counts what it returns.
uint32_t countNext(DescriptorLoop& loop, int tag)
{
    uint32_t n = 0;
    uint16_t length = 0;
    while (loop.next(tag, length) != nullptr)
        ++n;
    return n;
}

uint32_t countNextParsedAll(DescriptorLoop& loop, int64_t specifier)
{
    uint32_t n = 0;
    while (loop.nextParsed(specifier, -1, -1) != nullptr)
        ++n;
    return n;
}

const Bytes kMixedLoop = {
    0x5F, 0x04, 0x00, 0x00, 0x23, 0x3A,  // private_data_specifier 0x233A
    0x83, 0x04, 0x00, 0x01, 0xFC, 0x01,  // logical_channel under 0x233A
    0x0F, 0x04, 0x00, 0x00, 0x00, 0x28,  // private_data_indicator 0x28: a specifier like 0x5F
    0x83, 0x02, 0xAA, 0xBB,              // 0x83 under 0x28
    0x84, 0x01, 0xCC,                    // 0x84 under 0x28
    0x09, 0x04, 0x0B, 0x00, 0xE1, 0x00,  // CA_descriptor
};

struct VisibilityCase {
    uint32_t profile;
    int64_t specifier;
    uint32_t all;     // countMatching(specifier, -1, -1)
    uint32_t tag83;   // countMatching(specifier, 0x83, -1)
};

// Which user-private descriptors a walk sees, by the specifier asked for and the receiver profile.
TEST(DescriptorLoop, VisibilityBySpecifierAndReceiverProfile)
{
    const VisibilityCase cases[] = {
        {0, -1, 4, 1},        // profile 0 knows 0x233A only
        {11, -1, 6, 2},       // profile 11 knows every specifier
        {7, -1, 6, 2},
        {3, -1, 3, 0},        // profile 3 knows "FSAT" only
        {5, -1, 3, 0},        // other profiles know none
        {11, -2, 3, 0},       // -2: no user-private descriptor at all
        {0, 0x233A, 4, 1},    // one specifier: exactly its descriptors, whatever the profile
        {5, 0x28, 5, 1},
        {11, 0x28, 5, 1},
    };
    for (const VisibilityCase& c : cases) {
        ReceiverProfile profile;
        profile.setProfile(c.profile);
        auto loop = makeLoop(&profile);
        ASSERT_EQ(loop->initRaw(kMixedLoop), 0);
        EXPECT_EQ(loop->countMatching(c.specifier, -1, -1), c.all) << c.profile << "/" << c.specifier;
        EXPECT_EQ(loop->countMatching(c.specifier, 0x83, -1), c.tag83) << c.profile << "/" << c.specifier;
        EXPECT_EQ(countNextParsedAll(*loop, c.specifier), c.all) << c.profile << "/" << c.specifier;
        if (c.specifier == -1) {
            loop->rewind();
            EXPECT_EQ(countNext(*loop, -1), c.all);
            loop->rewind();
            EXPECT_EQ(countNext(*loop, 0x83), c.tag83);
        }
    }
}

TEST(DescriptorLoop, IndicatorDescriptorSetsTheSpecifierLikeTheSpecifierDescriptor)
{
    ReceiverProfile profile;
    profile.setProfile(11);
    auto loop = makeLoop(&profile);
    ASSERT_EQ(loop->initRaw(kMixedLoop), 0);
    std::vector<uint32_t> specifiers;
    while (DescriptorAccessor* a = loop->nextParsed(-1, -1, -1))
        specifiers.push_back(a->getSpecifierInForce());
    EXPECT_EQ(specifiers, (std::vector<uint32_t>{0x233A, 0x233A, 0x28, 0x28, 0x28, 0x28}));
}

TEST(DescriptorLoop, LogicalChannelAfterSpecifierDescriptor)
{
    const Bytes bytes = {0x5F, 0x04, 0x00, 0x00, 0x23, 0x3A, 0x83, 0x04, 0x00, 0x01, 0xFC, 0x01};
    ReceiverProfile uk;  // profile 0
    ReceiverProfile none;
    none.setProfile(5);
    for (const ReceiverProfile* profile : {&uk, &none}) {
        auto loop = makeLoop(profile);
        loop->initRaw(bytes);
        EXPECT_EQ(loop->countMatching(0x233A, 0x83, -1), 1u);
        EXPECT_EQ(loop->countMatching(-1, 0x83, -1), profile == &uk ? 1u : 0u);
        // -2 steps over it: only the specifier descriptor is left.
        EXPECT_EQ(loop->countMatching(-2, -1, -1), 1u);
    }
}

TEST(DescriptorLoop, CountMatchingKeepsTheWalk)
{
    ReceiverProfile profile;  // knows 0x233A
    auto loop = makeLoop(&profile);
    ASSERT_EQ(loop->initRaw(kMixedLoop), 0);
    ASSERT_NE(loop->nextParsed(-1, 0x5F, -1), nullptr);  // specifier 0x233A now in force
    EXPECT_EQ(loop->countMatching(-1, -1, -1), 4u);
    EXPECT_EQ(loop->count(), 4u);
    // Still right after the specifier descriptor, with 0x233A in force: the 0x83 is visible.
    uint16_t length = 0;
    const uint8_t* next = loop->next(-1, length);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next[0], 0x83);
    EXPECT_EQ(length, 6);
}

TEST(DescriptorLoop, InitialisationForms)
{
    auto loop = makeLoop(nullptr);
    const Bytes empty = {0xF0, 0x00};
    ASSERT_EQ(loop->initWith12BitLength(empty), 0);
    EXPECT_EQ(loop->count(), 0u);
    uint16_t length = 0;
    EXPECT_EQ(loop->next(-1, length), nullptr);

    const Bytes ca = {0xF0, 0x06, 0x09, 0x04, 0x0B, 0x00, 0xE1, 0x00, 0x99};
    ASSERT_EQ(loop->initWith12BitLength(ca), 0);
    EXPECT_EQ(loop->count(), 1u);
    const Bytes tooLong = {0xF0, 0x07, 0x09, 0x04, 0x0B, 0x00, 0xE1, 0x00};
    EXPECT_EQ(loop->initWith12BitLength(tooLong), -1);
    EXPECT_FALSE(loop->isValid());
    EXPECT_EQ(loop->count(), 0u);
    EXPECT_EQ(loop->nextParsed(-1, -1, -1), nullptr);
    EXPECT_EQ(loop->initWith12BitLength(Bytes{0xF0}), -1);

    const Bytes eight = {0x06, 0x09, 0x04, 0x0B, 0x00, 0xE1, 0x00};
    ASSERT_EQ(loop->initWith8BitLength(eight), 0);
    auto* d = static_cast<CADescriptor*>(loop->nextParsed(-1, 0x09, -1));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->getCaPid(), 0x0100);
    EXPECT_EQ(loop->initWith8BitLength(Bytes{0x07, 0x09}), -1);
    EXPECT_EQ(loop->initWith8BitLength(Bytes{}), -1);
    EXPECT_EQ(loop->initRaw(Bytes{}), -1);
}

TEST(DescriptorLoop, ExtensionDescriptorAtTheEndOfTheLoop)
{
    auto loop = makeLoop(nullptr);
    const Bytes bytes = {0x09, 0x04, 0x0B, 0x00, 0xE1, 0x00, 0x7F, 0x01, 0x04};
    ASSERT_EQ(loop->initRaw(bytes), 0);
    EXPECT_EQ(loop->countMatching(-1, 0x7F, 0x04), 1u);
    EXPECT_EQ(loop->countMatching(-1, 0x7F, 0x00), 0u);
    EXPECT_EQ(loop->countMatching(-1, 0x7F, -1), 0u);
    EXPECT_EQ(loop->nextParsed(-1, 0x7F, -1), nullptr);  // refused without moving
    uint16_t length = 0;
    EXPECT_EQ(loop->next(0x09, length), bytes.data());
    // An extension descriptor of two bytes carries no extension tag and never matches one.
    const Bytes shortExtension = {0x7F, 0x00, 0x04, 0x00};
    ASSERT_EQ(loop->initRaw(shortExtension), 0);
    EXPECT_EQ(loop->countMatching(-1, 0x7F, 0x04), 0u);
}

TEST(DescriptorLoop, ReservedTagGivesRawAccessorOnlyToTheUnfilteredWalk)
{
    auto loop = makeLoop(nullptr);
    const Bytes bytes = {0x2F, 0x02, 0x11, 0x22, 0x09, 0x04, 0x0B, 0x00, 0xE1, 0x00};
    ASSERT_EQ(loop->initRaw(bytes), 0);
    DescriptorAccessor* raw = loop->nextParsed(-1, -1, -1);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->getKind(), DescriptorKind::Raw);
    EXPECT_EQ(raw->getTag(), 0x2F);
    EXPECT_EQ(raw->getLength(), 2);

    loop->rewind();
    EXPECT_EQ(loop->nextParsed(-1, 0x2F, -1), nullptr);  // matched, no type, moved past
    EXPECT_NE(loop->nextParsed(-1, 0x09, -1), nullptr);

    DescriptorIterator iterator;
    iterator.initRaw(loop.get(), bytes, -1, 0x2F, -1);
    EXPECT_EQ(iterator.remaining(), 1);
    EXPECT_TRUE(iterator.hasNext());
    EXPECT_EQ(iterator.next(), nullptr);
    EXPECT_FALSE(iterator.hasNext());
    EXPECT_EQ(iterator.remaining(), 0);
    iterator.rewind();
    EXPECT_EQ(iterator.remaining(), 1);
}

// A descriptor whose descriptor_length runs past the loop is none: every walk ends before it, the
// same way, so that no accessor reads a descriptor cut short (its CA_PID, say, from bytes that are
// not its own).
TEST(DescriptorLoop, ADescriptorRunningPastTheLoopIsNoneForEveryWalk)
{
    struct Case {
        const char* what;
        Bytes bytes;
        uint32_t all;      // count(): the whole descriptors before the cut
        uint32_t caCount;  // countMatching(-1, 0x09, -1)
    };
    const Case cases[] = {
        {"a CA_descriptor claiming 32 bytes of 4 after a whole one",
         {0x0A, 0x04, 'e', 'n', 'g', 0x00, 0x09, 0x20, 0x0B, 0x00, 0xE1, 0x00}, 1, 0},
        {"the cut descriptor first", {0x09, 0x05, 0x0B, 0x00, 0xE1, 0x00}, 0, 0},
        {"one byte past the end", {0x09, 0x04, 0x0B, 0x00, 0xE1, 0x00, 0x0A, 0x04, 'e', 'n', 'g'}, 1, 1},
        {"a lone tag byte at the end", {0x09, 0x04, 0x0B, 0x00, 0xE1, 0x00, 0x09}, 1, 1},
        {"a whole one ending at the loop's end", {0x09, 0x04, 0x0B, 0x00, 0xE1, 0x00}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto loop = makeLoop(nullptr);
        // A block of exactly the loop's bytes: a read past them is one the sanitizers see.
        auto block = std::make_unique<uint8_t[]>(c.bytes.size());
        std::copy(c.bytes.begin(), c.bytes.end(), block.get());
        const std::span<const uint8_t> bytes{block.get(), c.bytes.size()};
        ASSERT_EQ(loop->initRaw(bytes), 0);
        EXPECT_EQ(loop->count(), c.all);
        EXPECT_EQ(loop->countMatching(-1, 0x09, -1), c.caCount);

        uint16_t length = 0;
        uint32_t seen = 0;
        while (const uint8_t* descriptor = loop->next(-1, length)) {
            ++seen;
            EXPECT_LE(descriptor + length, bytes.data() + bytes.size());
            EXPECT_EQ(length, descriptor[1] + 2);
        }
        EXPECT_EQ(seen, c.all);

        loop->rewind();
        uint32_t parsed = 0;
        while (auto* ca = static_cast<CADescriptor*>(loop->nextParsed(-1, 0x09, -1))) {
            ++parsed;
            EXPECT_EQ(ca->getWholeLength(), 6);
            EXPECT_EQ(ca->getCaSystemId(), 0x0B00);
            EXPECT_EQ(ca->getCaPid(), 0x0100);
        }
        EXPECT_EQ(parsed, c.caCount);
        loop->rewind();
        EXPECT_EQ(countNextParsedAll(*loop, -1), c.all);
        loop->rewind();
        uint32_t found = 0;
        while (loop->findByFormatIdentifier(0, 0x09) != nullptr)
            ++found;
        EXPECT_EQ(found, c.caCount);

        // The iterator a table hands its rules counts and gives the same.
        DescriptorIterator iterator;
        iterator.initRaw(loop.get(), bytes, -1, 0x09, -1);
        EXPECT_EQ(iterator.remaining(), static_cast<int32_t>(c.caCount));
        uint32_t given = 0;
        while (iterator.hasNext())
            given += iterator.next() != nullptr ? 1 : 0;
        EXPECT_EQ(given, c.caCount);
        iterator.rewind();
        EXPECT_EQ(iterator.remaining(), static_cast<int32_t>(c.caCount));
    }
}

TEST(DescriptorLoop, FindByFormatIdentifier)
{
    auto loop = makeLoop(nullptr);
    const Bytes bytes = {
        0x09, 0x04, 0x01, 0x00, 0xE0, 0x10,  // CA before any registration
        0x05, 0x04, 'C', 'U', 'E', 'I',      // registration "CUEI"
        0x09, 0x04, 0x02, 0x00, 0xE0, 0x20,  // CA under "CUEI"
    };
    ASSERT_EQ(loop->initRaw(bytes), 0);
    auto* ca = static_cast<CADescriptor*>(loop->findByFormatIdentifier(0x43554549, 0x09));
    ASSERT_NE(ca, nullptr);
    EXPECT_EQ(ca->getCaSystemId(), 0x0200);
    EXPECT_EQ(loop->findByFormatIdentifier(0x43554549, 0x09), nullptr);
    loop->rewind();
    auto* first = static_cast<CADescriptor*>(loop->findByFormatIdentifier(0, 0x09));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getCaSystemId(), 0x0100);
}

// Random loops: every walk ends, count() matches what the walks return, and every getter of
// every MPEG accessor met stays inside the bytes (AddressSanitizer).
TEST(DescriptorLoop, RandomLoops)
{
    std::map<DescriptorKind, std::vector<test::Probe>> probes;
    for (const test::AccessorCase& c : test::mpegAccessorCases())
        for (const test::Probe& p : c.probes)
            probes[c.kind].push_back(p);

    const uint8_t tags[] = {0x02, 0x04, 0x05, 0x09, 0x0A, 0x0E, 0x0F, 0x13, 0x14, 0x15, 0x25, 0x26,
                            0x2A, 0x2F, 0x52, 0x5F, 0x66, 0x7F, 0x83, 0x84, 0xD0, 0xFF};
    std::mt19937 random(20261214);
    ReceiverProfile profile;
    for (int round = 0; round < 3000; ++round) {
        profile.setProfile(round % 3 == 0 ? 11 : 0);
        size_t size = 1 + random() % 120;
        auto block = std::make_unique<uint8_t[]>(size);
        for (size_t i = 0; i < size; ++i)
            block[i] = static_cast<uint8_t>(random());
        // Mostly plausible descriptors: known tags, lengths that mostly fit.
        for (size_t i = 0; i + 1 < size;) {
            block[i] = tags[random() % std::size(tags)];
            size_t body = random() % 24;
            block[i + 1] = static_cast<uint8_t>(random() % 8 == 0 ? random() : body);
            i += 2 + body;
        }
        auto loop = makeLoop(&profile);
        ASSERT_EQ(loop->initRaw({block.get(), size}), 0);

        uint32_t total = loop->count();
        uint32_t walked = 0;
        while (DescriptorAccessor* a = loop->nextParsed(-1, -1, -1)) {
            ++walked;
            ASSERT_LE(walked, size);
            uint16_t length = 0;
            a->getBytes(length);
            auto it = probes.find(a->getKind());
            if (it != probes.end())
                for (const test::Probe& p : it->second)
                    p.read(*a);
        }
        EXPECT_EQ(walked, total);
        loop->rewind();
        EXPECT_EQ(countNext(*loop, -1), total);
        for (int tag : {0x09, 0x5F, 0x83}) {
            loop->rewind();
            EXPECT_EQ(countNext(*loop, tag), loop->countMatching(-1, tag, -1));
        }
    }
}

}  // namespace
}  // namespace orv
