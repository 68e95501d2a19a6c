#include "desktop/controls/UiDispatcher.h"

#include <QCoreApplication>
#include <QThread>

namespace orv {

// One call of plain work.
class UiDispatcher::Work final : public Run {
public:
    explicit Work(std::function<void()> work) : work_(std::move(work)) {}
    void carryOut() override { work_(); }

private:
    std::function<void()> work_;
};

UiDispatcher::UiDispatcher() : receiver_(new QObject)
{
    if (auto* app = QCoreApplication::instance()) {
        QObject::connect(app, &QCoreApplication::aboutToQuit, receiver_, [this] { beginShutdown(); });
    }
}

UiDispatcher::~UiDispatcher()
{
    beginShutdown();
    delete receiver_;  // drops any turn still posted to it
}

bool UiDispatcher::onUiThread() const
{
    return QThread::currentThread() == receiver_->thread();
}

bool UiDispatcher::idle() const
{
    std::lock_guard lock(mutex_);
    return pending_.empty();
}

void UiDispatcher::run(std::function<void()> work)
{
    if (!work) {
        return;
    }
    call<Work>(nullptr, [&work] { return std::make_unique<Work>(std::move(work)); }, [](Work&) {});
}

void UiDispatcher::post(std::function<void()> work)
{
    if (shuttingDown() || !work) {
        return;
    }
    queue(nullptr, std::make_unique<Work>(std::move(work)));
}

void UiDispatcher::queue(const void* owner, std::unique_ptr<Run> run)
{
    run->calls = 1;
    {
        std::lock_guard lock(mutex_);
        pending_.push_back({owner, std::move(run)});
        if (turnAsked_) {
            return;
        }
        turnAsked_ = true;
    }
    askForTurn();
}

void UiDispatcher::askForTurn()
{
    // A posted call: the event loop takes it after what was posted before it, and a
    // call posted while a turn runs waits for the loop's next pass, so input and
    // paints come in between.
    QMetaObject::invokeMethod(receiver_, [this] { turn(); }, Qt::QueuedConnection);
}

void UiDispatcher::turn()
{
    std::size_t calls = 0;
    while (!shuttingDown() && carryOutNext(calls, kCallsPerTurn)) {
    }
    std::lock_guard lock(mutex_);
    if (pending_.empty() || shuttingDown()) {
        turnAsked_ = false;
        return;
    }
    askForTurn();
}

void UiDispatcher::drainAll()
{
    std::size_t calls = 0;
    while (!shuttingDown() && carryOutNext(calls, SIZE_MAX)) {
    }
}

bool UiDispatcher::carryOutNext(std::size_t& calls, std::size_t limit)
{
    std::unique_ptr<Run> run;
    {
        std::lock_guard lock(mutex_);
        if (pending_.empty()) {
            return false;
        }
        // The first run of a turn is always taken, so every turn moves on.
        const std::size_t next = pending_.front().run->calls;
        if (calls > 0 && next > limit - calls) {
            return false;
        }
        run = std::move(pending_.front().run);
        pending_.pop_front();
        calls += next;
    }
    runGuarded(*run);
    return true;
}

void UiDispatcher::beginShutdown()
{
    shutdown_.store(true, std::memory_order_release);
    std::deque<Queued> dropped;
    std::lock_guard lock(mutex_);
    dropped.swap(pending_);
}

void UiDispatcher::runGuarded(Run& run)
{
    // A failure inside one widget update is dropped; the engine goes on. Calls made
    // from inside the run on this thread run at once.
    const bool outer = !carryingOut_;
    carryingOut_ = true;
    try {
        run.carryOut();
    } catch (...) {
    }
    if (outer) {
        carryingOut_ = false;
    }
}

} // namespace orv
