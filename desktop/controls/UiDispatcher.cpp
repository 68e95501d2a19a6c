#include "desktop/controls/UiDispatcher.h"

#include <QCoreApplication>
#include <QThread>

namespace orv {

UiDispatcher::UiDispatcher() : receiver_(new QObject)
{
    if (auto* app = QCoreApplication::instance()) {
        QObject::connect(app, &QCoreApplication::aboutToQuit, receiver_, [this] { beginShutdown(); });
    }
}

UiDispatcher::~UiDispatcher()
{
    beginShutdown();
    delete receiver_;  // drops any drain still posted to it
}

bool UiDispatcher::onUiThread() const
{
    return QThread::currentThread() == receiver_->thread();
}

void UiDispatcher::run(std::function<void()> work)
{
    if (shuttingDown() || !work) {
        return;
    }
    if (onUiThread()) {
        drain();
        if (!shuttingDown()) {
            runGuarded(work);
        }
        return;
    }
    bool post = false;
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(work));
        if (!drainPosted_) {
            drainPosted_ = true;
            post = true;
        }
    }
    if (post) {
        QMetaObject::invokeMethod(receiver_, [this] { drain(); }, Qt::QueuedConnection);
    }
}

void UiDispatcher::drain()
{
    if (!onUiThread()) {
        return;
    }
    // Work queued while a batch runs lands in pending_ and is taken by the next
    // pass of this loop, so a drain leaves nothing behind.
    for (;;) {
        std::deque<std::function<void()>> batch;
        {
            std::lock_guard lock(mutex_);
            if (pending_.empty()) {
                drainPosted_ = false;
                return;
            }
            batch.swap(pending_);
        }
        for (const auto& work : batch) {
            if (shuttingDown()) {
                return;
            }
            runGuarded(work);
        }
    }
}

void UiDispatcher::beginShutdown()
{
    shutdown_.store(true, std::memory_order_release);
    std::deque<std::function<void()>> dropped;
    std::lock_guard lock(mutex_);
    dropped.swap(pending_);
}

void UiDispatcher::runGuarded(const std::function<void()>& work)
{
    // A failure inside one widget update is dropped; the engine goes on.
    try {
        work();
    } catch (...) {
    }
}

} // namespace orv
