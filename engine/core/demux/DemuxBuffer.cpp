/*
 * Carries records from a shared ring to a dispatch thread and unpacks each record's header into
 * the caller's variables. readSection also turns the match ids in the header into filter handles
 * through the registry. The queue set last is remembered for the destructor, so it must outlive
 * the buffer.
 */
#include "engine/core/demux/DemuxBuffer.h"

#include "engine/core/demux/DemuxFilterRegistry.h"
#include "engine/core/runtime/PointerQueue.h"

namespace orv {

DemuxBuffer::DemuxBuffer(DemuxFilterRegistry* registry, size_t size, Kind kind)
    : registry_(registry), kind_(kind), ring_(std::make_shared<RecordRing>(size))
{
}

void DemuxBuffer::setNotifyQueue(PointerQueue* queue)
{
    queue_.store(queue, std::memory_order_release);
    ring_->setNotifyTarget(queue, this);
}

void DemuxBuffer::clearNotifyQueue()
{
    // queue_ keeps its value, because entries pushed earlier may still wait there and the
    // destructor has to remove them.
    ring_->setNotifyTarget(nullptr, nullptr);
}

DemuxBuffer::~DemuxBuffer()
{
    // The ring may outlive the buffer in a pending write: it must not call back into it.
    ring_->close();
    ring_->setNotifyTarget(nullptr, nullptr);
    // Removal follows the clearing of the target; the other way round, a write in between could
    // queue this pointer again.
    if (PointerQueue* queue = queue_.load(std::memory_order_acquire))
        queue->removeValue(this);
}

int DemuxBuffer::readSection(FilterHandle** ownersOut, size_t maxOwners, size_t& count, int& crcOk, uint16_t& pid,
                             uint8_t* buffer, size_t capacity, uint32_t& length)
{
    count = 0;
    crcOk = 1;
    pid = 0x1FFF;
    RecordHeader header;
    const int result = ring_->read(header, buffer, capacity, length);
    if (result != 0)
        return result;
    pid = header.pid;
    crcOk = header.crcOk;
    // The ids are resolved only at reading time, so a spec released since the section was written
    // yields no owner.
    if (registry_ != nullptr && ownersOut != nullptr)
        count = registry_->ownersOf(header.ids, header.idCount, ownersOut, maxOwners);
    return 0;
}

int DemuxBuffer::readPes(uint16_t& pid, uint8_t* buffer, size_t capacity, uint32_t& length, uint32_t& pcrBaseHigh,
                         uint8_t& pcrBaseLowBit, uint16_t& pcrExtension, uint16_t& delayMs, PtsSpacing& ptsSpacing)
{
    RecordHeader header;
    const int result = ring_->read(header, buffer, capacity, length);
    pid = result == 0 ? header.pid : 0x1FFF;
    pcrBaseHigh = header.pcrBaseHigh;
    pcrBaseLowBit = header.pcrBaseLowBit;
    pcrExtension = header.pcrExtension;
    delayMs = header.delayMs;
    ptsSpacing = result == 0 ? header.ptsSpacing : PtsSpacing{};
    return result;
}

} // namespace orv
