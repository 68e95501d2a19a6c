#pragma once

// A small harness for the filter tests: a demultiplexer without a read thread (the test routes
// packets on its own thread) or with one over a memory source, the PID filter manager over it, a
// deferred-free list of the test's own, and helpers to build sections and PES packets and to read
// what a filter received.

#include "engine/core/demux/TsDemux.h"
#include "engine/core/filters/DeferredFreeList.h"
#include "engine/core/filters/PesFilterGroup.h"
#include "engine/core/filters/PidFilterManager.h"
#include "engine/core/filters/SectionFilterGroup.h"
#include "engine/core/runtime/MessageQueue.h"
#include "support/MemoryPacketSource.h"
#include "support/SectionBuilder.h"
#include "support/TsBuilder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

namespace orv::test {

// A long-form section of exactly total bytes (at least 12) with the given header fields.
inline Bytes sectionOfSize(uint8_t tableId, uint16_t extension, size_t total, uint8_t sectionNumber = 0,
                           uint8_t fill = 0x5A)
{
    SectionHeader h;
    h.tableId = tableId;
    h.tableIdExtension = extension;
    h.sectionNumber = sectionNumber;
    h.lastSectionNumber = 0xFF;
    const Bytes body(total - 12, fill);
    return longSection(h, body);
}

// A PES packet of stream_id with an optional header carrying a PTS, and payload bytes.
inline Bytes pesPacket(uint8_t streamId, size_t payload, uint8_t fill = 0x11)
{
    Bytes p = {0x00, 0x00, 0x01, streamId, 0, 0, 0x80, 0x00, 0x00};
    p.insert(p.end(), payload, fill);
    const size_t length = p.size() - 6;
    p[4] = uint8_t(length >> 8);
    p[5] = uint8_t(length);
    return p;
}

// Everything a receiver of the low filters got.
struct ReceivedSection {
    Bytes bytes;
    int valid;
    uint16_t pid;
};

class RecordingSectionReceiver : public SectionReceiver {
public:
    void onSection(const uint8_t* section, uint32_t length, int valid, uint16_t pid) override
    {
        std::lock_guard lock(mutex);
        got.push_back({Bytes(section, section + length), valid, pid});
        pointers.push_back(section);
    }
    std::vector<ReceivedSection> sections()
    {
        std::lock_guard lock(mutex);
        return got;
    }
    std::mutex mutex;
    std::vector<ReceivedSection> got;
    std::vector<const uint8_t*> pointers;
};

class RecordingPesReceiver : public PesReceiver {
public:
    struct Pes {
        Bytes bytes;
        uint16_t pid;
        uint32_t pcrBaseHigh;
        uint8_t pcrBaseLowBit;
        uint16_t pcrExtension;
    };
    void onPes(const uint8_t* pes, uint32_t length, uint16_t pid, uint32_t pcrBaseHigh, uint8_t pcrBaseLowBit,
               uint16_t pcrExtension, uint16_t, PtsSpacing) override
    {
        std::lock_guard lock(mutex);
        got.push_back({Bytes(pes, pes + length), pid, pcrBaseHigh, pcrBaseLowBit, pcrExtension});
    }
    std::vector<Pes> packets()
    {
        std::lock_guard lock(mutex);
        return got;
    }
    std::mutex mutex;
    std::vector<Pes> got;
};

// Every section a section filter holds now, read until it gives null.
inline std::vector<Bytes> readAll(SectionFilter& filter)
{
    std::vector<Bytes> out;
    while (SectionAccessor* s = filter.read()) {
        uint32_t n = 0;
        const uint8_t* b = s->getBytes(n);
        out.emplace_back(b, b + n);
    }
    return out;
}

// A low section filter on pid, set to hand every section to receiver; not started yet.
inline std::unique_ptr<PfmSectionFilter> everySectionFilter(PidFilterManager& manager, uint16_t pid,
                                                            SectionReceiver* receiver)
{
    static constexpr uint8_t kMatch[8] = {};
    static constexpr uint8_t kAnyByte[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    auto filter = manager.newSectionFilter();
    filter->setCallback(receiver);
    filter->setFilter(8, kMatch, kAnyByte);
    filter->setPid(pid);
    return filter;
}

class FilterPipeline {
public:
    static constexpr auto kWait = std::chrono::seconds(20);

    // Without a read thread: route() feeds the router on the calling thread.
    FilterPipeline() : demux(nullptr, nullptr, nullptr, nullptr), manager(demux) {}

    void route(const TsBuilder& ts)
    {
        for (const Packet& p : ts.packets())
            demux.router().route(p.data(), 188);
    }
    void routeSections(uint16_t pid, const std::vector<Bytes>& sections)
    {
        TsBuilder ts;
        for (const Bytes& s : sections)
            ts.section(pid, s);
        route(ts);
    }
    // Every record routed so far has been handed to the filters.
    void drain() { ASSERT_TRUE(manager.waitDrained(kWait)); }

    SectionFilterPtr sectionFilter(size_t size = 65536)
    {
        return sectionGroup.newSectionFilter(size);
    }
    PesFilterPtr pesFilter(size_t size = 0xFFFF) { return pesGroup.newPesFilter(size, 1); }

    TsDemux demux;
    PidFilterManager manager;
    DeferredFreeList deferred;
    SectionFilterGroup sectionGroup{manager, deferred, 1, 1};
    PesFilterGroup pesGroup{manager, deferred, 1, 1};
};

} // namespace orv::test
