#pragma once

#include <cstdint>

#include "orvane/Export.h"

namespace orv {

// Why a scan ended. The engine produces no other value.
enum class OrvaneScanCompleteReason : int32_t {
    Completed = 0,     // the scan read its input to the end
    Aborted = 2,       // the user aborted the scan
    LowDiskSpace = 4,  // refused: the output drive has less than 2048 MiB free
};

// The one event object that lives inside a listener. waitEvent and pollEvent
// refill it and return it; its content is overwritten by the next successful
// read. The operations are called by position; their order is part of the
// contract.
class ORVANE_API OrvaneScanEvent {
public:
    // The kind of the event: always 0.
    virtual int32_t reserved0() = 0;
    // The results of the input are being saved.
    virtual uint8_t isSaving() = 0;
    // The scan is over; this is its last event.
    virtual uint8_t isFinished() = 0;
    // Aborted when the user aborted, else LowDiskSpace when the scan was refused, else Completed.
    virtual OrvaneScanCompleteReason getCompleteReason() = 0;
    // Inputs of the scan (at least 1).
    virtual int32_t getFileTotal() = 0;
    // Inputs finished.
    virtual int32_t getFileCount() = 0;
    // Name of the input being scanned, at most 255 characters; never null.
    virtual const char* getFilename() = 0;
    // Progress in percent, 0..100.
    virtual int32_t getPercent() = 0;
    // Error violations counted so far.
    virtual int32_t getViolations() = 0;
    // Items (tables) scanned so far.
    virtual int32_t getItemsScanned() = 0;
    // Always 23200.
    virtual int32_t reserved10() = 0;
    // The output folder the scan waits for, held by another program, at most 511 characters: the
    // scan begins once that program lets it go, or ends on an abort without having begun. Empty
    // when the scan waits for none; never null.
    virtual const char* getWaitingFolder() = 0;

protected:
    OrvaneScanEvent() = default;
    virtual ~OrvaneScanEvent() = default;
    OrvaneScanEvent(const OrvaneScanEvent&) = default;
    OrvaneScanEvent& operator=(const OrvaneScanEvent&) = default;
};

// The per-scan event queue. The engine's scan progress posts one event carrying
// the whole progress after each change; one reader thread of the caller takes
// them out. At most 64 events are pending; further events are dropped, except
// the scan's final (finished) event, which always gets in.
class ORVANE_API OrvaneScanEventListener {
public:
    // Queues one event: 0, or -1 when it was dropped. A null fileName keeps the
    // name that the queue entry held before; a null waitingFolder is none.
    virtual int32_t postEvent(uint8_t saving, uint8_t finished, uint8_t aborted, uint8_t diskFull,
                              int32_t filesDone, int32_t filesTotal, const char* fileName,
                              int32_t percent, int32_t itemsScanned, int32_t violations,
                              const char* waitingFolder) = 0;
    // Waits (without a time limit; timeoutMs is not used) until an event is
    // pending or flushEvents is called; the event object, or null when woken
    // with nothing pending.
    virtual OrvaneScanEvent* waitEvent(int32_t timeoutMs) = 0;
    // The event object, or null when nothing is pending; never waits.
    virtual OrvaneScanEvent* pollEvent() = 0;
    // Drops every pending event and wakes a waiting reader; 0.
    virtual int32_t flushEvents() = 0;
    // Does nothing: a listener handed to the engine stays valid for the life of
    // the process.
    virtual void release() = 0;

protected:
    OrvaneScanEventListener() = default;
    virtual ~OrvaneScanEventListener() = default;
    OrvaneScanEventListener(const OrvaneScanEventListener&) = default;
    OrvaneScanEventListener& operator=(const OrvaneScanEventListener&) = default;
};

// A new, empty listener; null when memory runs out. Exported by the engine library.
extern "C" ORVANE_API OrvaneScanEventListener* newOrvaneScanEventListener();

} // namespace orv
