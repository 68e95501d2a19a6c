/*
 * Starts joinable POSIX threads and lets them be asked to stop. The Thread object and the running
 * thread share one State by reference count, so the name, entry and stop flag live until both are
 * done with them. Stopping is cooperative: requestStop only sets the flag, and the entry function
 * has to poll it and return.
 */
#include "engine/core/runtime/Thread.h"

#include <sched.h>

#include <cerrno>

namespace orv {

struct Thread::State {
    std::string name;
    std::function<void()> entry;
    std::atomic<bool> stop{false};
};

namespace {
// The stop flag of the Thread running on this thread (null on other threads).
thread_local const std::atomic<bool>* tCurrentStop = nullptr;
}  // namespace

void* Thread::run(void* arg)
{
    // The thread holds its own reference, so it may outlive its Thread object.
    std::unique_ptr<std::shared_ptr<State>> holder(static_cast<std::shared_ptr<State>*>(arg));
    std::shared_ptr<State> state = *holder;
    holder.reset();
    if (!state->name.empty())
        pthread_setname_np(pthread_self(), state->name.c_str());
    tCurrentStop = &state->stop;
    if (state->entry)
        state->entry();
    tCurrentStop = nullptr;
    return nullptr;
}

std::unique_ptr<Thread> Thread::start(std::string_view name, std::function<void()> entry, size_t stackBytes)
{
    auto state = std::make_shared<State>();
    // Linux limits a thread name to 16 bytes including its NUL; pthread_setname_np refuses a
    // longer one and leaves the name unset.
    state->name = std::string(name.substr(0, 15));
    state->entry = std::move(entry);

    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0)
        return nullptr;
    pthread_attr_setstacksize(&attr, stackBytes < kMinimumStackBytes ? kMinimumStackBytes : stackBytes);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_JOINABLE);
    // The default policy at the default priority, explicitly: never what a privileged creator had.
    pthread_attr_setinheritsched(&attr, PTHREAD_EXPLICIT_SCHED);
    pthread_attr_setschedpolicy(&attr, SCHED_OTHER);
    sched_param param{};
    param.sched_priority = 0;
    pthread_attr_setschedparam(&attr, &param);

    std::unique_ptr<Thread> thread(new Thread(state));
    // On the heap because start may return before run has copied it; run frees it, or start does
    // when creation fails.
    auto* arg = new std::shared_ptr<State>(state);
    int rc = pthread_create(&thread->handle_, &attr, &Thread::run, arg);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        delete arg;
        return nullptr;
    }
    // Set only after creation succeeds: the destructor detaches by this flag, and a handle that
    // was never created must not reach pthread_detach.
    thread->joinable_ = true;
    return thread;
}

Thread::~Thread()
{
    if (joinable_)
        pthread_detach(handle_);
}

int Thread::join()
{
    if (!joinable_)
        return EINVAL;
    if (pthread_equal(handle_, pthread_self()))
        return EDEADLK;
    int rc = pthread_join(handle_, nullptr);
    // A joined handle is no longer valid, so clearing the flag makes a second join return EINVAL
    // and the destructor skip its detach.
    if (rc == 0)
        joinable_ = false;
    return rc;
}

void Thread::requestStop()
{
    state_->stop.store(true);
}

bool Thread::stopRequested() const
{
    return state_->stop.load();
}

bool Thread::currentStopRequested()
{
    return tCurrentStop != nullptr && tCurrentStop->load();
}

const std::string& Thread::name() const
{
    return state_->name;
}

}  // namespace orv
