#pragma once

// The low-level filter service between the demultiplexer and the filters that consumers use. Per
// PID it keeps one PID channel (a section or a PES assembler in the packet router) and one demux
// buffer, shared by every filter on the PID, made when the first filter on the PID starts and torn
// down when the last one stops. A PID carries either sections or PES packets, never both.
//
// Two dispatch threads, one for sections and one for PES packets, wait on the demultiplexer's
// notification queues; a notified buffer is read until it is empty (so a lost or merged
// notification strands nothing), and whenever a queue runs dry every buffer of its kind is looked
// at once more. Each record goes to the receiver of every filter it is for.
//
// Safety rules:
// - Every start and stop happens entirely under the manager's mutex, so two threads starting
//   filters at once never make two channels for one PID or share a filter id.
// - One lock order: a dispatch thread's read lock, then the manager's mutex, then the packet
//   router's mutex (taken inside the PID channels). Nothing that holds the router's mutex takes a
//   lock of the manager.
// - Receivers are called without the mutex, each call pinning its filter: stop() returns only when
//   no call into its receiver is running or can still begin (unless stop is called from inside
//   that very call). A receiver may therefore start and stop filters, and may wait (back-pressure).
// - A demux buffer is kept alive while a dispatch thread reads it, even when its PID is torn down
//   meanwhile.
// Filters must be destroyed before the manager.

#include "engine/core/demux/DemuxPorts.h"
#include "engine/core/demux/PtsSpacing.h"
#include "engine/core/filters/FilterRefusal.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace orv {

class DemuxBuffer;
class FilterHandle;
class PidChannel;
class PointerQueue;
class Thread;
class TsDemux;
class PidFilterManager;

// Receives the sections of a section filter on the section dispatch thread. The bytes are one
// buffer of the manager, valid only during the call: copy what you keep.
class SectionReceiver {
public:
    virtual ~SectionReceiver() = default;
    // valid is 1 when the section's CRC checked or it has none.
    virtual void onSection(const uint8_t* section, uint32_t length, int valid, uint16_t pid) = 0;
    // Ends a wait inside onSection at once (the filter stops or the manager shuts down).
    virtual void cancelDelivery() {}
};

// Receives the PES packets of a PES filter on the PES dispatch thread, each with the PCR current
// at its completion, the milliseconds since the previous PES start of the PID and the spacing of
// the PTS values that arrived on the PID up to it (see PtsSpacing). The bytes are valid only during
// the call.
class PesReceiver {
public:
    virtual ~PesReceiver() = default;
    virtual void onPes(const uint8_t* pes, uint32_t length, uint16_t pid, uint32_t pcrBaseHigh, uint8_t pcrBaseLowBit,
                       uint16_t pcrExtension, uint16_t delayMs, PtsSpacing ptsSpacing) = 0;
    virtual void cancelDelivery() {}
};


// A section filter on one PID with up to 8 match and mask bytes (see SectionSpec).
class PfmSectionFilter {
public:
    explicit PfmSectionFilter(PidFilterManager& manager);
    ~PfmSectionFilter();  // stops first
    PfmSectionFilter(const PfmSectionFilter&) = delete;
    PfmSectionFilter& operator=(const PfmSectionFilter&) = delete;

    int setCallback(SectionReceiver* receiver);
    // 0, or -1 when length >= 16; copies length bytes of match and mask (a filter longer than 8
    // bytes cannot start).
    int setFilter(size_t length, const uint8_t* match, const uint8_t* mask);
    // 0, or -1 when pid >= 0x1FFF.
    int setPid(uint32_t pid);
    // Whether the sections it reads are timed for the repetition list (yes unless said; set before
    // start): a PID only filters of a switchable analysis read is no table the list shows.
    void setTimed(bool timed) { timed_ = timed; }
    // 0, or -1 when already started, without a PID, without a free filter id, when the PID
    // carries PES packets or a PCR tap, or when 16 section filters already share the PID.
    int start();
    // 0, or -1 when not started. The last section filter of a PID tears the PID down.
    int stop();

    uint16_t pid() const { return pid_; }
    bool started() const;
    // Why the last start failed (None after a start that succeeded); read on the starting thread.
    FilterRefusal startError() const { return startError_; }

private:
    friend class PidFilterManager;
    PidFilterManager& manager_;
    std::unique_ptr<FilterHandle> handle_;  // while started
    FilterRefusal startError_ = FilterRefusal::None;
    SectionReceiver* receiver_ = nullptr;
    uint16_t pid_ = 0x1FFF;
    bool timed_ = true;
    uint8_t filterLength_ = 0;
    uint8_t match_[16] = {};
    uint8_t mask_[16] = {};
    int inFlight_ = 0;  // calls into the receiver running now (under the manager's mutex)
};

// A PES filter on one PID.
class PfmPesFilter {
public:
    explicit PfmPesFilter(PidFilterManager& manager) : manager_(manager) {}
    ~PfmPesFilter();  // stops first
    PfmPesFilter(const PfmPesFilter&) = delete;
    PfmPesFilter& operator=(const PfmPesFilter&) = delete;

    int setCallback(PesReceiver* receiver);
    int setFlag(uint8_t value);
    int clearFlag();
    // 0, or -1 when pid >= 0x1FFF.
    int setPid(uint32_t pid);
    // Stamp the PES packets with the latest PCR of that PID (0: of any PID).
    int setPcrPid(uint32_t pid);
    // 0, or -1 when already started, without a PID, when the PID carries sections or a PCR tap,
    // or when kMaxPesFiltersPerPid filters already share the PID (startError says why).
    int start();
    // 0, or -1 when not started. The last PES filter of a PID tears the PID down.
    int stop();
    // The raw receiver of every PES packet of the PID, on the demux read thread (while started).
    int setRawSink(PesRawSink* sink);

    uint16_t pid() const { return pid_; }
    bool started() const;
    // Why the last start failed (None after a start that succeeded); read on the starting thread.
    FilterRefusal startError() const { return startError_; }

private:
    friend class PidFilterManager;
    PidFilterManager& manager_;
    FilterRefusal startError_ = FilterRefusal::None;
    PesReceiver* receiver_ = nullptr;
    uint16_t pid_ = 0x1FFF;
    uint16_t pcrPid_ = 0;
    uint8_t flag_ = 0;
    PesRawSink* rawSink_ = nullptr;
    bool started_ = false;
    int inFlight_ = 0;
};

class PidFilterManager {
public:
    static constexpr uint16_t kPidCount = 0x1FFF;  // PIDs 0 to 0x1FFE; null packets are never filtered
    static constexpr size_t kBufferSize = 65536;
    static constexpr size_t kMaxSectionLength = 4096;
    static constexpr size_t kMaxPesLength = 65535 + 6;
    static constexpr size_t kMaxPesFiltersPerPid = 15;
    static constexpr size_t kMaxSectionFiltersPerPid = 16;

    // The manager over the demultiplexer with both dispatch threads running; null without one.
    static std::unique_ptr<PidFilterManager> create(TsDemux* demux);

    explicit PidFilterManager(TsDemux& demux);
    // Ends both dispatch threads (a delivery waiting for room gives up) and tears every PID down.
    ~PidFilterManager();
    PidFilterManager(const PidFilterManager&) = delete;
    PidFilterManager& operator=(const PidFilterManager&) = delete;

    std::unique_ptr<PfmSectionFilter> newSectionFilter();
    std::unique_ptr<PfmPesFilter> newPesFilter();
    // Puts a PCR tap on a PID that has no channel (a tap receives no packets from the router).
    // 0 when a tap was made, -1 otherwise.
    int attachPid(uint32_t pid);

    // With on, section records are handed on by whoever calls dispatchSections (the demux read
    // thread, through its section pump) and the section dispatch thread reads none; PES records
    // keep their thread. Set while no packet is routed.
    void setSectionsInline(bool on);
    bool sectionsInline() const { return inline_.load(std::memory_order_acquire); }
    // Whether a section record was announced since the last dispatchSections (cheap).
    bool sectionsWaiting() const;
    // Hands on every announced section record on the calling thread, in the order the records
    // were written.
    void dispatchSections();

    // Drops the records waiting in every demux buffer, between two packets of the demultiplexer
    // (between scans, or as a scan is aborted). Takes the router's mutex itself: never call it with
    // that mutex held.
    void resetFilters();
    // Waits until both dispatch threads are idle and every demux buffer is empty, then wakes every
    // consumer for what it was given; false when the timeout passed first.
    bool waitDrained(std::chrono::milliseconds timeout);

    // Section and PES records that could not be handed on (longer than the dispatch buffer).
    uint64_t skippedRecords() const { return skipped_.load(std::memory_order_relaxed); }
    // Whether a PID has a channel now, and its kind (0 sections, 1 PES, 5 PCR tap).
    bool hasChannel(uint16_t pid) const;
    uint32_t channelKind(uint16_t pid) const;
    const DemuxBuffer* bufferOf(uint16_t pid) const;
    int sectionFilterCount(uint16_t pid) const;
    size_t pesFilterCount(uint16_t pid) const;
    // Section filters that can still start, as far as filter ids go (every one takes an id).
    size_t freeSectionFilterIds() const;
    // Why a section filter, or a PES filter, started on the PID now would be refused (None: it
    // would start), by the very tests a start makes: what the owner of a stream handler asks before
    // it makes anything for one, so that a handler its PID has no filter for costs no folder, no
    // file and no filter. A filter started or stopped meanwhile on another thread may change it.
    FilterRefusal sectionRefusal(uint16_t pid) const;
    FilterRefusal pesRefusal(uint16_t pid) const;
    // How many filters have stopped so far: a filter refused before can start only after one
    // stopped (its id given back, or the PES filters of its PID gone). Cheap, without a lock.
    uint64_t filterStops() const { return stops_.load(std::memory_order_acquire); }

    TsDemux& demux() { return demux_; }

private:
    friend class PfmSectionFilter;
    friend class PfmPesFilter;

    enum Dispatch { kSectionDispatch = 0, kPesDispatch = 1 };

    struct PidSlot {
        std::unique_ptr<PidChannel> channel;
        std::shared_ptr<DemuxBuffer> buffer;
        uint32_t kind = 0xFF;
        int sectionFilters = 0;
        std::vector<PfmPesFilter*> pesFilters;  // in the order they started
    };
    struct LiveBuffer {
        std::shared_ptr<DemuxBuffer> buffer;
        Dispatch dispatch;
    };

    // Why a filter of the kind could not start on the PID now (None: it could), under the mutex.
    FilterRefusal sectionRefusalLocked(uint16_t pid) const;
    FilterRefusal pesRefusalLocked(uint16_t pid) const;
    int startSection(PfmSectionFilter& filter);
    int stopSection(PfmSectionFilter& filter);
    int startPes(PfmPesFilter& filter);
    int stopPes(PfmPesFilter& filter);
    bool sectionStarted(const PfmSectionFilter& filter) const;
    bool pesStarted(const PfmPesFilter& filter) const;

    PidChannel* getOrCreateChannelLocked(uint32_t kind, uint16_t pid);
    void tearDownLocked(uint16_t pid);
    void applyPesSettingsLocked(PidSlot& slot);
    void waitNotInFlight(std::unique_lock<std::mutex>& lock, const int& inFlight, const void* filter);

    void dispatchLoop(Dispatch dispatch);
    // Waits for the next announcement, at most until the earliest wake-up owed falls due (then it
    // pays every wake-up owed); 0 with item set, or -1 when the wait ended without one.
    int waitAnnouncement(PointerQueue& queue, void*& item);
    void drain(DemuxBuffer& buffer, Dispatch dispatch);
    void sweep(Dispatch dispatch);
    // The live buffers of the dispatch whose rings hold records now.
    std::vector<std::shared_ptr<DemuxBuffer>> buffersHolding(Dispatch dispatch) const;
    PointerQueue* notifyQueueLocked(Dispatch dispatch) const;
    bool handedOnInline(Dispatch dispatch) const
    {
        return dispatch == kSectionDispatch && inline_.load(std::memory_order_acquire);
    }
    // The live buffer an announcement names, or null.
    std::shared_ptr<DemuxBuffer> liveBuffer(const void* item, Dispatch dispatch) const;
    // Calls the receivers of the owners in turn (those still started and matching).
    void deliverSection(FilterHandle* const* owners, size_t count, const uint8_t* section, uint32_t length, int valid,
                        uint16_t pid);
    void deliverPes(const DemuxBuffer* buffer, const uint8_t* pes, uint32_t length, uint16_t pid, uint32_t pcrBaseHigh,
                    uint8_t pcrBaseLowBit, uint16_t pcrExtension, uint16_t delayMs, PtsSpacing ptsSpacing);
    void setIdle(Dispatch dispatch, bool idle);
    bool allBuffersEmpty() const;

    TsDemux& demux_;
    std::unique_ptr<PointerQueue> queues_[2];
    std::unique_ptr<PointerQueue> inlineQueue_;  // announcements of sections handed on inline
    std::unique_ptr<Thread> threads_[2];
    std::atomic<bool> stopping_{false};

    mutable std::mutex mutex_;
    std::condition_variable callDone_;
    std::vector<PidSlot> slots_;
    std::unordered_map<FilterHandle*, PfmSectionFilter*> sectionFilters_;
    std::unordered_map<const void*, LiveBuffer> liveBuffers_;

    std::mutex readMutex_[2];  // held by a dispatch thread while it reads one record
    std::vector<uint8_t> sectionBuffer_;
    std::vector<uint8_t> pesBuffer_;
    std::atomic<uint64_t> skipped_{0};
    std::atomic<uint64_t> stops_{0};

    std::mutex idleMutex_;
    std::condition_variable idleChanged_;
    bool idle_[2] = {false, false};
    uint64_t idleChanges_ = 0;  // every change of idle_, so a wait knows none went by unseen

    // Sections handed on by the caller of dispatchSections.
    std::atomic<bool> inline_{false};
    std::atomic<uint64_t> seenPushes_{0};
    uint64_t seenDrops_ = 0;
};

} // namespace orv
