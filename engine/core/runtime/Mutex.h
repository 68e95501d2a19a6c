#pragma once

#include <pthread.h>

namespace orv {

// A plain mutex with POSIX results (0 on success), usable with std::lock_guard.
class Mutex {
public:
    Mutex() { pthread_mutex_init(&mutex_, nullptr); }
    ~Mutex() { pthread_mutex_destroy(&mutex_); }
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    int lock() { return pthread_mutex_lock(&mutex_); }
    int unlock() { return pthread_mutex_unlock(&mutex_); }
    // 0 when taken, EBUSY when another thread holds it.
    int tryLock() { return pthread_mutex_trylock(&mutex_); }
    bool try_lock() { return tryLock() == 0; }

private:
    pthread_mutex_t mutex_;
};

}  // namespace orv
