/*
 * Keeps the running scan's counters and marks and turns them into a percent for the listener.
 * Changes to the state run under the mutex and mostly end in postLocked, which expects that lock
 * to be held. A scan starts with reset; setFileProgress and nextFile then advance the percent, and
 * complete closes the count. Once the done count has reached the total, setFileProgress, nextFile
 * and rescale change nothing until the next reset.
 */
#include "engine/core/engine/ScanProgress.h"

#include <algorithm>

#include "engine/core/common/BoundedText.h"

namespace orv {

void ScanProgress::postLocked()
{
    // Read once, so the null test and the call use the same pointer even if setListener stores
    // another in between.
    OrvaneScanEventListener* listener = listener_.load();
    if (listener == nullptr)
        return;
    // A dropped event is not retried: the next one carries the whole state again.
    listener->postEvent(s_.saving, s_.finished, s_.aborted, s_.diskFull, s_.filesDone, s_.filesTotal,
                        s_.fileName.c_str(), s_.percent, s_.itemsScanned, s_.violations,
                        s_.waitingFolder.c_str());
}

void ScanProgress::setListener(OrvaneScanEventListener* listener)
{
    listener_.store(listener);
}

void ScanProgress::reset(int32_t total)
{
    std::lock_guard lock(mutex_);
    s_.filesTotal = total == 0 ? 1 : total;
    s_.filesDone = 0;
    s_.percent = 0;
    s_.saving = 0;
    s_.finished = 0;
    s_.aborted = 0;
    aborted_.store(false, std::memory_order_release);
    s_.diskFull = 0;
    s_.itemsScanned = 0;
    s_.violations = 0;
    s_.waitingFolder.clear();
    // Whole percent: 3 inputs give 33 each, and more than 100 give 0, so then the percent moves
    // only when an input ends.
    s_.percentPerFile = s_.filesTotal != 0 ? 100 / s_.filesTotal : 0;
}

void ScanProgress::setFileProgress(int32_t filePercent)
{
    std::lock_guard lock(mutex_);
    if (s_.filesDone >= s_.filesTotal)
        return;
    const int64_t capped = std::min<int64_t>(filePercent, 100);
    // With 1 of 3 inputs done and the current one half read: 100 / 3 + 33 * 50 / 100 = 33 + 16 =
    // 49.
    const int64_t p = int64_t{s_.filesDone} * 100 / s_.filesTotal + int64_t{s_.percentPerFile} * capped / 100;
    s_.percent = static_cast<uint8_t>(std::clamp<int64_t>(p, 0, 100));
    postLocked();
}

void ScanProgress::setFileName(const char* name)
{
    if (name == nullptr)
        return;
    std::lock_guard lock(mutex_);
    s_.fileName = boundedString(name, kMaxPathChars);
    postLocked();
}

void ScanProgress::addItem()
{
    std::lock_guard lock(mutex_);
    ++s_.itemsScanned;
    postLocked();
}

void ScanProgress::addViolation()
{
    std::lock_guard lock(mutex_);
    ++s_.violations;
    postLocked();
}

void ScanProgress::nextFile()
{
    std::lock_guard lock(mutex_);
    if (s_.filesDone >= s_.filesTotal)
        return;
    ++s_.filesDone;
    // An aborted input was not read to its end: the percent stays the one it reached.
    if (!s_.aborted) {
        const int64_t p = int64_t{s_.filesDone} * 100 / s_.filesTotal;
        s_.percent = static_cast<uint8_t>(std::clamp<int64_t>(p, 0, 100));
    }
    postLocked();
}

void ScanProgress::rescale(int32_t n)
{
    std::lock_guard lock(mutex_);
    if (s_.filesTotal <= s_.filesDone)
        return;
    // Keeps the share already done: 1 of 4 done with n = 6 gives a total of 4 * 6 / 3 = 8 and 2
    // done, so 6 remain and each input counts 12 percent. The return above keeps the divisor over
    // zero.
    const int64_t newTotal = int64_t{s_.filesTotal} * n / (s_.filesTotal - s_.filesDone);
    s_.filesDone = static_cast<int32_t>(int64_t{s_.filesDone} * newTotal / s_.filesTotal);
    s_.filesTotal = static_cast<int32_t>(newTotal);
    if (newTotal != 0)
        s_.percentPerFile = static_cast<int32_t>(100 / newTotal);
}

uint8_t ScanProgress::getPercent()
{
    std::lock_guard lock(mutex_);
    return s_.percent;
}

void ScanProgress::setSaving()
{
    std::lock_guard lock(mutex_);
    s_.saving = 1;
    postLocked();
}

void ScanProgress::complete()
{
    std::lock_guard lock(mutex_);
    s_.filesDone = s_.filesTotal;
    s_.finished = 1;
    s_.saving = 0;
    // An aborted scan ends at the percent it reached.
    if (!s_.aborted)
        s_.percent = s_.filesTotal == 0 ? 0 : 100;
    postLocked();
}

void ScanProgress::setAborted()
{
    std::lock_guard lock(mutex_);
    s_.aborted = 1;
    // Mirrors the mark for isAborted, which takes no lock; reset must clear both together.
    aborted_.store(true, std::memory_order_release);
}

void ScanProgress::setDiskFull()
{
    std::lock_guard lock(mutex_);
    s_.diskFull = 1;
}

void ScanProgress::setViolationsTo1000()
{
    std::lock_guard lock(mutex_);
    s_.violations = 1000;
    postLocked();
}

void ScanProgress::setWaitingFolder(const std::string& folder)
{
    std::lock_guard lock(mutex_);
    s_.waitingFolder = boundedString(folder.c_str(), kMaxPathChars);
    // Posted for an empty folder too, so the reader sees that the wait has ended.
    postLocked();
}

ScanProgress::State ScanProgress::state()
{
    std::lock_guard lock(mutex_);
    return s_;
}

} // namespace orv
