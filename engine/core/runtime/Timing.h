#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace orv {

// One waiting time of the engine (a poll, a retry, a drain or settle step).
//
// Every sleep and timed wait of the engine takes its length from one of these, so the whole engine
// can be made faster at once: tests set a global scale (timing::setScale, or timing::ScopedScale)
// or override single settings. The default is the production value in milliseconds.
class TimingSetting {
public:
    constexpr explicit TimingSetting(uint32_t defaultMs) : defaultMs_(defaultMs) {}
    TimingSetting(const TimingSetting&) = delete;
    TimingSetting& operator=(const TimingSetting&) = delete;

    // The length to wait: the override when one is set, else the default times the global scale.
    // A non-zero default never scales below 50 microseconds, so polling loops never spin.
    std::chrono::microseconds duration() const;
    // duration() in whole milliseconds, rounded up (at least 1 for a non-zero default).
    uint32_t ms() const;
    uint32_t defaultMs() const { return defaultMs_; }

    // Overrides the scaled value (not scaled itself) until restore().
    void set(std::chrono::microseconds value);
    void restore();

private:
    const uint32_t defaultMs_;
    // -1: no override; else microseconds.
    std::atomic<int64_t> overrideUs_{-1};
};

namespace timing {

// --- Demultiplexing and filters ---
// A consumer's message queue is full: the section dispatch thread waits this long before it tries
// to post a section notification again, kSectionQueueRetries times in all.
inline TimingSetting sectionQueueRetry{500};
inline constexpr int kSectionQueueRetries = 5;
// The record ring of a PID's demux buffer is full: the demux read thread waits this long for the
// section dispatch thread to make room, kRecordRingRetries times in all.
inline TimingSetting recordRingRetry{500};
inline constexpr int kRecordRingRetries = 5;
// The demux read thread found no packet (or could not route one).
inline TimingSetting demuxIdlePoll{1};
// A stream handler's worker is woken per batch of records (see WakeBatching.h); while the input
// keeps its producer busy, a record of a quiet PID waits at most this long for the wake-up.
inline TimingSetting wakeDelayLimit{10};

// --- File input ---
// The byte ring refused a block: the file reader waits this long and tries again.
inline TimingSetting readerRingFullPoll{1};
// At the end of the file the reader gives the demultiplexer time to empty the ring: one first wait,
// then up to kReaderDrainSteps more while bytes are still unread.
inline TimingSetting readerDrainFirst{1000};
inline TimingSetting readerDrainStep{1000};
inline constexpr int kReaderDrainSteps = 5;
// An input stopped before its end (an abort): the demultiplexer is given this long to finish
// routing the packet it holds before the input is reported ended and its figures are read.
inline TimingSetting readerStopLimit{2000};
// "DemodPoll": the idle frontend poll.
inline TimingSetting demodPoll{2000};

// --- Searcher ---
// How often the scan runner looks at the read progress while it waits for the end of the input.
inline TimingSetting searcherProgressPoll{1000};
// After the end of the input: one first wait, then up to kSearcherSettleSteps more until no new
// table arrived during one step.
inline TimingSetting searcherSettleFirst{1000};
inline TimingSetting searcherSettleStep{500};
inline constexpr int kSearcherSettleSteps = 8;

// In step with the demultiplexer, the demux read thread waits for the "Searcher" thread to handle
// the tables the last sections completed; after this long it goes on without (a listener that never
// returns must not stop the input for good).
inline TimingSetting tableHandOffLimit{30000};

// --- SI cache ---
// Unit of the per-table fetch limits (2 to 10 units) of a blocking table fetch.
inline TimingSetting tableFetchUnit{1000};
// At the end of the input the PID filter manager is given this long to hand every section and PES
// packet it holds on to the filters before the tables settle and the stream handlers stop; a
// packet still held then never reaches its handler.
inline TimingSetting filterDrainLimit{10000};

// --- Platform ---
// One tick of the timer service.
inline TimingSetting timerTick{10};

// Global scale of every setting that has no override (1.0 in production). Tests use small values
// such as 0.001 to make end-to-end runs take milliseconds.
void setScale(double scale);
double scale();

// Sets a scale for the life of the object and puts the previous one back afterwards.
class ScopedScale {
public:
    explicit ScopedScale(double scale) : previous_(timing::scale()) { setScale(scale); }
    ~ScopedScale() { setScale(previous_); }
    ScopedScale(const ScopedScale&) = delete;
    ScopedScale& operator=(const ScopedScale&) = delete;

private:
    double previous_;
};

// Sleeps the calling thread for the setting's current length.
void sleepFor(const TimingSetting& setting);

}  // namespace timing
}  // namespace orv
