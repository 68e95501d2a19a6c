#pragma once

// The SI exports of one input written into a scratch demultiplexed folder, and a small stream's
// model to export: one network with its actual multiplex, an SDT other only the undefined entry
// lists, two bouquets, a program with components, CRIDs with authorities.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/common/EngineSettings.h"
#include "engine/core/common/OutputFolders.h"
#include "engine/model/store/SITableStore.h"
#include "engine/reports/exports/SIExport.h"
#include "model/ModelFixtures.h"
#include "model/rules/RuleFixture.h"
#include "reports/TableFixtures.h"
#include "reports/XmlOutline.h"

namespace orv::test {

using model::linkage;
using model::logicalChannels;
using model::serviceList;

// A relative folder of exactly `length` characters, in names of at most 100.
inline std::string deepFolder(std::size_t length)
{
    std::string folder(length, 'd');
    for (std::size_t i = 100; i < length; i += 101)
        folder[i] = '/';
    if (!folder.empty() && folder.back() == '/')
        folder.back() = 'd';
    return folder;
}

// The exports of the input "/streams/<input>" into a scratch demultiplexed folder, or into a
// folder below it whose path makes every export path `pathLength` characters long for
// "SI/Networks.xml".
struct ExportRun {
    explicit ExportRun(const std::string& input = "a.ts", std::size_t pathLength = 0) : input(input)
    {
        demultiplexed = dir.path().string();
        const std::size_t tail = 1 + input.size() + std::string("/SI/Networks.xml").size();
        if (pathLength > demultiplexed.size() + 1 + tail)
            demultiplexed += "/" + deepFolder(pathLength - demultiplexed.size() - 1 - tail);
        folders.setDemultiplexedFolder(demultiplexed.c_str());
        exporter = newSIExport(&settings, &folders);
        exporter->setStreamName(("/streams/" + input).c_str());
    }
    // A folder of the input ("" for its own, "SI/", "RCT/"), ending in '/'.
    std::string folder(const std::string& sub = "") const { return demultiplexed + "/" + input + "/" + sub; }

    testing::ScratchDir dir;
    std::string input;
    std::string demultiplexed;
    OutputFolders folders;
    EngineSettings settings;
    std::unique_ptr<SIExport> exporter;
};

// Writes and releases a writer, as the coordinator does; false without one.
inline bool writeExport(std::unique_ptr<SIExportWriter> writer)
{
    if (!writer)
        return false;
    writer->write(nullptr);
    return true;
}

// The outline of an export document after its first node, which must be the comment holding its
// folder.
inline std::string bodyOutline(const std::string& path, const std::string& folder)
{
    const std::string outline = testing::xmlOutline(path);
    const std::string comment = "#comment: " + folder + "\n";
    EXPECT_EQ(outline.substr(0, comment.size()), comment) << path;
    return outline.size() >= comment.size() ? outline.substr(comment.size()) : outline;
}

// A programme CRID entry (crid_location 0) of a content_identifier_descriptor.
inline Bytes cridDescriptor(const std::string& crid)
{
    Bytes body{0x04, uint8_t(crid.size())};  // crid_type 1, location 0, crid_length
    body.insert(body.end(), crid.begin(), crid.end());
    return descriptor(0x76, body);
}

// The model of a small stream, built by the SI table store from its tables.
struct StreamModel {
    StreamModel()
    {
        auto pat = model::patTable(1);
        auto pmt = std::make_unique<PmtTable>(
            testing::FixtureSections(0x100, {test::pmt(0x0101, 0x101, {}, {{0x02, 0x101}, {0x03, 0x102}})}), nullptr);
        auto nit = model::nitTable(
            true, 0x3001, networkNameDescriptor("Net One"),
            {{1, 0x20FA,
              concat({model::terrestrialDelivery(47400000), serviceList({{0x101, 1}, {0x102, 1}}),
                      logicalChannels({{0x101, 1}, {0x102, 2}})})}});
        SdtService one{0x0101, true, true, 4, false,
                       concat({serviceDescriptor(1, "Prov", "\x86One\x87 TV"), linkage(1, 0x20FA, 0x0102, 0x05),
                               linkage(1, 0x20FA, 0x1234, 0x05), linkage(9, 9, 9, 0x80), linkage(9, 9, 9, 0x40)})};
        SdtService two{0x0102, false, true, 4, false, serviceDescriptor(1, "Prov", "Two")};
        auto actual = model::sdtTable(true, 1, 0x20FA, {one, two});
        SdtService other{0x0701, false, false, 1, true,
                         concat({serviceDescriptor(2, "Radio", "Other"), linkage(1, 0x20FA, 0x0101, 0x05)})};
        auto sdtOther = model::sdtTable(false, 7, 0x20FA, {other});
        auto named = model::batTable(0x20, descriptor(0x47, Bytes{'B', 'q'}), {{7, 0x20FA, serviceList({{0x701, 2}})}});
        auto unnamed = model::batTable(0x21, {}, {});
        auto eit = model::eitTable(
            0x4E, 0x20FA, 1, 0x0101,
            {{1, utcTime(2024, 1, 1, 10, 0, 0), bcdDuration(0, 30, 0), 4, false,
              concat({shortEventDescriptor("eng", "Morning", ""), cridDescriptor("/show")})},
             {2, utcTime(2024, 1, 1, 10, 30, 0), bcdDuration(0, 30, 0), 4, false,
              concat({shortEventDescriptor("eng", "Noon", ""), cridDescriptor("/show")})},
             {3, utcTime(2024, 1, 1, 11, 0, 0), bcdDuration(0, 30, 0), 4, false, cridDescriptor("/show")},
             {4, utcTime(2024, 1, 1, 11, 30, 0), bcdDuration(0, 30, 0), 4, false,
              cridDescriptor("crid://own.example/x\x01--y")}});
        auto authority = model::sdtTable(true, 1, 0x20FA, {{0x0101, true, true, 4, false, descriptor(0x73, Bytes{'t', 'v', '.', 'e', 'x'})}});

        store->storePat(pat.get());
        store->storePmt(pmt.get());
        store->storeNit(nit.get());
        store->storeSdt(authority.get());  // its authority stays; the next SDT replaces the table
        store->storeSdt(actual.get());
        store->storeSdt(sdtOther.get());
        store->storeBat(named.get());
        store->storeBat(unnamed.get());
        store->storeEit(eit.get());
        networks = store->buildNetworkList();
        programs = store->buildProgramList();
        crids = store->getProgrammeCrids();
    }
    ~StreamModel()
    {
        crids.reset();
        store->clear();
    }

    ProfileScope profile{ReceiverProfile::kProfileAll};
    std::unique_ptr<SITableStore> store = newSITableStore(nullptr);
    std::unique_ptr<NetworkList> networks;
    std::unique_ptr<ProgramList> programs;
    std::unique_ptr<CridGroupList> crids;
};

}  // namespace orv::test
