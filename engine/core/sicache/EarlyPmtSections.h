#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "engine/core/demux/ContinuityChecker.h"
#include "engine/core/demux/DemuxPorts.h"
#include "engine/core/demux/PidHandler.h"

namespace orv {

class PacketRouter;

// The PMT sections a receiver tuned a moment earlier would already hold. Until the first whole PAT
// of an input lists the PMT PIDs the router does not read them, so what they carry before it never
// reaches the SI cache, and a PMT that does not come again before the capture ends is lost. While
// armed, this handler is the packet router's fallback (it sees the packets of the PIDs that have
// no handler of their own): it rebuilds the sections that begin as a PMT and keeps, per PID, the
// last complete one whose CRC checks. The SI cache takes them when the first whole PAT comes, and
// hands it over: it finishes the sections under way, then leaves the router. Every PMT section it
// completes is timed like the sections the router reads (the repetition monitor counts it as it
// came, and the first whole PAT says whether its program is due): a PMT sent before the first PAT
// and again after it is a repetition like any other, and in an input whose PAT never comes whole
// the PMTs are timed to its end.
//
// Bounded: at most kMaxPids PIDs kept and kMaxAssembling sections rebuilt at a time, each of at
// most kMaxSectionLength bytes; handed over, it finishes what it rebuilds within kFinishPackets
// packets. A packet of a PID without a section under way and without a unit start costs a look at
// two header bytes.
//
// onPacket runs on the demux read thread under the router lock; arm, disarm and take come from the
// SI cache. What is kept has a mutex of its own; what is being rebuilt is the read thread's alone
// (arm resets it only once the router no longer calls the handler).
class EarlyPmtSections final : public PidHandler {
public:
    static constexpr size_t kMaxPids = 64;
    static constexpr size_t kMaxAssembling = 16;
    // A PMT section holds at most 1021 bytes after its section_length field.
    static constexpr size_t kMaxSectionLength = 1024;
    static constexpr uint32_t kFinishPackets = 1u << 16;

    // router may be null: nothing is ever watched. monitor (may be null) times the sections.
    explicit EarlyPmtSections(PacketRouter* router, TableRepetitionMonitorPort* monitor = nullptr);
    ~EarlyPmtSections() override;
    EarlyPmtSections(const EarlyPmtSections&) = delete;
    EarlyPmtSections& operator=(const EarlyPmtSections&) = delete;

    // Forgets everything and watches from the next packet routed (a new input).
    void arm();
    // Stops watching; what is kept stays until taken or armed again.
    void disarm();
    // Stops watching for new sections (the first whole PAT came: the router reads the PMT PIDs from
    // their next section on), but finishes and times the sections under way, so that a PMT section
    // begun before the PAT and ending after it is timed like every other; then the router takes it
    // off. Nothing more is kept.
    void handOver();
    // The PMT section of the program kept on the PID, handed over (then no longer kept); empty
    // when the PID keeps none, or one of another program.
    std::vector<uint8_t> take(uint16_t pid, uint16_t programNumber);
    // PIDs that keep a section.
    size_t keptCount() const;

    // Handed over, 1 once nothing it rebuilds is left (or kFinishPackets packets went by): the
    // router then takes it off. Else 0.
    int onPacket(uint64_t bytePosition, uint16_t pid, const uint8_t* packet, uint32_t length) override;

private:
    // A PMT section being rebuilt on one PID.
    struct Assembly {
        uint16_t pid = 0;
        ContinuityChecker continuity;  // of the packets since the section began
        size_t expected = 0;  // whole length, once the first three bytes are in
        std::vector<uint8_t> bytes;
    };

    Assembly* find(uint16_t pid);
    void drop(uint16_t pid);
    // Starts a section at data with what this packet holds of it (none when kMaxAssembling are
    // being rebuilt already).
    void start(uint16_t pid, const TsPacketView& view, const uint8_t* data, size_t n);
    // Adds bytes to the section being rebuilt; it is kept and ended when complete, dropped when
    // its length is impossible.
    void append(Assembly& assembly, const uint8_t* data, size_t n);
    // Keeps a whole current PMT section whose CRC checked (crcOk).
    void keep(uint16_t pid, std::vector<uint8_t> section, uint8_t crcOk);

    PacketRouter* router_;
    TableRepetitionMonitorPort* monitor_;
    // Handed over: set while the read thread waits for the SI cache, read by it under the router's
    // mutex.
    std::atomic<bool> finishing_{false};
    uint32_t finishPackets_ = 0;
    uint64_t position_ = 0;  // of the packet being read
    std::vector<Assembly> assembling_;
    mutable std::mutex mutex_;
    std::map<uint16_t, std::vector<uint8_t>> kept_;
};

}  // namespace orv
