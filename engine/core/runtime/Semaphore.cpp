/*
 * Counts units under a mutex and lets takers sleep on a condition variable until post adds one.
 */
#include "engine/core/runtime/Semaphore.h"

#include <chrono>

namespace orv {

int Semaphore::wait()
{
    std::unique_lock lock(mutex_);
    // The count is tested again after each wake-up, which may be spurious or come after another
    // thread took the unit.
    available_.wait(lock, [this] { return count_ > 0; });
    --count_;
    return 0;
}

int Semaphore::timedWait(int ms)
{
    std::unique_lock lock(mutex_);
    if (!available_.wait_for(lock, std::chrono::milliseconds(ms < 0 ? 0 : ms), [this] { return count_ > 0; }))
        return -1;
    --count_;
    return 0;
}

int Semaphore::tryWait()
{
    std::lock_guard lock(mutex_);
    if (count_ == 0)
        return -1;
    --count_;
    return 0;
}

int Semaphore::post()
{
    {
        std::lock_guard lock(mutex_);
        ++count_;
    }
    available_.notify_one();
    return 0;
}

}  // namespace orv
