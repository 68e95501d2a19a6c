#include "engine/core/common/ScanFolderClaim.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>

#include "engine/core/common/OutputFile.h"
#include "engine/core/common/OutputFolders.h"

namespace orv {

namespace {

// Deeper than any folder the engine makes (its paths have at most 511 characters); below that a
// tree is not walked (each level holds a descriptor).
constexpr int kMaxDepth = 256;

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// 0, or the system's error.
int lockFolder(int fd, int operation)
{
    while (::flock(fd, operation) != 0)
        if (errno != EINTR)
            return errno;
    return 0;
}

// A folder a user chose (the SI and report folders): its path is followed as the user gave it.
int openChosenFolder(const std::string& path)
{
    return path.empty() ? -1 : ::open(path.c_str(), kFolderFlags);
}

// A folder the scan made below a chosen one (an input's folder): a link put in its place is not
// followed.
int openMadeFolder(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash + 1 == path.size())
        return -1;
    const std::string name = path.substr(slash + 1);
    if (name == "." || name == "..")
        return -1;
    const int parent = ::open(slash == 0 ? "/" : path.substr(0, slash).c_str(), kFolderFlags);
    if (parent < 0)
        return -1;
    const int fd = ::openat(parent, name.c_str(), kFolderFlags | O_NOFOLLOW);
    ::close(parent);
    return fd;
}

struct Entry {
    std::string name;
    unsigned char type;  // DT_*, DT_UNKNOWN when the file system does not say
};

// The entries of a folder but "." and "..", listed through a descriptor of their own.
std::vector<Entry> entriesOf(int folderFd)
{
    std::vector<Entry> entries;
    const int listing = ::openat(folderFd, ".", kFolderFlags);
    DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (dir == nullptr) {
        if (listing >= 0)
            ::close(listing);
        return entries;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            entries.push_back({std::string(name), entry->d_type});
    }
    ::closedir(dir);
    return entries;
}

// One sweep of the folders of a claim, all on the file system of the folder it starts from.
class Sweep {
public:
    Sweep(const ScanFolderClaimHooks& hooks, dev_t device)
        : hooks_(hooks), user_(hooks.user.value_or(::geteuid())), device_(device)
    {
    }

    // The temporaries of the final names among the files straight in the folder.
    void names(int folderFd, const std::vector<std::string>& finalNames)
    {
        for (const Entry& entry : entriesOf(folderFd))
            if (std::any_of(finalNames.begin(), finalNames.end(),
                            [&](const std::string& final) { return isTemporaryFileNameOf(entry.name, final); }))
                removeIfLeft(folderFd, entry.name);
    }

    // Every temporary in the folder and in the folders below it that no other scan holds.
    void tree(int folderFd, int depth)
    {
        for (const Entry& entry : entriesOf(folderFd)) {
            unsigned char type = entry.type;
            if (type == DT_UNKNOWN) {
                struct stat info {};
                if (::fstatat(folderFd, entry.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;
                type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : DT_UNKNOWN;
            }
            if (type == DT_DIR)
                below(folderFd, entry.name, depth);
            else if (type == DT_REG && isTemporaryFileName(entry.name))
                removeIfLeft(folderFd, entry.name);
        }
    }

    std::size_t removed() const { return removed_; }

private:
    void below(int parentFd, const std::string& name, int depth)
    {
        if (depth >= kMaxDepth)
            return;
        // Opened where it was listed: a link that took its place fails here.
        const int fd = ::openat(parentFd, name.c_str(), kFolderFlags | O_NOFOLLOW);
        if (fd < 0)
            return;
        struct stat info {};
        // Alone in it while it is walked: a folder that another scan holds stays as it is, with
        // everything below it, and none claims it meanwhile.
        if (::fstat(fd, &info) == 0 && info.st_dev == device_ && lockFolder(fd, LOCK_EX | LOCK_NB) == 0)
            tree(fd, depth + 1);
        ::close(fd);
    }

    void removeIfLeft(int folderFd, const std::string& name)
    {
        struct stat info {};
        if (::fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode) ||
            info.st_uid != user_ || info.st_nlink != 1)
            return;
        if (hooks_.removing)
            hooks_.removing(folderFd, name);
        // The name checked, in the folder it was checked in (never a path walked again).
        if (::unlinkat(folderFd, name.c_str(), 0) == 0)
            ++removed_;
    }

    const ScanFolderClaimHooks& hooks_;
    const uid_t user_;
    const dev_t device_;
    std::size_t removed_ = 0;
};

}  // namespace

ScanFolderClaim::ScanFolderClaim(const OutputFolders& folders, const std::vector<std::string>& inputNames,
                                 ScanFolderClaimHooks hooks, std::function<bool()> stopped)
    : hooks_(std::move(hooks)), stopped_(std::move(stopped))
{
    // The SI tree documents go straight into the SI folder, beside those of other inputs.
    std::vector<std::string> documents;
    for (const std::string& input : inputNames) {
        const std::string path = folders.siXmlPath(input);
        if (!path.empty())
            documents.push_back(path.substr(path.rfind('/') + 1));
    }
    claim(folders.getSIFolder(), openChosenFolder(folders.getSIFolder()), Reach::Names, documents);
    // Everything else of an input goes into its own folder below the demultiplexed folder, made
    // here so that it is held before its first file.
    for (const std::string& input : inputNames) {
        std::string path = folders.getDemultiplexedFolder().empty() ? std::string() : folders.streamPath(input);
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        if (!path.empty())
            claim(path, openMadeFolder(path), Reach::Tree, {});
    }
    claim(folders.getReportFolder(), openChosenFolder(folders.getReportFolder()), Reach::None, {});
}

ScanFolderClaim::~ScanFolderClaim()
{
    for (const int fd : held_)
        ::close(fd);
}

void ScanFolderClaim::claim(const std::string& path, int folderFd, Reach reach,
                            const std::vector<std::string>& finalNames)
{
    if (folderFd < 0)
        return;
    if (stopped_ && stopped_()) {
        ::close(folderFd);
        return;
    }
    struct stat info {};
    int error = ::fstat(folderFd, &info) == 0 ? lockFolder(folderFd, LOCK_EX | LOCK_NB) : errno;
    if (error == 0) {
        if (reach != Reach::None) {
            if (hooks_.sweeping)
                hooks_.sweeping(path);
            Sweep sweep(hooks_, info.st_dev);
            if (reach == Reach::Names)
                sweep.names(folderFd, finalNames);
            else
                sweep.tree(folderFd, 0);
            removed_ += sweep.removed();
        }
        // Shared from now on. The exclusive lock is let go before the shared one is taken: a scan
        // that sweeps in between finds nothing of this one's, which has written nothing yet.
        error = lockFolder(folderFd, LOCK_SH);
    } else if (error == EWOULDBLOCK) {
        if (hooks_.waiting)
            hooks_.waiting(path);
        error = waitForShare(folderFd);
    }
    if (error != 0) {
        ::close(folderFd);
        return;
    }
    held_.push_back(folderFd);
    heldPaths_.push_back(path);
}

int ScanFolderClaim::waitForShare(int& folderFd) const
{
    if (!stopped_)
        return lockFolder(folderFd, LOCK_SH);
    // flock cannot wait for a lock and for a Stop at once: a thread of its own waits for the share
    // on a second opening of the folder (which holds a lock of its own) while the claim looks at
    // the Stop. A claim that stops leaves the thread to let the share go once it has it.
    struct Waiter {
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
        bool abandoned = false;
        int error = 0;
        int fd = -1;
    };
    auto waiter = std::make_shared<Waiter>();
    waiter->fd = ::openat(folderFd, ".", kFolderFlags);
    if (waiter->fd < 0)
        return errno;
    try {
        std::thread([waiter] {
            const int error = lockFolder(waiter->fd, LOCK_SH);
            std::lock_guard lock(waiter->mutex);
            waiter->error = error;
            waiter->done = true;
            if (waiter->abandoned)
                ::close(waiter->fd);
            waiter->finished.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        ::close(waiter->fd);
        return EAGAIN;
    }
    constexpr auto kLookAgain = std::chrono::milliseconds(10);
    std::unique_lock lock(waiter->mutex);
    while (!waiter->done) {
        if (stopped_()) {
            waiter->abandoned = true;
            return ECANCELED;
        }
        waiter->finished.wait_for(lock, kLookAgain);
    }
    if (waiter->error != 0) {
        ::close(waiter->fd);
        return waiter->error;
    }
    // The share is held by the second opening: it is the descriptor kept.
    ::close(folderFd);
    folderFd = waiter->fd;
    return 0;
}

}  // namespace orv
