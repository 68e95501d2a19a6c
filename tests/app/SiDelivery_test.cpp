// What the SI cache hands on, seen where a user sees it: generated streams scanned by the whole
// engine, with the rows of its lists and the SI tree document it writes.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "WholeRoad.h"
#include "core/engine/TempFolder.h"
#include "support/SectionBuilder.h"
#include "support/TsBuilder.h"

namespace orv::test {
namespace {

std::string writeStream(const TempFolder& folder, const std::string& name, const TsBuilder& ts)
{
    const std::string path = folder.path() + "/" + name;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(ts.bytes().data()), static_cast<std::streamsize>(ts.bytes().size()));
    return path;
}

SectionHeader version(uint8_t number)
{
    SectionHeader header;
    header.version = number;
    return header;
}

// The multiplex's own PSI/SI: PAT, one PMT, SDT actual and NIT actual.
void ownTables(TsBuilder& ts, const std::vector<SdtService>& services)
{
    ts.section(0x0000, pat(0x0001, {{0, 0x0010}, {1, 0x0100}}));
    ts.section(0x0100, pmt(1, 0x0101, {}, {{0x02, 0x0101}}));
    ts.section(0x0011, sdt(true, 0x0001, 0x0001, services));
    ts.section(0x0010, nit(true, 0x3001, networkNameDescriptor("Own"), {{0x0001, 0x0001}}));
}

TEST(SiDeliveryExplore, Eit)
{
    TempFolder folder;
    TsBuilder ts;
    ownTables(ts, {{1, false, true, 4, false, serviceDescriptor(1, "P", "One")},
                   {2, false, true, 4, false, serviceDescriptor(1, "P", "Two")}});
    SectionHeader present;
    present.lastSectionNumber = 1;
    SectionHeader following = present;
    following.sectionNumber = 1;
    const EitEvent now{0x10, utcTime(2024, 3, 1, 12, 0, 0), bcdDuration(1, 0, 0), 4, false,
                       shortEventDescriptor("eng", "Now", "")};
    const EitEvent next{0x11, utcTime(2024, 3, 1, 13, 0, 0), bcdDuration(1, 0, 0), 1, false,
                        shortEventDescriptor("eng", "Next", "")};
    ts.section(0x0012, eit(0x4E, 1, 0x0001, 0x0001, {now}, present));
    ts.section(0x0012, eit(0x4E, 2, 0x0001, 0x0001, {now}, present));
    ts.section(0x0012, eit(0x4E, 1, 0x0001, 0x0001, {next}, following));
    ts.nullPackets(20);
    const std::string path = writeStream(folder, "eit.ts", ts);
    WholeRoad road;
    ASSERT_EQ(road.scan(path), 1);
    for (const auto& [name, lines] : road.lists())
        for (const std::string& line : lines)
            std::printf("%s: %s\n", name.c_str(), line.c_str());
    for (const auto& [name, bytes] : road.outputs())
        if (name.rfind("si/", 0) == 0)
            std::printf("== %s\n%s\n", name.c_str(), bytes.c_str());
}

TEST(SiDeliveryExplore, Capture)
{
    const char* name = std::getenv("ORV_EXPLORE");
    WholeRoad road;
    ASSERT_EQ(road.scan(capturePath(name)), 1);
    for (const auto& [list, lines] : road.lists())
        for (const std::string& line : lines)
            std::printf("%s: %s\n", list.c_str(), line.c_str());
    for (const auto& [file, bytes] : road.outputs())
        if (file.rfind("si/", 0) == 0)
            std::printf("== %s\n%s\n", file.c_str(), bytes.c_str());
}

TEST(SiDeliveryExplore, Dump)
{
    TempFolder folder;
    TsBuilder ts;
    ownTables(ts, {{1, false, true, 4, false, serviceDescriptor(1, "P", "One")}});
    ts.section(0x0011, bat(0x1001, networkNameDescriptor("Bq A"), {{0x0001, 0x0001}}, version(0)));
    ts.section(0x0011, sdt(false, 0x0002, 0x0001, {{0x201, false, false, 4, false, serviceDescriptor(1, "P", "Old")}},
                           version(0)));
    ts.section(0x0010, nit(false, 0x3002, networkNameDescriptor("Net X"), {{0x0002, 0x0001}}, version(0)));
    ts.nullPackets(20);
    ts.section(0x0011, bat(0x1001, networkNameDescriptor("Bq B"), {{0x0001, 0x0001}, {0x0002, 0x0001}}, version(1)));
    ts.section(0x0011, sdt(false, 0x0002, 0x0001,
                           {{0x201, false, false, 4, false, serviceDescriptor(1, "P", "New")},
                            {0x202, false, false, 4, false, serviceDescriptor(1, "P", "Two")}},
                           version(1)));
    ts.section(0x0010, nit(false, 0x3002, networkNameDescriptor("Net Y"), {{0x0002, 0x0001}, {0x0003, 0x0001}},
                           version(1)));
    ts.nullPackets(20);
    const std::string path = writeStream(folder, "versions.ts", ts);
    WholeRoad road;
    ASSERT_EQ(road.scan(path), 1);
    for (const auto& [name, lines] : road.lists())
        for (const std::string& line : lines)
            std::printf("%s: %s\n", name.c_str(), line.c_str());
    for (const auto& [name, bytes] : road.outputs())
        if (name.rfind("si/", 0) == 0)
            std::printf("== %s\n%s\n", name.c_str(), bytes.c_str());
}

}  // namespace
}  // namespace orv::test
