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
    // The victims are chosen and their mutexes taken under the budget's mutex; their files are
    // suspended (a write of their buffers) once it is let go, so no member waits on the budget
    // while a disk is slow.
    std::vector<Taken> victims;
    {
        std::lock_guard lock(mutex_);
        if (member.open_)
            return;
        while (open_.size() >= limit_) {
            Taken victim = takeOldest(member);
            if (victim.member == nullptr)
                break;
            victims.push_back(std::move(victim));
        }
        member.open_ = true;
        open_.push_back(&member);
        peak_ = std::max(peak_, open_.size());
    }
    for (Taken& victim : victims)
        if (OutputFile* file = victim.member->openFile())
            file->suspend();  // a failure is reported by the file itself; it is closed either way
}

void OpenFileBudget::release(Member& member)
{
    std::lock_guard lock(mutex_);
    if (!member.open_)
        return;
    member.open_ = false;
    open_.erase(std::find(open_.begin(), open_.end(), &member));
}

OpenFileBudget::Taken OpenFileBudget::takeOldest(Member& keep)
{
    // Oldest first; a member busy with its file right now is passed over. The times of use are
    // read once: other members touch theirs meanwhile, and a sort must see fixed keys.
    std::vector<std::pair<uint64_t, Member*>> byAge;
    byAge.reserve(open_.size());
    for (Member* m : open_)
        if (m != &keep)
            byAge.emplace_back(m->lastUse_.load(std::memory_order_relaxed), m);
    std::sort(byAge.begin(), byAge.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [lastUse, victim] : byAge) {
        std::unique_lock victimLock(victim->fileMutex_, std::try_to_lock);
        if (!victimLock.owns_lock())
            continue;
        victim->open_ = false;
        open_.erase(std::find(open_.begin(), open_.end(), victim));
        return {victim, std::move(victimLock)};
    }
    return {};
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
