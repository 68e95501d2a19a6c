#include "engine/core/scan/FileSource.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstring>

#include "engine/core/engine/DebugTrace.h"
#include "engine/core/engine/ScanProgress.h"
#include "engine/core/runtime/Timing.h"
#include "engine/core/scan/PacketRingBuffer.h"

namespace orv {

static_assert(FileSource::kReadSize <= static_cast<size_t>(PacketRingBuffer::kMaxWaitingWrite),
              "a read must always fit into the ring once the reader has caught up");
static_assert(FileSource::kMaxPiece <= static_cast<size_t>(PacketRingBuffer::kMaxWaitingWrite),
              "a piece of a read plan is one waiting write");

FileSource::FileSource(PacketRingBuffer* sink, ScanProgress* progress) : sink_(sink), progress_(progress) {}

FileSource::~FileSource()
{
    close();
    if (file_ != nullptr)
        std::fclose(file_);
}

int FileSource::open(const char* path)
{
    std::lock_guard lock(mutex_);
    closeLocked();
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    fileSize_ = 0;
    path_.clear();
    // A new input, whose end is not reported yet: a start refused by an abort reports it.
    endNotified_.store(false);
    if (path == nullptr)
        return -1;
    file_ = std::fopen(path, "rb");
    if (file_ == nullptr)
        return -1;
    path_ = path;
    if (fseeko(file_, 0, SEEK_END) == 0) {
        const off_t size = ftello(file_);
        fileSize_ = size > 0 ? static_cast<uint64_t>(size) : 0;
    }
    fseeko(file_, 0, SEEK_SET);
    return 0;
}

int FileSource::start()
{
    std::lock_guard lock(mutex_);
    if (running_)
        return -1;
    if (aborted_) {
        // The scan was aborted before the reader started: the input ends without a byte read.
        bytesRead_ = 0;
        reportEnd(0, true);
        return -1;
    }
    if (file_ == nullptr)
        return -1;
    stop_.store(false);
    endNotified_.store(false);
    bytesRead_ = 0;
    plan_ = readPlan_;
    nextPiece_ = 0;
    piecesTaken_ = 0;
    stallAt_ = plan_.empty() ? 0 : stallAfter_;
    try {
        thread_ = std::thread([this] { readLoop(); });
    } catch (...) {
        return -1;
    }
    running_ = true;
    return 0;
}

void FileSource::closeLocked()
{
    if (!running_)
        return;
    stop_.store(true);
    sink_->wakeWriter();
    {
        std::lock_guard stall(stallMutex_);
        stallWake_.notify_all();
    }
    thread_.join();
    running_ = false;
    sink_->reset();
    // The demultiplexer may still route a packet of this input: the end is reported (and the
    // scan's figures read) once it has stopped.
    sink_->waitResetTaken(std::chrono::milliseconds(timing::readerStopLimit.ms()));
    // Stopped before the end was reported: the input ends where the reader was, not at 100 %.
    reportEnd(percentRead(), true);
}

int FileSource::close()
{
    std::lock_guard lock(mutex_);
    closeLocked();
    return 0;
}

void FileSource::abortInput()
{
    std::lock_guard lock(mutex_);
    aborted_ = true;
    closeLocked();
}

void FileSource::clearAbort()
{
    std::lock_guard lock(mutex_);
    aborted_ = false;
}

int FileSource::setProgressCallback(Callback callback)
{
    std::lock_guard lock(mutex_);
    callback_ = std::move(callback);
    return 0;
}

int FileSource::setLoop(uint8_t on)
{
    loop_.store(on != 0);
    return 0;
}

void FileSource::setReadPlan(std::vector<size_t> pieces)
{
    for (size_t& piece : pieces)
        piece = std::clamp<size_t>(piece, 1, kMaxPiece);
    std::lock_guard lock(mutex_);
    readPlan_ = std::move(pieces);
}

void FileSource::setStallAfter(size_t pieces, std::function<void()> stalled)
{
    std::lock_guard lock(mutex_);
    stallAfter_ = pieces;
    stalled_ = std::move(stalled);
}

int FileSource::nextStage(uint64_t fileSize, uint64_t bytesRead, int stage)
{
    if (stage >= 10)
        return stage;
    const uint64_t threshold = (fileSize / 10) * static_cast<uint64_t>(stage + 1);
    return bytesRead > threshold ? stage + 1 : stage;
}

void FileSource::reportProgress()
{
    const int next = nextStage(fileSize_, bytesRead_, stage_);
    if (next == stage_)
        return;
    stage_ = next;
    const int32_t percent = stage_ * 10;
    if (callback_)
        callback_(kProgress, percent);
    if (progress_ != nullptr)
        progress_->setFileProgress(percent);
}

int32_t FileSource::percentRead() const
{
    if (fileSize_ == 0)
        return 0;
    return static_cast<int32_t>(std::min<uint64_t>(100, bytesRead_ * 100 / fileSize_));
}

void FileSource::reportEnd(int32_t percent, bool stopped)
{
    if (endNotified_.exchange(true))
        return;
    if (callback_)
        callback_(kProgress, percent);
    if (progress_ != nullptr)
        progress_->setFileProgress(percent);
    if (stopped && callback_)
        callback_(kInputStopped, percent);
    if (callback_)
        callback_(kInputEnded, 0);
}

// The bytes come into the ring in steps of kBlockSize as far as progress goes, whatever the size
// of the read.
void FileSource::handedOn(size_t n)
{
    for (size_t step = 0; step < n; step += kBlockSize) {
        bytesRead_ += std::min(kBlockSize, n - step);
        reportProgress();
    }
}

size_t FileSource::readIntoRing(size_t want)
{
    // Read straight into the ring: no copy between the file and the demultiplexer.
    uint8_t* room = nullptr;
    const int32_t size = sink_->beginWrite(&room, static_cast<int32_t>(want), stop_);
    if (size <= 0)
        return 0;  // stopped while the ring was full
    const size_t n = std::fread(room, 1, static_cast<size_t>(size), file_);
    if (n > 0) {
        sink_->commitWrite(static_cast<int32_t>(n));
        handedOn(n);
    }
    return n;
}

bool FileSource::readPlannedPiece()
{
    const size_t piece = plan_[nextPiece_];
    nextPiece_ = (nextPiece_ + 1) % plan_.size();
    // One write of the whole piece: the demultiplexer sees none of it or all of it.
    pieceBuffer_.resize(piece);
    const size_t n = std::fread(pieceBuffer_.data(), 1, piece, file_);
    if (n == 0)
        return false;
    if (sink_->writeWaiting(pieceBuffer_.data(), static_cast<int32_t>(n), stop_) != 0)
        return false;
    handedOn(n);
    // Not the end of the input: the demultiplexer takes what it can of these bytes and waits.
    sink_->waitDrained(stop_);
    stallWhenPlanned();
    return !stop_.load();
}

void FileSource::stallWhenPlanned()
{
    if (stallAt_ == 0 || ++piecesTaken_ != stallAt_)
        return;
    if (stalled_)
        stalled_();
    std::unique_lock lock(stallMutex_);
    stallWake_.wait(lock, [this] { return stop_.load(); });
}

void FileSource::readLoop()
{
    fseeko(file_, 0, SEEK_SET);
    bytesRead_ = 0;
    stage_ = 0;
    while (!stop_.load()) {
        const bool more = plan_.empty() ? readIntoRing(kReadSize) > 0 : readPlannedPiece();
        if (more)
            continue;
        if (stop_.load())
            break;
        if (std::ferror(file_)) {
            debugPrint("orvane: Read error in %s at byte %" PRIu64 ": %s\n", path_.c_str(), bytesRead_,
                       std::strerror(errno));
            std::clearerr(file_);
        }
        const bool again = loop_.load();
        if (!again)
            sink_->markInputEnded();
        // Stopped during the drain: whoever stops the reader reports the end, once the
        // demultiplexer has let go of the input (close).
        if (!sink_->waitDrained(stop_) && stop_.load())
            break;
        reportEnd(100, false);
        if (!again || stop_.load())
            break;
        fseeko(file_, 0, SEEK_SET);
        bytesRead_ = 0;
    }
}

}  // namespace orv
