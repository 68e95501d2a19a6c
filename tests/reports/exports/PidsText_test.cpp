// "Pids.txt", byte for byte.

#include <gtest/gtest.h>

#include <string>

#include "ExportFixtures.h"
#include "engine/core/demux/PidStatistics.h"
#include "support/TsBuilder.h"

namespace orv {
namespace {

// Feeds synthetic packets to a statistics object, pairs it with hand-made usage records and
// compares the exported text with the exact expected bytes. Each call of count restarts the
// continuity counter at 0 and steps it by ccStep modulo 16, so the default step of 1 gives an
// unbroken run, while 5 gives a jump at each packet after the first. Labels go in separately
// through record, so a test can name a PID that has no packets or count packets on one that has no
// label.
void count(PidStatistics& statistics, uint16_t pid, int packets, uint8_t scrambling = 0, uint8_t ccStep = 1)
{
    for (int i = 0; i < packets; ++i) {
        test::PacketFields fields;
        fields.pid = pid;
        fields.scrambling = scrambling;
        fields.continuityCounter = static_cast<uint8_t>((i * ccStep) & 0x0F);
        const test::Packet packet = test::makePacket(fields);
        statistics.countPacket(pid, packet.data(), static_cast<uint32_t>(packet.size()));
    }
}

std::unique_ptr<PidUsageRecord> record(uint16_t pid, const char* label)
{
    auto r = std::make_unique<PidUsageRecord>();
    r->pid = pid;
    r->setLabel(label);
    return r;
}

TEST(PidsText, OneLinePerPidThatCarriedPackets)
{
    // 200 packets: the PAT 1.5 %, the null PID 95 %.
    PidStatistics statistics;
    // The null PID is counted first, yet its line comes last: the expected lines run in PID order.
    count(statistics, 0x1FFF, 190);
    count(statistics, 0x0000, 3);
    count(statistics, 0x0015, 1);
    count(statistics, 0x0017, 1);
    count(statistics, 0x0100, 1);
    count(statistics, 0x0200, 4, 2, 5);  // scrambled, continuity counters 0, 5, 10, 15: 3 errors
    PidUsageMap usage;
    usage.add(record(0x0000, "PAT"));
    usage.add(record(0x1FFF, "Program 9 Video"));  // the null PID keeps its own name
    // This label does not reach the file either: the expected line for 0x0015 reads Mega-frame,
    // while 0x0017, which has no record, reads Hidden.
    usage.add(record(0x0015, "Program 9 Audio"));
    usage.add(record(0x0300, "PMT"));              // referenced, never seen: no line

    test::ExportRun run;
    ASSERT_TRUE(test::writeExport(run.exporter->exportPids(&usage, &statistics)));
    EXPECT_EQ(testing::readFile(run.folder() + "Pids.txt"), "0x0000\tPAT\t1.50%\t\n"
                                                           "0x0015\tMega-frame\t0.50%\t\n"
                                                           "0x0017\tHidden\t0.50%\t\n"
                                                           "0x0100\tHidden\t0.50%\t\n"
                                                           "0x0200\tHidden\t2.00%\t3 CC_Errors\tTS scrambling\t\n"
                                                           "0x1FFF\tNull Packets\t95.00%\t\n");

    // Without statistics the file is empty; a reserved PID no table names has its own name.
    PidStatistics reserved;
    count(reserved, 0x0012, 1);
    test::ExportRun again;
    ASSERT_TRUE(test::writeExport(again.exporter->exportPids(nullptr, &reserved)));
    EXPECT_EQ(testing::readFile(again.folder() + "Pids.txt"), "0x0012\tEIT\t100.00%\t\n");
}

}  // namespace
}  // namespace orv
