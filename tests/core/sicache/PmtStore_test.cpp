#include "engine/core/sicache/PmtStore.h"

#include <gtest/gtest.h>

#include <vector>

namespace orv {
namespace {

constexpr uint64_t kAside = PmtStore::kSetAside;  // one section of the largest size and its share
constexpr uint64_t kShare = PmtStore::kSectionShare;

// Every listed program keeps a section of up to the largest size whatever the others hold (also
// when the room set aside for all of them passes the bound); a PMT's further sections, and an
// unlisted program's, take what the bound leaves; a refusal is told with its program, and what
// is given back makes room again.
TEST(PmtStore, EveryListedProgramKeepsOneSectionAndTheRestShareWhatTheBoundLeaves)
{
    struct Take {
        uint16_t program;
        size_t length;
        bool kept;
    };
    struct Case {
        const char* name;
        uint64_t bytes;
        std::vector<uint16_t> listed;
        std::vector<Take> takes;
    };
    const Case cases[] = {
        {"four listed programs, room set aside for two",
         2 * kAside,
         {1, 2, 3, 4},
         {{1, 1000, true}, {2, 1021, true}, {3, 1000, true}, {4, 1000, true}, {1, 1000, false}}},
        {"room for one second section",
         3 * kAside + (1000 + kShare),
         {1, 2, 3},
         {{1, 1000, true}, {1, 1000, true}, {2, 1000, true}, {2, 1000, false}, {3, 1000, true}}},
        {"an unlisted program takes what is left",
         kAside + 500,
         {1},
         {{9, 400, true}, {9, 100, false}, {1, 1000, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PmtStore store(c.bytes);
        std::vector<uint16_t> refused;
        store.setOnRefused([&refused](uint16_t program) { refused.push_back(program); });
        store.setListed(c.listed);
        std::vector<uint16_t> expectedRefused;
        for (const Take& take : c.takes) {
            uint8_t* copy = store.take(take.program, take.length);
            EXPECT_EQ(copy != nullptr, take.kept) << take.program;
            if (!take.kept)
                expectedRefused.push_back(take.program);
            delete[] copy;  // still counted as held: the case's store goes with it
        }
        EXPECT_EQ(refused, expectedRefused);
    }
}

TEST(PmtStore, WhatIsGivenBackOrNoLongerListedMakesRoomAgain)
{
    PmtStore store(2 * kAside + (1000 + kShare));
    store.setListed(std::vector<uint16_t>{1, 2});
    uint8_t* first = store.take(1, 1000);
    uint8_t* second = store.take(1, 1000);
    uint8_t* third = store.take(2, 1000);  // within program 2's room
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(store.take(2, 1000), nullptr);  // the shared room is program 1's
    store.giveBack(1, second, 1000);
    uint8_t* fourth = store.take(2, 1000);
    ASSERT_NE(fourth, nullptr);
    // Program 1 leaves the PAT: the room set aside for it goes, what it holds stays counted.
    store.setListed(std::vector<uint16_t>{2});
    EXPECT_EQ(store.committed(), (1000 + kShare) + 2 * (1000 + kShare));
    store.giveBack(1, first, 1000);
    store.giveBack(2, third, 1000);
    store.giveBack(2, fourth, 1000);
    EXPECT_EQ(store.heldBy(1), 0u);
    EXPECT_EQ(store.committed(), kAside);
}

}  // namespace
}  // namespace orv
