/*
 * Keeps a fixed table of id and path pairs and drives one file source over the ring with them.
 * open() makes the source, select() closes the old input and opens the file of an id, and start()
 * begins the reading. The source's reports come back through relay(), which records where a
 * stopped input was cut and passes progress and the end on to the callback. The cut has a mutex of
 * its own.
 */
#include "engine/core/scan/InputFileList.h"

#include <cstring>

#include "engine/core/demux/DemuxPorts.h"
#include "engine/core/scan/PacketRingBuffer.h"

namespace orv {

InputFileList::InputFileList(ScanProgress* progress, PcrDumpControl* pcrDumps, TableRepetitionMonitorPort* monitor)
    : pcrDumps_(pcrDumps), monitor_(monitor), progress_(progress)
{
}

InputFileList::~InputFileList() = default;

int InputFileList::open(PacketRingBuffer* sink)
{
    if (sink == nullptr)
        return 0;
    fileSource_ = std::make_unique<FileSource>(sink, progress_);
    fileSource_->setProgressCallback([this](int32_t code, int32_t value) { relay(code, value); });
    return 0;
}

// Without a file source the setting is not remembered, so it has to follow open().
int InputFileList::setLoop(uint8_t on)
{
    if (fileSource_)
        fileSource_->setLoop(on);
    return 0;
}

int InputFileList::clear()
{
    for (Entry& entry : entries_)
        entry = Entry{};
    if (fileSource_)
        fileSource_->clearAbort();
    return 0;
}

int InputFileList::add(int32_t id, const char* path)
{
    if (path == nullptr || std::strlen(path) > kMaxPath)
        return -1;
    // The old entry is freed before a free one is looked for, so an id can be registered again
    // even when the table is full.
    for (Entry& entry : entries_)
        if (entry.used && entry.id == id)
            entry = Entry{};
    for (Entry& entry : entries_) {
        if (!entry.used) {
            entry.used = true;
            entry.id = id;
            entry.path = path;
            return 0;
        }
    }
    return -1;
}

void InputFileList::endDumps()
{
    if (pcrDumps_ != nullptr)
        pcrDumps_->endDump();
}

int InputFileList::select(int32_t id)
{
    if (!fileSource_)
        return -1;
    // Closed before the cut is cleared: closing a running reader reports its stop through relay(),
    // which sets cut_ for the old input.
    fileSource_->close();
    selected_ = false;
    {
        std::lock_guard lock(cutMutex_);
        cut_.reset();
    }
    const Entry* found = nullptr;
    for (const Entry& entry : entries_)
        if (entry.used && entry.id == id) {
            found = &entry;
            break;
        }
    if (found == nullptr) {
        endDumps();
        return -1;
    }
    if (fileSource_->open(found->path.c_str()) != 0)
        return -1;
    if (pcrDumps_ != nullptr)
        pcrDumps_->beginDump(found->path.c_str());
    currentId_ = id;
    selected_ = true;
    return 0;
}

int InputFileList::start()
{
    if (!fileSource_ || fileSource_->start() != 0)
        return -1;
    // stop() clears this mark but leaves the file open and currentId_ as it was, so a start after
    // it reads the same file from its beginning.
    selected_ = true;
    return 0;
}

int InputFileList::stop()
{
    if (!fileSource_)
        return -1;
    fileSource_->close();
    endDumps();
    selected_ = false;
    return 0;
}

int InputFileList::stopAndForget()
{
    if (!fileSource_)
        return -1;
    fileSource_->abortInput();
    endDumps();
    return 0;
}

int InputFileList::setProgressCallback(ProgressCallback callback)
{
    callback_ = std::move(callback);
    return 0;
}

void InputFileList::relay(int32_t code, int32_t value)
{
    // The tuner hears only of progress and the end. A stopped input ends where its routing did:
    // the cut is taken here, once the reader has stopped and the demux read thread routes no more
    // of it. The monitor says where a table was last sent before the end it was told.
    if (code == FileSource::kInputStopped) {
        // Asked before cutMutex_ is taken, so the lock covers only the copy. Without a cut source
        // the cut still carries the bytes read.
        StopCut cut = cutSource_ ? cutSource_() : StopCut{};
        cut.bytesRead = fileSource_ ? fileSource_->bytesHandedOn() : 0;
        {
            std::lock_guard lock(cutMutex_);
            cut_ = cut;
        }
        if (monitor_ != nullptr)
            monitor_->markInputStopped();
    }
    if ((code == FileSource::kInputEnded || code == FileSource::kProgress) && callback_)
        callback_(code, value);
}

std::optional<StopCut> InputFileList::stopCut() const
{
    std::lock_guard lock(cutMutex_);
    return cut_;
}

const char* InputFileList::currentPath() const
{
    if (!selected_)
        return "";
    for (const Entry& entry : entries_)
        if (entry.used && entry.id == currentId_)
            return entry.path.c_str();
    // Reached when clear() has freed the selected entry, as it leaves selected_ set.
    return "";
}

}  // namespace orv
