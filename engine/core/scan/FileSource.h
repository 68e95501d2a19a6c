#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orv {

class PacketRingBuffer;
class ScanProgress;

// Reads the selected input file on a thread of its own into the packet ring, and reports the share
// of the file read in tenths and, once per start, the end of the input.
//
// The file is read in reads of kReadSize bytes (a system call per 8 KiB costs more than the whole
// demultiplexer on a fast disk or the page cache); progress still moves in steps of kBlockSize
// bytes, at most one tenth per step, so the reports are those of a reader of 8192-byte blocks.
//
// The end of the input is an ordered drain: at the end of the file the reader marks the ring ended
// and waits until the demultiplexer has routed every packet in it, then reports the end. A full
// ring makes the reader wait (it is woken when the demultiplexer makes room), never drop a block.
// A read error is printed on the console with the file name and the byte position and then ends
// the input as the end of the file does.
//
// close() may be called from two threads at once (the scan runner's stop and an abort): exactly
// one of them stops and joins the reader. After abortInput() the source refuses to start until
// clearAbort(), so an abort that lands before the reader starts is not lost.
class FileSource {
public:
    // The progress step.
    static constexpr size_t kBlockSize = 8192;
    // One read from the file, one write into the ring.
    static constexpr size_t kReadSize = 131072;
    // Report codes: 0 the input has ended, 1 progress (value in percent), 2 the input was stopped
    // before all of it was scanned (value: the percent of the file read), told just before 0.
    static constexpr int32_t kInputEnded = 0;
    static constexpr int32_t kProgress = 1;
    static constexpr int32_t kInputStopped = 2;
    using Callback = std::function<void(int32_t code, int32_t value)>;

    // The sink must outlive the source; progress may be null.
    FileSource(PacketRingBuffer* sink, ScanProgress* progress);
    ~FileSource();
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    // Closes a file still open (stopping its reader), opens path ("rb") and records its size; 0, or
    // -1 when path is null or the file does not open.
    int open(const char* path);
    uint64_t fileSize() const { return fileSize_; }
    // Starts the reader: 0, or -1 when one already runs, no file is open, the thread cannot be made
    // or the input was aborted (then the end of the input is reported at once).
    int start();
    // Stops and joins a running reader, drops what the ring still holds, waits until the
    // demultiplexer no longer routes a packet of it, and reports the end of the input unless
    // already reported, as a stop with the percent of the file read; 0. The file stays open until
    // the next open.
    int close();
    int setProgressCallback(Callback callback);
    int setLoop(uint8_t on);
    // Cuts the file into pieces of these sizes in turn (starting again with the first after the
    // last; each 1 to kMaxPiece bytes), each handed to the demultiplexer in one write and taken by
    // it before the next is read: the demultiplexer then meets every piece's end with exactly the
    // bytes up to it, on every run. For tests that hold the engine to the same results however its
    // input arrives. Empty (the default): reads of kReadSize bytes, taken on as the ring has room.
    // Takes effect at the next start.
    void setReadPlan(std::vector<size_t> pieces);
    // Half the ring: a piece always fits once the demultiplexer has taken the one before.
    static constexpr size_t kMaxPiece = 1048576;
    // Once that many pieces of the read plan were taken, the reader waits there until it is
    // stopped, as the reader of an input that stalls waits for more bytes; `stalled` is called on
    // the reader's thread as it starts to wait. For tests that stop a scan at a point of the bytes
    // that no packet marks (before the demultiplexer could find where a packet starts). 0: never.
    // Takes effect at the next start.
    void setStallAfter(size_t pieces, std::function<void()> stalled);

    // The bytes of the input handed on to the demultiplexer, as the input's end is reported (read
    // only then: the reader has stopped, or never started).
    uint64_t bytesHandedOn() const { return bytesRead_; }

    // Closes the input for good: the reader stops, and start() refuses until clearAbort().
    void abortInput();
    void clearAbort();

    // Tenths of the file passed when bytesRead bytes of fileSize have been handed on, given the
    // tenths passed before; at most one more per call (one progress step).
    static int nextStage(uint64_t fileSize, uint64_t bytesRead, int stage);

private:
    void readLoop();
    // One read of at most want bytes into the ring: the bytes read, 0 at the end of the file, on a
    // read error or when stopped.
    size_t readIntoRing(size_t want);
    // Reads the next piece of the plan into the ring and waits until the demultiplexer has taken
    // it; false at the end of the file or when stopped.
    bool readPlannedPiece();
    // Waits, when the plan stalls after the pieces taken, until the reader is stopped.
    void stallWhenPlanned();
    void handedOn(size_t n);
    void reportProgress();
    // The end of the input, once per start: the percent read (100 at the end of the file), then,
    // for an input stopped before its end, the stop, and the end.
    void reportEnd(int32_t percent, bool stopped);
    // The percent of the file read (rounded down); call with the reader joined or not started.
    int32_t percentRead() const;
    void closeLocked();

    PacketRingBuffer* sink_;
    ScanProgress* progress_;
    std::mutex mutex_;  // open, start, close, abort
    Callback callback_;
    std::FILE* file_ = nullptr;
    std::string path_;
    uint64_t fileSize_ = 0;
    std::thread thread_;
    bool running_ = false;
    bool aborted_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<bool> loop_{false};
    std::atomic<bool> endNotified_{false};
    std::vector<size_t> readPlan_;  // under mutex_; copied into plan_ at start
    size_t stallAfter_ = 0;         // under mutex_; as readPlan_
    std::function<void()> stalled_;
    // Wakes a reader stalled by the plan when it is stopped.
    std::mutex stallMutex_;
    std::condition_variable stallWake_;
    // Reader thread fields.
    std::vector<size_t> plan_;
    size_t nextPiece_ = 0;
    size_t piecesTaken_ = 0;
    size_t stallAt_ = 0;
    std::vector<uint8_t> pieceBuffer_;
    uint64_t bytesRead_ = 0;
    int stage_ = 0;
};

}  // namespace orv
