#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "engine/core/demux/PacketSource.h"

namespace orv {

class TableRepetitionMonitorPort;

// The byte ring between the file reader thread (the one writer) and the demux read thread (the one
// reader), which cuts the bytes into transport packets: it finds the sync byte, recovers from lost
// sync and detects the packet stride among 188, 204 and 192 bytes. Every packet is handed out as
// the 188 bytes from its sync byte, whatever the stride.
// Each input finds its stride afresh: its first packet is verified as after a lost sync, so a scan
// never depends on what was scanned before. A packet start is found on the bytes alone: a sync byte
// counts once the three packets after it start with sync bytes too, and the reader waits for those
// bytes rather than decide on fewer, unless the input has ended; so a damaged input is cut into the
// same packets however its bytes arrive. The bytes stepped over without sync, and whether the input
// holds a transport stream at all (three packets in a row), go to the monitor.
//
// Positions are 64-bit running byte totals (the ring index is the total modulo the capacity), so
// "pending" and "the reader has seen everything written" never depend on wrap-around. The writer
// moves only the write total, the reader only the read total; each publishes with release and
// reads the other's with acquire. Waiting (a full ring for the writer, an empty one for the reader,
// the end-of-input drain) uses one mutex and condition; the packet path takes no lock.
//
// The packet path is cheap: the reader keeps the write total it last loaded and looks again only
// when that runs short of a packet, and it publishes the bytes it has finished with in steps of
// kPublishStep (and whenever it runs out of packets), not per packet. A writer waiting on a full
// ring is woken only once the free space passes its wake mark (half the ring, or the block when
// larger), so a reader that lags behind does not wake it for every packet; likewise a reader
// waiting on an empty ring is woken once kReaderWakeMark bytes are pending, or the input ends, the
// ring is reset, or the end-of-input drain waits for it. Every wait ends on its event, never by
// polling; their time limits are a safety net, which also bounds how long fewer bytes than the mark
// wait when a writer stalls without ending its input.
class PacketRingBuffer final : public PacketSource {
public:
    // 2 MiB: with reads of 128 KiB the file reader and the demultiplexer overlap well (a ring of
    // 512 KiB with reads of 8 KiB, or of 64 KiB, leaves each side waiting for the other far more).
    static constexpr int32_t kNominalSize = 2097152;
    static constexpr int32_t kCapacity = kNominalSize + 188;
    // Bytes from a candidate sync byte that verify its stride: three packets of the longest stride
    // and the sync byte of the fourth. With fewer, the reader waits for more unless the input has
    // ended, so whether a byte starts a packet depends only on the bytes, never on how many of them
    // had arrived when the reader looked.
    static constexpr int32_t kVerifyBytes = 3 * 204 + 1;
    // Packets in a row after a lock that show the input holds a transport stream (a packet start
    // the packets after it verify shows it at once).
    static constexpr int kPacketsInRowFound = 3;
    // Largest block writeWaiting takes: half the ring, so that a block always fits once the reader
    // has taken every whole packet (a partial packet of at most 203 bytes may stay behind).
    static constexpr int32_t kMaxWaitingWrite = kNominalSize / 2;
    // The reader gives back the bytes it has finished with at least every this many bytes.
    static constexpr int32_t kPublishStep = 32768;
    // Bytes pending that wake a reader waiting on an empty ring (a quarter of the ring; a writer
    // waiting on a full ring always leaves more than this pending).
    static constexpr int32_t kReaderWakeMark = kNominalSize / 4;

    // Tells the monitor (which may be null) the packet size 188.
    explicit PacketRingBuffer(TableRepetitionMonitorPort* monitor);
    ~PacketRingBuffer() override;
    PacketRingBuffer(const PacketRingBuffer&) = delete;
    PacketRingBuffer& operator=(const PacketRingBuffer&) = delete;

    // --- Writer side (the file reader thread) ---

    // Drops every pending byte. Safe while the reader runs: it takes effect between two reader
    // calls (the bytes of the packet the reader holds stay untouched until its next call), and
    // pending() is 0 at once. Wakes both sides.
    void reset();
    // Copies n bytes in: 0, or -1 (nothing kept) when the free space is n or less (one byte always
    // stays free, so a full ring never looks empty).
    int write(const uint8_t* data, int32_t n);
    // As write, waiting while the ring is too full; -1 when stop is set, or when n is over
    // kMaxWaitingWrite (it might never fit).
    int writeWaiting(const uint8_t* data, int32_t n, const std::atomic<bool>& stop);
    // Writing in place, for a reader that fills the ring memory itself: waits as writeWaiting does
    // until more than want bytes are free, then points *at to the write position and returns the
    // room there, want bytes or fewer where the ring memory ends (at least 1). -1 when stop is set
    // or want is not in 1..kMaxWaitingWrite. Nothing is handed to the reader before commitWrite.
    int32_t beginWrite(uint8_t** at, int32_t want, const std::atomic<bool>& stop);
    // Hands the first n bytes of the room last begun (n no more than that room) to the reader.
    void commitWrite(int32_t n);
    // Waits until the reader has handed out every complete packet written so far and come back
    // for more after routing them all. Gives up when stop is set, or when the reader makes no
    // progress for the drain's safety wait (one first wait and up to five steps, from Timing.h).
    // True when drained.
    bool waitDrained(const std::atomic<bool>& stop);
    // Wakes a writeWaiting or waitDrained so that it looks at its stop flag.
    void wakeWriter();
    // After a reset (an input stopped before its end): waits until the reader no longer routes a
    // packet it was handed before the reset, that is until it has come back for another packet or
    // holds none, so that what the routing feeds (statistics, PCR figures, dumps) can be read and
    // closed. A reader that never comes back is waited for at most limit. True when it came back.
    bool waitResetTaken(std::chrono::milliseconds limit);
    // The input has ended (nothing more will be written until the next reset): a last packet that
    // is complete in its 188 bytes but lacks the tail of its stride (a 192-byte stream ends with a
    // sync byte and 188 bytes) is then handed out too.
    void markInputEnded();

    int32_t pending() const;
    // An empty ring reports the capacity.
    int32_t free() const;
    int32_t nominalSize() const { return kNominalSize; }
    // 64-bit, as every count here: inputs pass 2 GiB.
    int64_t getBytesWritten() const { return bytesWritten_.load(std::memory_order_relaxed); }

    // --- Reader side (the demux read thread) ---

    // The stride of the packet handed out (188, 192 or 204), or 0 when no complete packet is
    // available. *packet (188 bytes) stays valid until the next call.
    int getNextPacket(const uint8_t** packet, uint8_t* length) override;
    // Blocks until bytes arrive, the ring is reset or wake() is called; timeoutMs bounds the wait
    // only as a safety net (never less than 100 ms).
    void waitForPacket(uint32_t timeoutMs) override;
    void wake() override;
    // While the demultiplexer is held by the consumers of what it routed, the end-of-input drain
    // does not count its safety-net steps: a slow consumer never loses the end of the input.
    void setConsumerHeld(bool held) override { consumerHeld_.store(held, std::memory_order_release); }
    // The packets handed out stay in the ring until the reader gives their bytes back to the
    // writer (in steps, or when it runs out of packets); a packet that straddles the end of the
    // ring memory stays in its copy until the next such packet. The keeper is told before either.
    bool setPacketKeeper(PacketKeeper* keeper) override
    {
        keeper_ = keeper;
        return true;
    }

    // Sum of the strides of the packets handed out since the last reset.
    int64_t getBytesDelivered();

    // Readable from any thread.
    uint8_t stride() const { return stride_.load(std::memory_order_relaxed); }
    int64_t packetsDelivered() const { return packetsDelivered_.load(std::memory_order_relaxed); }
    // Resets asked for since the ring was made (an input stopped before its end asks for one).
    uint32_t resetsAsked() const { return resetSeq_.load(std::memory_order_seq_cst); }
    // Times the reader found no sync byte where a packet should start (one per loss, however long
    // the search for the next packet start), and the bytes it stepped over without sync since the
    // ring was made (the bytes before a packet start, counted when the start is found or when the
    // input ends without one).
    int32_t syncLosses() const { return syncLosses_.load(std::memory_order_relaxed); }
    int64_t bytesWithoutSync() const { return bytesWithoutSync_.load(std::memory_order_relaxed); }

private:
    uint8_t at(uint64_t total) const { return buffer_[total % kCapacity]; }
    void applyPendingReset();
    // Bytes from position to the next sync byte within count bytes; count when there is none.
    uint64_t distanceToSync(uint64_t position, uint64_t count) const;
    // Whether the three packets after position start with sync bytes at this stride. Of the
    // three, unverifiedAtEnd (0 to 3) may lie beyond the left bytes, which are then all the input
    // has; the packet at position must fit in them.
    bool strideFits(uint64_t position, uint64_t left, int stride, int unverifiedAtEnd = 0) const;
    // The stride whose packets fit at position, trying first, then 188, 204, 192; 0 when none does.
    int strideAt(uint64_t position, uint64_t left, int unverifiedAtEnd, int first) const;
    // Makes found the stride and tells the monitor, when it is a change.
    void setStride(int found);
    // Without sync (the first packet of an input, whose stride is found from its own packets and
    // never taken over from the input before, or after a lost sync): looks for the next packet
    // start from current_, a sync byte whose stride the packets after it verify (kVerifyBytes).
    // The bytes left from the new current_, or 0 when there is no packet start yet (current_ is
    // then the first byte still to look at).
    uint64_t findPacketStart();
    // Loads the write total and whether the input had ended (reader side).
    void loadWriteTotal();
    void countWithoutSync(uint64_t bytes);
    void markStreamFound();
    // Makes the bytes up to total (n new ones) the reader's, waking it when its mark is passed.
    void publishWrite(uint64_t total, int32_t n);
    // Waits until more than n bytes are free; false when stop is set.
    bool waitForRoom(int32_t n, const std::atomic<bool>& stop);
    // Gives the bytes before total back to the writer, waking it when its wake mark is passed.
    void publishRead(uint64_t total);
    // Whether a reader waiting on an empty ring is to be woken with the write total at writeTotal.
    bool readerWakeDue(uint64_t writeTotal) const;
    // Records that no packet could be made from the bytes up to writeTotal.
    void noPacket(uint64_t writeTotal);
    // The reader holds a packet from now until it finds none (waitResetTaken waits for that).
    void markReaderBusy();

    static constexpr size_t kLine = 64;

    TableRepetitionMonitorPort* monitor_;
    std::unique_ptr<uint8_t[]> buffer_;
    uint8_t scratch_[204] = {};
    PacketKeeper* keeper_ = nullptr;  // reader side

    // Written by the writer (and reset), read by the reader.
    alignas(kLine) std::atomic<uint64_t> write_{0};
    std::atomic<int64_t> bytesWritten_{0};
    std::atomic<bool> inputEnded_{false};

    // Written by the reader, read by the writer.
    alignas(kLine) std::atomic<uint64_t> read_{0};

    // Reset hand-over: the writer stores the target and bumps the sequence; the reader applies it.
    alignas(kLine) std::atomic<uint64_t> resetTarget_{0};
    std::atomic<uint32_t> resetSeq_{0};
    std::atomic<uint32_t> appliedResetSeq_{0};

    // Reader fields.
    alignas(kLine) uint64_t current_ = 0;
    // The write total the reader last loaded, and the read total it last published.
    uint64_t seenWrite_ = 0;
    // Whether the input had ended when seenWrite_ was loaded (it is loaded first: once it is
    // true, seenWrite_ holds every byte of the input). Every decision the reader takes on the end
    // of the input takes it from here, so that it depends on the bytes it saw, never on when the
    // writer marked the end.
    bool seenEnded_ = false;
    uint64_t published_ = 0;
    uint32_t seenResetSeq_ = 0;
    int64_t bytesDelivered_ = 0;
    std::atomic<uint8_t> stride_{188};
    // The next packet is the first of an input (since the ring was made or last reset).
    bool firstPacket_ = true;
    // Sync was lost after the first packet and is not found again yet.
    bool searching_ = false;
    // Bytes the present search has stepped over.
    uint64_t searchSkipped_ = 0;
    // Of this input: packets handed out since the last packet start was found (up to
    // kPacketsInRowFound), all packets, bytes without sync, and whether the monitor was told that
    // the input holds a transport stream.
    int packetsInRow_ = 0;
    uint64_t inputPackets_ = 0;
    uint64_t inputBytesWithoutSync_ = 0;
    bool streamFound_ = false;
    std::atomic<int64_t> packetsDelivered_{0};
    std::atomic<int32_t> syncLosses_{0};
    std::atomic<int64_t> bytesWithoutSync_{0};
    // The write total the reader had looked at completely when it last found no packet, and the
    // same value once every packet before it was routed (published by waitForPacket).
    uint64_t emptyAt_ = 0;
    // Whether the input had ended when the reader last found no packet, and the same once routed.
    bool emptyAfterEnd_ = false;
    std::atomic<uint64_t> drainedAt_{0};
    std::atomic<bool> drainedAfterEnd_{false};
    // Whether the reader may still be routing a packet it was handed (set before it looks for a
    // reset, cleared when it finds no packet), and its own copy.
    std::atomic<bool> readerBusy_{false};
    bool busy_ = false;

    // Waiting.
    alignas(kLine) std::mutex mutex_;
    std::condition_variable changed_;
    std::atomic<bool> writerWaiting_{false};
    // The free space a waiting writer is woken at.
    std::atomic<int32_t> writerWakeAt_{0};
    std::atomic<bool> readerWaiting_{false};
    std::atomic<bool> drainWaiting_{false};
    std::atomic<bool> resetWaiting_{false};
    std::atomic<bool> consumerHeld_{false};
    bool woken_ = false;
};

}  // namespace orv
