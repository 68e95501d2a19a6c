#include "engine/core/common/OpenFileBudget.h"

#include <algorithm>

#include "engine/core/common/OutputFile.h"

namespace orv {

OpenFileBudget& OpenFileBudget::dumpFiles()
{
    static OpenFileBudget budget(kDumpFileLimit);
    return budget;
}

void OpenFileBudget::reserve(Member& member)
{
    std::lock_guard lock(mutex_);
    if (member.open_)
        return;
    while (open_.size() >= limit_)
        if (!evictOne(member))
            break;
    member.open_ = true;
    open_.push_back(&member);
    peak_ = std::max(peak_, open_.size());
}

void OpenFileBudget::release(Member& member)
{
    std::lock_guard lock(mutex_);
    if (!member.open_)
        return;
    member.open_ = false;
    open_.erase(std::find(open_.begin(), open_.end(), &member));
}

bool OpenFileBudget::evictOne(Member& keep)
{
    // Oldest first; a member busy with its file right now is passed over.
    std::vector<Member*> byAge;
    byAge.reserve(open_.size());
    for (Member* m : open_)
        if (m != &keep)
            byAge.push_back(m);
    std::sort(byAge.begin(), byAge.end(), [](const Member* a, const Member* b) {
        return a->lastUse_.load(std::memory_order_relaxed) < b->lastUse_.load(std::memory_order_relaxed);
    });
    for (Member* victim : byAge) {
        std::unique_lock victimLock(victim->fileMutex_, std::try_to_lock);
        if (!victimLock.owns_lock())
            continue;
        if (OutputFile* file = victim->openFile())
            file->suspend();  // a failure is reported by the file itself; it is closed either way
        victim->open_ = false;
        open_.erase(std::find(open_.begin(), open_.end(), victim));
        return true;
    }
    return false;
}

size_t OpenFileBudget::openCount() const
{
    std::lock_guard lock(mutex_);
    return open_.size();
}

size_t OpenFileBudget::peakOpen() const
{
    std::lock_guard lock(mutex_);
    return peak_;
}

void OpenFileBudget::resetPeak()
{
    std::lock_guard lock(mutex_);
    peak_ = open_.size();
}

}  // namespace orv
