/*
 * Drives the demultiplexer synchronously and keeps what comes out, so a test can compare it
 * afterwards. Opening a channel creates the buffer it fills, route() pushes packets through, and
 * the read methods then drain that buffer, while the fakes store what is reported to them
 * directly. Open must come before read, because the buffer pointer is null until then. The
 * recorders take no lock, so a test that starts the demux thread has to stop it before looking at
 * them.
 */
#pragma once

// Fakes and a small harness shared by the demultiplexer tests: a recording repetition monitor and
// PCR analyser, a raw sink, a notification queue, and a harness that opens a section or PES
// channel on a PID (with its buffer and, for sections, one filter handle) and routes the packets
// of a TsBuilder stream through the router on the test's own thread.

#include "engine/core/demux/DemuxBuffer.h"
#include "engine/core/demux/DemuxPorts.h"
#include "engine/core/demux/FilterHandle.h"
#include "engine/core/demux/PidStatistics.h"
#include "engine/core/demux/TsDemux.h"
#include "engine/core/demux/TsPacketView.h"
#include "support/TsBuilder.h"

#include <memory>
#include <mutex>
#include <vector>

namespace orv::test {

struct MonitorSection {
    uint16_t pid;
    uint64_t position;
    uint32_t packetCount;
    Bytes section;
    uint8_t crcOk;
};

// Keeps section reports, per-PID calls and pointer field errors. The overrides with empty bodies
// leave no trace, so a test cannot assert on them through this fake.
class FakeMonitor : public TableRepetitionMonitorPort {
public:
    int onSection(uint16_t pid, uint64_t position, uint32_t packetCount, const uint8_t* section, uint32_t length,
                  uint8_t crcOk) override
    {
        // The bytes are copied, so the record stays valid whatever the caller does with its memory
        // after the call.
        sections.push_back({pid, position, packetCount, Bytes(section, section + length), crcOk});
        return 0;
    }
    void countPidSection(uint16_t pid) override { partialPes.push_back(pid); }
    void updatePidMax(uint16_t pid, uint16_t n) override { pidMax.push_back({pid, n}); }
    void countPointerFieldError() override { ++pointerFieldErrors; }
    void setPacketSize(uint8_t) override {}
    void countSyncLoss() override {}
    void countBytesWithoutSync(uint64_t) override {}
    void markTransportStreamFound() override {}
    void markInputStopped() override {}

    std::vector<MonitorSection> sections;
    std::vector<uint16_t> partialPes;
    std::vector<std::pair<uint16_t, uint16_t>> pidMax;
    int pointerFieldErrors = 0;
};

// The sections the router hands on of the PIDs it assembles itself.
class RecordingSectionSink : public RouterSectionSink {
public:
    void onRouterSection(uint16_t pid, const uint8_t* section, uint32_t length, uint8_t crcOk) override
    {
        // This callback carries no position or packet count. Both are stored as 0 and mean nothing
        // in the sink's records.
        sections.push_back({pid, 0, 0, Bytes(section, section + length), crcOk});
    }
    std::vector<MonitorSection> sections;
};

class FakePcrAnalyser : public PcrAnalyserPort {
public:
    int onPacket(uint64_t position, uint16_t pid, const uint8_t*, uint32_t) override
    {
        calls.push_back({position, pid});
        return 0;
    }

    std::vector<std::pair<uint64_t, uint16_t>> calls;
};

class RecordingRawSink : public PesRawSink {
public:
    void receive(const uint8_t* bytes, size_t length) override { packets.emplace_back(bytes, bytes + length); }
    // Joins pieces into one entry: a call with first set opens it, and later calls append to the
    // newest. Pieces of 100 and 84 bytes, flagged first and last, give one entry of 184 bytes and
    // piecesCompleted 1. The very first call must have first set, since back() needs an existing
    // entry.
    void receivePiece(const uint8_t* bytes, size_t length, bool first, bool last) override
    {
        if (first)
            pieces.emplace_back();
        pieces.back().insert(pieces.back().end(), bytes, bytes + length);
        if (last)
            ++piecesCompleted;
    }
    std::vector<Bytes> packets;
    std::vector<Bytes> pieces;
    int piecesCompleted = 0;
};

// A record read back from a buffer.
struct ReadSection {
    Bytes bytes;
    std::vector<FilterHandle*> owners;
    int crcOk;
    uint16_t pid;
};

struct ReadPes {
    Bytes bytes;
    uint16_t pid;
    uint32_t pcrBaseHigh;
    uint8_t pcrBaseLowBit;
    uint16_t pcrExtension;
    uint16_t delayMs;
    PtsSpacing ptsSpacing;
};

class DemuxHarness {
public:
    // The demux gets no packet source here, so packets enter only through route().
    explicit DemuxHarness(size_t ringSize = 65536)
        : demux(nullptr, &stats, &pcr, &monitor), ringSize_(ringSize)
    {
    }

    // A section channel on pid with one filter handle that matches every section.
    FilterHandle* openSections(uint16_t pid)
    {
        channel = demux.newPidChannel(kSectionChannel);
        buffer = demux.newSectionBuffer(ringSize_);
        buffer->setNotifyQueue(&queue);
        channel->setBuffer(buffer.get());
        handles.push_back(demux.newFilterHandle(0));
        const uint8_t match[8] = {};
        // A set mask bit leaves that bit out of the comparison, so the zeros in match exclude
        // nothing.
        const uint8_t mask[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        handles.back()->setMatch(8, match, mask);
        channel->addFilter(handles.back().get());
        // Attached last, so the buffer and the filter are in place before a packet can arrive.
        channel->attach(pid);
        return handles.back().get();
    }

    // Uses the same channel and buffer members as openSections(), so opening again replaces the
    // earlier pair.
    void openPes(uint16_t pid)
    {
        channel = demux.newPidChannel(kPesChannel);
        buffer = demux.newSectionBuffer(ringSize_);
        buffer->setNotifyQueue(&queue);
        channel->setBuffer(buffer.get());
        channel->attach(pid);
    }

    void route(const TsBuilder& ts)
    {
        for (const auto& p : ts.packets())
            demux.router().route(p.data(), 188);
    }

    // Reads until the buffer returns non-zero, so a second call yields only records added since.
    // The owners point at handles this harness owns and must not outlive it.
    std::vector<ReadSection> readSections()
    {
        std::vector<ReadSection> out;
        std::vector<uint8_t> buf(8192);
        for (;;) {
            FilterHandle* owners[16];
            size_t count = 0;
            int crcOk = 0;
            uint16_t pid = 0;
            uint32_t length = 0;
            if (buffer->readSection(owners, 16, count, crcOk, pid, buf.data(), buf.size(), length) != 0)
                break;
            out.push_back({Bytes(buf.begin(), buf.begin() + length), std::vector<FilterHandle*>(owners, owners + count),
                           crcOk, pid});
        }
        return out;
    }

    std::vector<ReadPes> readPes()
    {
        std::vector<ReadPes> out;
        // A PES packet with its 16-bit length field set takes at most 6 + 65535 = 65541 bytes,
        // which fits.
        std::vector<uint8_t> buf(70000);
        for (;;) {
            ReadPes r{};
            uint32_t length = 0;
            if (buffer->readPes(r.pid, buf.data(), buf.size(), length, r.pcrBaseHigh, r.pcrBaseLowBit, r.pcrExtension,
                                r.delayMs, r.ptsSpacing) != 0)
                break;
            r.bytes.assign(buf.begin(), buf.begin() + length);
            out.push_back(std::move(r));
        }
        return out;
    }

    // Members are destroyed in reverse order, so the statistics, fakes and queue declared before
    // the demux, channel and buffer outlive them.
    PidStatistics stats;
    FakePcrAnalyser pcr;
    FakeMonitor monitor;
    PointerQueue queue;
    TsDemux demux;
    std::unique_ptr<PidChannel> channel;
    std::unique_ptr<DemuxBuffer> buffer;
    std::vector<std::unique_ptr<FilterHandle>> handles;

private:
    size_t ringSize_;
};

} // namespace orv::test
