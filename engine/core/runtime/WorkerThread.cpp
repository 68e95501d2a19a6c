#include "engine/core/runtime/WorkerThread.h"

#include <sys/mman.h>
#include <unistd.h>

#include <mutex>
#include <vector>

namespace orv {

namespace {

// The stacks of the process's worker threads: each kStackBytes of usable memory above one guard
// page, made on first need and never unmapped (see WorkerThread.h).
class StackPool {
public:
    static StackPool& instance()
    {
        // Never destroyed: a worker joined while the process exits may still give its stack back.
        static StackPool* pool = new StackPool;
        return *pool;
    }

    // The lowest usable address of a free stack; null when none could be made.
    void* take()
    {
        {
            std::lock_guard lock(mutex_);
            if (!free_.empty()) {
                void* stack = free_.back();
                free_.pop_back();
                return stack;
            }
        }
        const size_t guard = pageBytes();
        void* mapped = mmap(nullptr, guard + WorkerThread::kStackBytes, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
        if (mapped == MAP_FAILED)
            return nullptr;
        // A thread that overruns its stack faults on the guard page rather than writing below it.
        if (mprotect(mapped, guard, PROT_NONE) != 0) {
            munmap(mapped, guard + WorkerThread::kStackBytes);
            return nullptr;
        }
        std::lock_guard lock(mutex_);
        ++made_;
        return static_cast<char*>(mapped) + guard;
    }
    void give(void* stack)
    {
        std::lock_guard lock(mutex_);
        free_.push_back(stack);
    }
    size_t made() const
    {
        std::lock_guard lock(mutex_);
        return made_;
    }
    size_t freeCount() const
    {
        std::lock_guard lock(mutex_);
        return free_.size();
    }

private:
    static size_t pageBytes()
    {
        const long page = sysconf(_SC_PAGESIZE);
        return page > 0 ? size_t(page) : size_t{4096};
    }

    mutable std::mutex mutex_;
    std::vector<void*> free_;
    size_t made_ = 0;
};

}  // namespace

bool WorkerThread::start(std::function<void()> entry)
{
    if (joinable())
        return false;
    void* stack = StackPool::instance().take();
    if (stack == nullptr)
        return false;
    entry_ = std::move(entry);
    pthread_attr_t attr;
    bool made = false;
    if (pthread_attr_init(&attr) == 0) {
        made = pthread_attr_setstack(&attr, stack, kStackBytes) == 0 &&
               pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_JOINABLE) == 0 &&
               pthread_create(&handle_, &attr, &WorkerThread::run, this) == 0;
        pthread_attr_destroy(&attr);
    }
    if (!made) {
        StackPool::instance().give(stack);
        entry_ = nullptr;
        return false;
    }
    stack_ = stack;
    return true;
}

void WorkerThread::join()
{
    if (!joinable())
        return;
    pthread_join(handle_, nullptr);
    // Once the join returns the thread is gone, and so is its use of the stack.
    StackPool::instance().give(stack_);
    stack_ = nullptr;
    entry_ = nullptr;
}

void* WorkerThread::run(void* self)
{
    static_cast<WorkerThread*>(self)->entry_();
    return nullptr;
}

size_t WorkerThread::stacksMade()
{
    return StackPool::instance().made();
}

size_t WorkerThread::stacksFree()
{
    return StackPool::instance().freeCount();
}

}  // namespace orv
