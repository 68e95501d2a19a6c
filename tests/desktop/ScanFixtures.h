#pragma once

// What the desktop's tests scan with the real engine: small generated multiplexes, views that hold
// the engine in the middle of a scan's save, and a tap that holds it in the middle of the read.

#include <atomic>
#include <chrono>
#include <string_view>
#include <vector>

#include <QString>

#include "desktop/app/Form1.h"
#include "engine/app/Engine.h"
#include "engine/core/demux/PacketRouter.h"
#include "engine/core/demux/PacketTap.h"
#include "engine/core/demux/TsDemux.h"
#include "engine/core/scan/TsInputChain.h"
#include "orvane/Views.h"
#include "support/SectionBuilder.h"
#include "support/Signal.h"
#include "support/TsBuilder.h"

namespace orv::test {

// A small multiplex written to path: program 1 sends its PCRs on 0x0101 every 40 ms, program 2
// sends `fewPcrs` PCRs on 0x0201 in the same 1.2 s; the PAT and both PMTs are repeated. With
// `untimedPcrs`, a program 3 sends 30 PCRs on 0x0301 each a tick after the one before, a step no
// clock makes, and so does 0x0401, which no PMT names: their PCRs cannot be timed.
inline QString writeStream(const QString& path, int fewPcrs = 4, bool untimedPcrs = false)
{
    std::vector<PatEntry> programs{{1, 0x0100}, {2, 0x0200}};
    if (untimedPcrs) {
        programs.push_back({3, 0x0300});
    }
    const Bytes patSection = pat(0x0001, programs);
    const Bytes pmt1 = pmt(1, 0x0101, {}, {{0x02, 0x0101}});
    const Bytes pmt2 = pmt(2, 0x0201, {}, {{0x02, 0x0201}});
    const Bytes pmt3 = pmt(3, 0x0301, {}, {{0x02, 0x0301}});
    constexpr uint64_t k40ms = 27'000'000 / 25;
    TsBuilder ts;
    for (int i = 0; i < 30; ++i) {
        if (i % 5 == 0) {
            ts.section(0x0000, patSection).section(0x0100, pmt1).section(0x0200, pmt2);
            if (untimedPcrs) {
                ts.section(0x0300, pmt3);
            }
        }
        ts.pcrPacket(0x0101, uint64_t(i) * k40ms);
        if (i < fewPcrs) {
            ts.pcrPacket(0x0201, uint64_t(i) * k40ms + 27'000);
        }
        if (untimedPcrs) {
            ts.pcrPacket(0x0301, 900'000 + uint64_t(i));
            ts.pcrPacket(0x0401, 1'800'000 + uint64_t(i));
        }
        ts.nullPackets(2);
    }
    ts.writeFile(path.toStdString());
    return path;
}

// A scan that floods the window, in small: `programs` programs (PMT PIDs 0x0020 on) whose PMTs each
// carry `findings` stuffing descriptors (at most 195), each a finding of the PMT's rule (a violation,
// with its row, its scan event and its node in the SI tree); the PAT and every PMT sent `rounds`
// times, a round a second by the PCRs on 0x1FF0 (one every 40 ms). The PMTs keep their version, so
// only the first round's are analysed; the rounds after it are read.
inline QString writeFindingsStream(const QString& path, int programs, int findings, int rounds)
{
    constexpr uint16_t kPcrPid = 0x1FF0;
    std::vector<PatEntry> entries;
    std::vector<Bytes> pmts;
    for (int p = 1; p <= programs; ++p) {
        entries.push_back({uint16_t(p), uint16_t(0x001F + p)});
        Bytes stuffing;
        for (int f = 0; f < findings; ++f) {
            putBytes(stuffing, descriptor(0x42, Bytes(3, 0xFF)));
        }
        pmts.push_back(pmt(uint16_t(p), kPcrPid, stuffing, {{0x02, uint16_t(0x1000 + p)}}));
    }
    const Bytes patSection = pat(0x0001, entries);
    TsBuilder round;
    round.section(0x0000, patSection);
    for (int p = 0; p < programs; ++p) {
        round.section(entries[std::size_t(p)].pid, pmts[std::size_t(p)]);
    }
    // A round lasts a second: its packets and its PCRs share the 27 MHz ticks of one.
    constexpr uint64_t kSecond = 27'000'000;
    const uint64_t pcrs = 25;
    const uint64_t packetTicks = kSecond / (round.packetCount() + pcrs);
    const uint64_t pcrEvery = (round.packetCount() + pcrs) / pcrs;
    TsBuilder ts;
    uint64_t nextPcr = 0;
    const auto pcrWhenDue = [&] {
        if (ts.packetCount() >= nextPcr) {
            ts.pcrPacket(kPcrPid, ts.packetCount() * packetTicks);
            nextPcr = ts.packetCount() + pcrEvery;
        }
    };
    for (int r = 0; r < rounds; ++r) {
        pcrWhenDue();
        ts.section(0x0000, patSection);
        for (int p = 0; p < programs; ++p) {
            pcrWhenDue();
            ts.section(entries[std::size_t(p)].pid, pmts[std::size_t(p)]);
        }
    }
    pcrWhenDue();
    ts.writeFile(path.toStdString());
    return path;
}

// Holds the engine's routing thread at the packet `holdAt` of a PID, once the packets before it have
// been routed, until the test lets it go: the scan is then in the middle of its read (the reader
// fills the 2 MiB packet ring ahead of the routing, and waits).
class HeldRead final : public PacketTap {
public:
    HeldRead(Engine& engine, uint16_t pid, int holdAt)
        : router_(engine.tsInputChain()->getDemux(0)->router()), holdAt_(holdAt)
    {
        router_.addPacketTap(pid, this);
    }
    ~HeldRead() override { router_.removePacketTap(this); }

    void onTapPacket(const uint8_t*) override { ++counted_; }
    void flushTap() override
    {
        if (counted_.load() >= holdAt_ && !reached.raised()) {
            reached.raise();
            go.waitFor(std::chrono::seconds(60));
        }
    }

    Signal reached;
    Signal go;

private:
    PacketRouter& router_;
    const int holdAt_;
    std::atomic<int> counted_{0};
};

// The surroundings of a test's window: the test's documents folder and dialogs, the engine the
// factory makes, and a window that closes without ending the test program.
inline DesktopEnvironment testEnvironment(const QString& documents, DialogProvider& dialogs, EngineFactory engine)
{
    DesktopEnvironment env;
    env.documentsFolder = documents;
    env.dialogs = &dialogs;
    env.engineFactory = std::move(engine);
    env.quitOnClose = false;
    return env;
}

// The desktop's views for an engine, with the PID list holding the engine back at its first row
// until the test lets it go: the PID list is filled while a scan saves its results, after the
// input was read to its end, so an Abort pressed then comes during the save.
struct HeldSave final : SIViewManager, SIListView {
    SIViewManager* views = nullptr;
    SIListView* pidList = nullptr;
    Signal reached;
    Signal go;

    SITreeView* getTreeView(const char* name) override { return views->getTreeView(name); }
    SIListView* getListView(const char* name) override
    {
        SIListView* view = views->getListView(name);
        if (name != nullptr && std::string_view(name).starts_with("PIDLIST")) {
            pidList = view;
            return this;
        }
        return view;
    }
    SIHistogramView* getHistogramView(const char* name) override { return views->getHistogramView(name); }

    int32_t addColumn(const char* name) override { return pidList->addColumn(name); }
    void clear() override { pidList->clear(); }
    SIListViewItem* newItem(const char* name) override { return pidList->newItem(name); }
    int32_t add(SIListViewItem* item) override
    {
        if (!reached.raised()) {
            reached.raise();
            go.waitFor(std::chrono::seconds(60));
        }
        return pidList->add(item);
    }
    int32_t addTo(SIListViewItem* item, int32_t index) override { return pidList->addTo(item, index); }
    void save() override { pidList->save(); }
};

} // namespace orv::test
