#include <gtest/gtest.h>

#include "engine/core/engine/EngineSettings.h"
#include "engine/reports/writers/SITreeWriterFactory.h"
#include "engine/si/tables/CatTable.h"
#include "engine/si/tables/PatTable.h"
#include "engine/si/tables/PmtTable.h"
#include "tests/reports/TableFixtures.h"

namespace orv {
namespace {

using namespace orv::test;
using testing::expectGolden;
using testing::FixtureSections;
using testing::OutlineTreeDoc;
using testing::writtenOutline;

class TableWriters : public ::testing::Test {
protected:
    EngineSettings settings;
    SITreeWriterFactory factory{&settings};
};

TEST_F(TableWriters, PatListsNetworkEntryButDoesNotCountIt) {
    SectionHeader header;
    header.version = 3;
    FixtureSections sections(0x0000, {pat(0x1004, {{0, 0x10}, {4171, 0x100}}, header)});
    auto table = newPatTable(sections);
    ASSERT_NE(table, nullptr);
    TreeWriterPtr writer = factory.newPatWriter(table.get());
    ASSERT_NE(writer, nullptr);
    expectGolden("pat", writtenOutline(*writer));
    EXPECT_EQ(writer->write(nullptr), 0);
    EXPECT_EQ(factory.newPatWriter(nullptr), nullptr);
}

TEST_F(TableWriters, CatWithCaDescriptors) {
    SectionHeader header;
    header.version = 1;
    FixtureSections sections(0x0001, {cat(concat({caDescriptor(0x0500, 0x1FF), caDescriptor(0x1811, 0x200)}), header)});
    auto table = newCatTable(sections, nullptr);
    ASSERT_NE(table, nullptr);
    expectGolden("cat", writtenOutline(*factory.newCatWriter(table.get())));
}

TEST_F(TableWriters, PmtProgramAttributeComesFirstAndStreamsCarryIcons) {
    SectionHeader header;
    header.version = 7;
    const Bytes subtitling = descriptor(0x59, Bytes{'e', 'n', 'g', 0x10, 0x00, 0x01, 0x00, 0x02});
    const Bytes teletext = descriptor(0x56, Bytes{'e', 'n', 'g', 0x09, 0x00});
    const Bytes appSignalling = descriptor(0x6F, Bytes{0x00, 0x10, 0x01});
    FixtureSections sections(0x0100, {pmt(4171, 0x101, caDescriptor(0x0500, 0x120),
                                          {{0x02, 0x101, {}},
                                           {0x06, 0x102, concat({subtitling, teletext})},
                                           {0x06, 0x103, teletext},
                                           {0x05, 0x104, appSignalling},
                                           {0x0B, 0x105, {}}},
                                          header)});
    auto table = newPmtTable(sections, nullptr);
    ASSERT_NE(table, nullptr);
    TreeWriterPtr writer = factory.newPmtWriter(table.get());
    expectGolden("pmt", writtenOutline(*writer));

    OutlineTreeDoc tree;
    writer->write(&tree);
    std::vector<int32_t> esIcons;
    for (const auto& opened : tree.opened) {
        if (opened.name == "ES") esIcons.push_back(opened.iconId);
    }
    ASSERT_EQ(esIcons.size(), 5u);
    // Subtitling wins over teletext; teletext; application signalling; a DSM-CC stream type.
    EXPECT_EQ(std::vector<int32_t>(esIcons.begin() + 1, esIcons.end()), (std::vector<int32_t>{5, 6, 7, 7}));
    EXPECT_EQ(tree.opened.front().iconId, 1);
}

}  // namespace
}  // namespace orv
