/*
 * Damages well-formed seed sections at random and puts the tables built from them through their
 * getters. Each round builds an SDT, a NIT, a BAT and a TOT in turn; the helpers drain the
 * iterators and texts the tables return, and the entries handed out are tallied against the
 * tables' own counts. One generator with a fixed seed runs through the whole test, so the damage
 * in a round depends on the draws before it, and adding or removing a draw changes the sections
 * that follow.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "TestSectionSet.h"
#include "engine/core/common/ReceiverProfile.h"
#include "engine/si/tables/NitTable.h"
#include "engine/si/tables/SdtTable.h"
#include "engine/si/tables/TdtTotTable.h"
#include "engine/si/text/DvbTextDecoder.h"
#include "support/SectionBuilder.h"

// Damaged SDT, NIT, BAT and TOT sections: every length and count field may lie. Building the
// tables and reading everything they hand out must stay inside the bytes (checked under the
// sanitizers) and keep the counts consistent with what the loops hand out.

namespace orv {
namespace {

using test::Bytes;

// Makes one to four changes to a copy of the seed: a random byte, a flipped bit, a cut, or a byte
// set to 0xFF. The CRC_32 is not recomputed, and a change may have no effect, such as 0xFF written
// over 0xFF.
Bytes mutate(const Bytes& seed, std::mt19937& random)
{
    Bytes out = seed;
    std::uniform_int_distribution<int> kind(0, 3);
    const int changes = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < changes && !out.empty(); ++i) {
        size_t at = random() % out.size();
        switch (kind(random)) {
        case 0: out[at] = static_cast<uint8_t>(random()); break;
        case 1: out[at] ^= static_cast<uint8_t>(1u << (random() % 8)); break;
        // The index is below the size, so this shortens the section. At index 0 it empties it, and
        // the loop condition then stops before a modulo by zero.
        case 2: out.resize(at); break;
        default: out[at] = 0xFF; break;
        }
    }
    return out;
}

void readDescriptors(DescriptorIterator* iterator)
{
    if (iterator == nullptr)
        return;
    // Bounds the walk at 5000 descriptors, so an iterator whose hasNext() stays true cannot hang
    // the run.
    int guard = 0;
    while (iterator->hasNext() && guard++ < 5000)
        iterator->next();
}

void readText(DvbString* text)
{
    if (text != nullptr)
        (void)text->getText();
}

// Works for NIT and BAT because both offer the same loop and count getters. A failed ASSERT
// returns from this helper only; the calling round goes on.
template <class Table>
void walkTransportStreams(Table& table)
{
    auto* loop = table.getTransportStreamLoop();
    int handedOut = 0;
    while (loop->hasNext()) {
        TransportStreamEntry* entry = loop->next();
        ASSERT_NE(entry, nullptr);  // a counted entry is always there
        ++handedOut;
        readDescriptors(entry->getDescriptors());
    }
    EXPECT_EQ(handedOut, table.getTransportStreamCount());
}

TEST(SiTableMutation, DamagedSectionsStayInBounds)
{
    std::mt19937 random(20261214);
    Bytes services = test::concat({test::serviceDescriptor(0x01, "Prov", "Name"), test::descriptor(0x5F, Bytes{0, 0, 0x23, 0x3A})});
    const std::vector<Bytes> sdtSeeds{
        test::sdt(true, 1, 2, {{1, false, true, 4, false, services}, {2}, {3, true, true, 1, true, services}}),
    };
    const Bytes transport = test::descriptor(0x41, Bytes{0x00, 0x01, 0x01});
    const std::vector<Bytes> nitSeeds{
        test::nit(true, 1, test::networkNameDescriptor("Net"), {{1, 2, transport}, {3, 4, {}}}),
        test::bat(5, test::descriptor(0x47, Bytes{'B', 'q'}), {{1, 2, transport}}),
    };
    Bytes offset = test::descriptor(0x58, Bytes{'G', 'B', 'R', 0x02, 0x01, 0x00, 0xE7, 0xA5, 0x01, 0x00, 0x00, 0x00, 0x00});
    const Bytes totSeed = test::tot(test::utcTime(2020, 12, 14, 11, 0, 0), test::concat({offset, offset}));
    ReceiverProfile profile;

    for (int round = 0; round < 1000; ++round) {
        {
            // Both sections stem from one seed but are damaged separately. A braced list is
            // evaluated left to right, so the order of the draws is fixed.
            test::TestSectionSet set(0x11, {mutate(sdtSeeds[0], random), mutate(sdtSeeds[0], random)});
            auto sdt = newSdtTable(set, nullptr);
            auto* loop = sdt->getServiceLoop();
            int handedOut = 0;
            while (loop->hasNext()) {
                SdtService* s = loop->next();
                ASSERT_NE(s, nullptr);
                ++handedOut;
                readText(s->getServiceName());
                readText(s->getProviderName());
                readDescriptors(s->getDescriptors());
                readDescriptors(s->getDescriptorsByTag(0x48, -1));
            }
            EXPECT_EQ(handedOut, sdt->getServiceCount());
            auto copy = sdt->clone();
            (void)sdt->findService(0, 3);
        }
        for (const Bytes& seed : nitSeeds) {
            test::TestSectionSet set(0x10, {mutate(seed, random), mutate(seed, random)});
            // Tests the undamaged seed, so a section whose table_id was damaged still goes to the
            // builder of its own kind.
            if (seed[0] == 0x4A) {
                auto bat = newBatTable(set, nullptr);
                readText(bat->getBouquetName());
                readDescriptors(bat->getBouquetDescriptors());
                walkTransportStreams(*bat);
            } else {
                auto nit = newNitTable(set, nullptr, nullptr);
                readText(nit->getNetworkName());
                readDescriptors(nit->getNetworkDescriptors());
                walkTransportStreams(*nit);
                (void)nit->findTransportStream(0, 3);
            }
        }
        {
            Bytes section = mutate(totSeed, random);
            auto tot = newTdtTotTable(section, &profile, 0x14);
            readDescriptors(tot->getDescriptorsByTag(-1, -1));
            (void)tot->getLocalTimeOffsetNow();
            // A section_length raised by the damage must not show up as more bytes than were
            // handed in.
            EXPECT_LE(tot->getTotalBytes(), section.size());
        }
    }
}

}  // namespace
}  // namespace orv
