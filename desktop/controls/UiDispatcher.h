#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include <QObject>
#include <QPointer>

namespace orv {

// Carries widget work onto the user-interface thread for the views that the
// engine writes into from its own threads.
//
// A call from any thread but the user-interface thread is queued and returns at
// once: an engine thread never waits for the user-interface thread, so it can
// neither stall on a busy window nor deadlock with a window that waits for the
// engine. Calls for one control that come one after another are kept together in
// a run (the rows of one list, the nodes of the tree), which the control takes in
// one go. The user-interface thread carries the queue out in turns of its event
// loop, at most kCallsPerTurn calls a turn: what is queued past them waits for the
// next turn, behind whatever the loop was asked meanwhile (a paint, a resize, a
// click on "Abort Scan"). So the window answers however many rows and nodes a
// scan writes, and reads them at its own pace. Nothing queued is dropped until
// shutdown, and the order of the calls is the order on the screen.
//
// A call made on the user-interface thread runs at once, after any work still
// queued from other threads (or, from inside a run being carried out, at once).
//
// Once shutdown has begun (beginShutdown, or the application's aboutToQuit),
// every call returns at once and queued work is discarded.
//
// Make it on the user-interface thread and keep it as long as any view that uses
// it may be called, in practice until the process ends.
class UiDispatcher {
public:
    // The calls one turn of the event loop carries out at most (a few milliseconds
    // of work: a call adds one row or one node, or changes one).
    static constexpr std::size_t kCallsPerTurn = 4096;
    // The calls a run holds at most; a turn carries out whole runs.
    static constexpr std::size_t kCallsPerRun = 512;

    UiDispatcher();
    ~UiDispatcher();
    UiDispatcher(const UiDispatcher&) = delete;
    UiDispatcher& operator=(const UiDispatcher&) = delete;

    // Runs work on the user-interface thread: now when called there, else queued.
    void run(std::function<void()> work);

    // Hands one call for a control to the user-interface thread, as an item that the
    // control's takeAll carries out together with the items of the calls for it that
    // come right after (a run). `owner` (the control's adapter) tells the runs of one
    // control from another's. Called on the user-interface thread, the item is carried
    // out at once. A control gone by then (the window closed) takes nothing.
    template <class Control, class Item>
    void hand(const void* owner, const QPointer<Control>& control, void (Control::*takeAll)(std::span<const Item>),
              Item item);

    // Queues work behind everything queued so far, also when called on the
    // user-interface thread: it runs in its turn, once the window has shown all that
    // came before it (the end of a scan waits for the scan's rows and nodes).
    void post(std::function<void()> work);

    // True on the thread that made the dispatcher.
    bool onUiThread() const;

    // True when nothing is queued.
    bool idle() const;

    // From now on every call returns at once; queued work is discarded.
    void beginShutdown();
    bool shuttingDown() const { return shutdown_.load(std::memory_order_acquire); }

private:
    // Calls kept together: taken on the calling thread, carried out in one go on the
    // user-interface thread.
    class Run {
    public:
        virtual ~Run() = default;
        virtual void carryOut() = 0;
        std::size_t calls = 0;
    };
    // The items of a run for one control.
    template <class Control, class Item>
    class ItemRun final : public Run {
    public:
        using TakeAll = void (Control::*)(std::span<const Item>);
        ItemRun(QPointer<Control> control, TakeAll takeAll) : control_(std::move(control)), takeAll_(takeAll) {}
        void add(Item item) { items_.push_back(std::move(item)); }
        void carryOut() override
        {
            if (control_) {
                ((*control_).*takeAll_)(items_);
            }
        }

    private:
        QPointer<Control> control_;
        TakeAll takeAll_;
        std::vector<Item> items_;
    };
    struct Queued {
        const void* owner;  // null: never joined by another call
        std::unique_ptr<Run> run;
    };
    class Work;

    // Hands one call over: take(run) stores it in the run at the back of the queue when
    // that run is owner's (not null) and has room, else in a new run made by make().
    // take runs under the queue's lock: it only moves a prepared call in.
    template <class R, class Make, class Take>
    void call(const void* owner, Make make, Take take);
    // Queues a run; asks the user-interface thread for a turn when it has none coming.
    void queue(const void* owner, std::unique_ptr<Run> run);
    void askForTurn();
    // One turn: whole runs, at most kCallsPerTurn calls; asks for another when work is left.
    void turn();
    // Everything queued, at once (before a call made on the user-interface thread).
    void drainAll();
    // Carries out the run at the front; false when nothing is queued.
    bool carryOutNext(std::size_t& calls, std::size_t limit);
    void runGuarded(Run& run);

    QObject* receiver_;  // lives on the user-interface thread
    std::atomic<bool> shutdown_{false};
    bool carryingOut_ = false;  // user-interface thread only
    mutable std::mutex mutex_;
    std::deque<Queued> pending_;  // guarded by mutex_
    bool turnAsked_ = false;      // guarded by mutex_
};

template <class R, class Make, class Take>
void UiDispatcher::call(const void* owner, Make make, Take take)
{
    if (shuttingDown()) {
        return;
    }
    if (onUiThread()) {
        std::unique_ptr<R> run = make();
        take(*run);
        if (!carryingOut_) {
            drainAll();
        }
        if (!shuttingDown()) {
            runGuarded(*run);
        }
        return;
    }
    {
        std::lock_guard lock(mutex_);
        if (owner != nullptr && !pending_.empty() && pending_.back().owner == owner &&
            pending_.back().run->calls < kCallsPerRun) {
            take(static_cast<R&>(*pending_.back().run));
            ++pending_.back().run->calls;
            return;
        }
    }
    std::unique_ptr<R> run = make();
    take(*run);
    queue(owner, std::move(run));
}

template <class Control, class Item>
void UiDispatcher::hand(const void* owner, const QPointer<Control>& control,
                        void (Control::*takeAll)(std::span<const Item>), Item item)
{
    using R = ItemRun<Control, Item>;
    call<R>(
        owner, [&control, takeAll] { return std::make_unique<R>(control, takeAll); },
        [&item](R& run) { run.add(std::move(item)); });
}

} // namespace orv
