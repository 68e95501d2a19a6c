// The program extractor on a real capture: the program of test-064.ts ("Big Buck Bunny", H.264 on
// 0x100 and MP2 on 0x101) is copied from the packet after its first PMT, whole packets of its two
// PIDs, and the engine reads the file back as those two PIDs.

#include "DumperKit.h"
#include "core/endtoend/ScanFile.h"
#include "engine/core/demux/PidStatistics.h"
#include "support/PsiProbe.h"
#include "support/ScanFolder.h"

#include <gtest/gtest.h>

namespace orv::test {
namespace {

uint16_t pidOf(const uint8_t* packet)
{
    return uint16_t(((packet[1] & 0x1F) << 8) | packet[2]);
}

TEST(ExtractCaptures, TheProgramOfTest064IsCopiedFromThePacketAfterItsFirstPmt)
{
    const std::string path = capturePath("test-064.ts");
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "no capture at " << path;
    const std::string input = fileText(path);
    const PsiProbe probe = probePsi(std::span(reinterpret_cast<const uint8_t*>(input.data()), input.size()));
    ASSERT_EQ(probe.stride, 188u);
    ASSERT_FALSE(probe.pats.empty());
    uint16_t program = 0;
    uint16_t pmtPid = 0;
    for (const ProbedPatEntry& entry : probe.pats[0].entries)
        if (entry.programNumber != 0) {
            program = entry.programNumber;
            pmtPid = entry.pid;
        }
    ASSERT_NE(program, 0);

    // The first PMT after the first PAT sits in one packet: the copy starts after that packet.
    const auto* bytes = reinterpret_cast<const uint8_t*>(input.data());
    const size_t packets = input.size() / 188;
    size_t pmtPacket = packets;
    for (size_t i = probe.pats[0].packetIndex + 1; i < packets && pmtPacket == packets; ++i)
        if (pidOf(bytes + i * 188) == pmtPid && (bytes[i * 188 + 1] & 0x40) != 0)
            pmtPacket = i;
    ASSERT_EQ(pmtPacket, 2u);
    std::string expected;
    for (size_t i = pmtPacket + 1; i < packets; ++i) {
        const uint16_t pid = pidOf(bytes + i * 188);
        if (pid == 0x100 || pid == 0x101)
            expected.append(input, i * 188, 188);
    }
    ASSERT_EQ(expected.size(), 1939784u);

    ScanFolder out([program](Engine& engine) { engine.setPidFilter(&program, 1); });
    ASSERT_EQ(out.scan(path), 1);
    const std::string file = out.streamFolder("test-064.ts") + "/EXTRACT/Program" + std::to_string(program) + ".mpeg";
    const std::string copied = fileText(file);
    ASSERT_EQ(copied.size(), 10318u * 188);
    EXPECT_TRUE(copied == expected) << "the copy differs from the input's packets";

    // Scanned by the engine (under a name of its inputs), the file holds the two PIDs and nothing
    // else.
    ScanFolder back;
    const std::string copy = back.input("program.ts");
    std::filesystem::copy_file(file, copy);
    ASSERT_EQ(back.scan(copy), 1);
    PidStatistics& statistics = *back.engine().pidStatistics();
    std::set<uint16_t> present;
    for (uint16_t pid = 0; pid < 8192; ++pid)
        if (statistics.hasPackets(pid))
            present.insert(pid);
    EXPECT_EQ(present, (std::set<uint16_t>{0x100, 0x101}));
    EXPECT_EQ(statistics.getTotalPackets(), 10318u);
}

}  // namespace
}  // namespace orv::test
