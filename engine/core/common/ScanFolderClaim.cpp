#include "engine/core/common/ScanFolderClaim.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string_view>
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

// How long the wait for a folder another holds pauses between two tries of its lock: short at
// first (another scan's sweep is over soon), then longer, never so long that a Stop goes unheard.
constexpr auto kFirstPause = std::chrono::milliseconds(1);
constexpr auto kLongestPause = std::chrono::milliseconds(20);

// Calls visit (name, DT_* type, DT_UNKNOWN when the file system does not say) for each entry of a
// folder but "." and "..", listed through a descriptor of their own, as long as visit answers
// true; false when it answered false.
template <class Visit>
bool forEachEntry(int folderFd, Visit&& visit)
{
    const int listing = ::openat(folderFd, ".", kFolderFlags);
    DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (dir == nullptr) {
        if (listing >= 0)
            ::close(listing);
        return true;
    }
    bool whole = true;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != ".." && !visit(entry->d_name, entry->d_type)) {
            whole = false;
            break;
        }
    }
    ::closedir(dir);
    return whole;
}

// One sweep of the folders of a claim, all on the file system of the folder it starts from. It
// looks at the Stop before each entry and ends there once the scan is stopped.
class Sweep {
public:
    Sweep(const ScanFolderClaimHooks& hooks, dev_t device, const std::function<bool()>& stopped)
        : hooks_(hooks), user_(hooks.user.value_or(::geteuid())), device_(device), stopped_(stopped)
    {
    }

    // The temporaries of the final names among the files straight in the folder. False when the
    // Stop ended it.
    bool names(int folderFd, const std::vector<std::string>& finalNames)
    {
        return forEachEntry(folderFd, [&](const char* name, unsigned char) {
            if (stopped_())
                return false;
            if (std::any_of(finalNames.begin(), finalNames.end(),
                            [&](const std::string& final) { return isTemporaryFileNameOf(name, final); }))
                removeIfLeft(folderFd, name);
            return true;
        });
    }

    // Every temporary in the folder and in the folders below it that no other scan holds. False
    // when the Stop ended it.
    bool tree(int folderFd, int depth)
    {
        // A temporary is removed as it is listed (the listing goes on over the names removed); the
        // folders below are walked once the listing is closed, so that a walk holds one
        // descriptor per depth.
        std::vector<std::string> folders;
        const bool listed = forEachEntry(folderFd, [&](const char* name, unsigned char type) {
            if (stopped_())
                return false;
            if (type == DT_UNKNOWN) {
                struct stat info {};
                if (::fstatat(folderFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                    return true;
                type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : DT_UNKNOWN;
            }
            if (type == DT_DIR)
                folders.emplace_back(name);
            else if (type == DT_REG && isTemporaryFileName(name))
                removeIfLeft(folderFd, name);
            return true;
        });
        if (!listed)
            return false;
        for (const std::string& name : folders)
            if (stopped_() || !below(folderFd, name, depth))
                return false;
        return true;
    }

    std::size_t removed() const { return removed_; }

private:
    bool below(int parentFd, const std::string& name, int depth)
    {
        if (depth >= kMaxDepth)
            return true;
        // Opened where it was listed: a link that took its place fails here.
        const int fd = ::openat(parentFd, name.c_str(), kFolderFlags | O_NOFOLLOW);
        if (fd < 0)
            return true;
        struct stat info {};
        bool whole = true;
        // Alone in it while it is walked: a folder that another scan holds stays as it is, with
        // everything below it, and none claims it meanwhile.
        if (::fstat(fd, &info) == 0 && info.st_dev == device_ && lockFolder(fd, LOCK_EX | LOCK_NB) == 0)
            whole = tree(fd, depth + 1);
        ::close(fd);
        return whole;
    }

    void removeIfLeft(int folderFd, const char* name)
    {
        struct stat info {};
        if (::fstatat(folderFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode) ||
            info.st_uid != user_ || info.st_nlink != 1)
            return;
        if (hooks_.removing)
            hooks_.removing(folderFd, name);
        // The name checked, in the folder it was checked in (never a path walked again).
        if (::unlinkat(folderFd, name, 0) == 0)
            ++removed_;
    }

    const ScanFolderClaimHooks& hooks_;
    const uid_t user_;
    const dev_t device_;
    const std::function<bool()>& stopped_;
    std::size_t removed_ = 0;
};

}  // namespace

ScanFolderClaim::ScanFolderClaim(const OutputFolders& folders, const std::vector<std::string>& inputNames,
                                 ScanFolderClaimHooks hooks, std::function<bool()> stopped,
                                 std::function<void(const std::string&)> waitsFor)
    : hooks_(std::move(hooks)), stopped_(std::move(stopped)), waitsFor_(std::move(waitsFor))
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
    // here so that it is held before its first file (and not made once the scan is stopped).
    for (const std::string& input : inputNames) {
        if (stopHeard())
            break;
        std::string path = folders.getDemultiplexedFolder().empty() ? std::string() : folders.streamPath(input);
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        if (!path.empty())
            claim(path, openMadeFolder(path), Reach::Tree, {});
    }
    claim(folders.getReportFolder(), openChosenFolder(folders.getReportFolder()), Reach::None, {});
    // A Stop up to the end of the claim is a Stop before the scan began.
    if (stopHeard())
        letGo();
}

ScanFolderClaim::~ScanFolderClaim()
{
    letGo();
}

bool ScanFolderClaim::stopHeard()
{
    if (!stopHeard_ && stopped_ && stopped_())
        stopHeard_ = true;
    return stopHeard_;
}

void ScanFolderClaim::letGo()
{
    for (const int fd : held_)
        ::close(fd);
    held_.clear();
    heldPaths_.clear();
}

void ScanFolderClaim::claim(const std::string& path, int folderFd, Reach reach,
                            const std::vector<std::string>& finalNames)
{
    if (folderFd < 0)
        return;
    if (stopHeard()) {
        ::close(folderFd);
        return;
    }
    struct stat info {};
    int error = ::fstat(folderFd, &info) == 0 ? lockFolder(folderFd, LOCK_EX | LOCK_NB) : errno;
    if (error == 0) {
        bool whole = true;
        if (reach != Reach::None) {
            if (hooks_.sweeping)
                hooks_.sweeping(path);
            const std::function<bool()> stopped = [this] { return stopHeard(); };
            Sweep sweep(hooks_, info.st_dev, stopped);
            whole = reach == Reach::Names ? sweep.names(folderFd, finalNames) : sweep.tree(folderFd, 0);
            removed_ += sweep.removed();
        }
        // Shared from now on. The exclusive lock is let go before the shared one is taken: a scan
        // that sweeps in between finds nothing of this one's, which has written nothing yet.
        error = whole ? waitForShare(folderFd, path) : ECANCELED;
    } else if (error == EWOULDBLOCK) {
        if (hooks_.waiting)
            hooks_.waiting(path);
        error = waitForShare(folderFd, path);
        if (error == ECANCELED)
            stoppedWaitingFor_ = path;
    }
    if (error != 0) {
        ::close(folderFd);
        return;
    }
    held_.push_back(folderFd);
    heldPaths_.push_back(path);
}

int ScanFolderClaim::waitForShare(int folderFd, const std::string& path)
{
    if (!stopped_)
        return lockFolder(folderFd, LOCK_SH);
    // flock cannot wait for a lock and for a Stop at once: the lock is tried without waiting, and
    // the Stop looked at between two tries. waitsFor hears of the wait from its first pause to its
    // end.
    auto pause = kFirstPause;
    bool waited = false;
    int error = 0;
    while ((error = lockFolder(folderFd, LOCK_SH | LOCK_NB)) == EWOULDBLOCK) {
        if (stopHeard()) {
            error = ECANCELED;
            break;
        }
        if (!waited && waitsFor_)
            waitsFor_(path);
        waited = true;
        if (hooks_.stillHeld)
            hooks_.stillHeld(path);
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, kLongestPause);
    }
    if (waited && waitsFor_)
        waitsFor_({});
    return error;
}

}  // namespace orv
