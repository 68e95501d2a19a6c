#include "engine/core/common/PathHelpers.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <mutex>
#include <utility>

#include "engine/core/common/BoundedText.h"

namespace orv {

namespace {

bool isDirectory(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The directories makeDirectoryPath failed to create, with their errors, newest last. Written
// only when a creation fails or a failed one is created after all, read only when a file cannot
// be created: nothing on the way of a file that is written.
class FailedFolderLog {
public:
    static constexpr std::size_t kRemembered = 16;

    void failed(std::string folder, int error)
    {
        std::lock_guard lock(mutex_);
        forgetLocked(folder);
        if (folders_.size() == kRemembered)
            folders_.pop_front();
        folders_.emplace_back(std::move(folder), error);
    }
    void created(const std::string& folder)
    {
        std::lock_guard lock(mutex_);
        forgetLocked(folder);
    }
    // Only a folder that is still missing is the reason: one made since by other means (by hand,
    // by another program, by a call that took another way to it) is forgotten here.
    int errorFor(std::string_view path, std::string* folder)
    {
        std::lock_guard lock(mutex_);
        for (;;) {
            const std::pair<std::string, int>* deepest = nullptr;
            for (const auto& entry : folders_) {
                const std::string& name = entry.first;
                if (path.size() > name.size() && path.substr(0, name.size()) == name && path[name.size()] == '/' &&
                    (deepest == nullptr || name.size() > deepest->first.size()))
                    deepest = &entry;
            }
            if (deepest == nullptr)
                return 0;
            if (!isDirectory(deepest->first)) {
                if (folder != nullptr)
                    *folder = deepest->first;
                return deepest->second;
            }
            forgetLocked(std::string(deepest->first));
        }
    }

private:
    void forgetLocked(const std::string& folder)
    {
        folders_.erase(std::remove_if(folders_.begin(), folders_.end(),
                                      [&](const auto& entry) { return entry.first == folder; }),
                       folders_.end());
    }

    std::mutex mutex_;
    std::deque<std::pair<std::string, int>> folders_;
};

FailedFolderLog& failedFolderLog()
{
    static FailedFolderLog folders;
    return folders;
}

// A directory's name without the '/' that may end it.
std::string createdFolderName(const std::string& path)
{
    return path.size() > 1 && path.back() == '/' ? path.substr(0, path.size() - 1) : path;
}

} // namespace

int folderCreationError(std::string_view path, std::string* folder)
{
    return failedFolderLog().errorFor(path, folder);
}

std::string normalizePath(const char* path)
{
    std::string out = path != nullptr ? std::string(path) : std::string();
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

int64_t fileSize(std::FILE* file)
{
    if (file == nullptr)
        return -1;
    const off_t position = ftello(file);
    if (position < 0 || fseeko(file, 0, SEEK_END) != 0)
        return -1;
    const off_t size = ftello(file);
    fseeko(file, position, SEEK_SET);
    return size;
}

bool directoryExists(const std::string& path)
{
    if (path.empty())
        return false;
    DIR* listing = opendir(path.c_str());
    if (listing == nullptr)
        return false;
    closedir(listing);
    return true;
}

bool makeDirectoryPath(std::string_view path, std::string* firstMade)
{
    if (firstMade != nullptr)
        firstMade->clear();
    if (path.empty() || path.size() > kMaxPathChars)
        return false;
    const std::string work(path);
    // A folder that is there already (the usual case: a folder gets many files, each of which
    // asks for it) needs no look at each of its parents.
    if (isDirectory(work))
        return false;

    // Up to and including the second '/': a drive and a top folder, or a root and
    // a top folder, that must be there already.
    std::size_t firstSlash = work.find('/');
    std::size_t secondSlash = firstSlash == std::string::npos ? std::string::npos : work.find('/', firstSlash + 1);
    const std::size_t prefixEnd = secondSlash == std::string::npos ? work.size() : secondSlash + 1;
    if (!directoryExists(work.substr(0, prefixEnd)))
        return false;

    bool madeLast = false;
    std::size_t position = prefixEnd;
    while (position < work.size()) {
        std::size_t slash = work.find('/', position);
        const std::size_t end = slash == std::string::npos ? work.size() : slash + 1;
        const std::string sofar = work.substr(0, end);
        madeLast = false;
        if (!directoryExists(sofar)) {
            if (mkdir(sofar.c_str(), 0777) == 0) {
                failedFolderLog().created(createdFolderName(sofar));
                madeLast = true;
            } else {
                // Another thread (a handler making its own folder beside this one) may have made
                // it between the look and the creation: a directory there is what was wanted, and
                // the walk goes on to the deeper ones. Anything else there stops it.
                int error = errno;
                if (error == EEXIST && isDirectory(sofar))
                    error = 0;
                else if (error == EEXIST)
                    error = ENOTDIR;
                if (error != 0) {
                    failedFolderLog().failed(createdFolderName(sofar), error);
                    return false;
                }
            }
        }
        // The folders this call made down to the last: a folder there already (or made by another
        // thread meanwhile) ends the chain above the ones made below it.
        if (firstMade != nullptr && !madeLast)
            firstMade->clear();
        else if (firstMade != nullptr && firstMade->empty())
            *firstMade = createdFolderName(sofar);
        position = end;
    }
    return madeLast;
}

void removeMadeFolders(std::string_view path, std::string_view firstMade)
{
    std::string folder = createdFolderName(std::string(path));
    if (firstMade.empty() || folder.size() < firstMade.size() || folder.compare(0, firstMade.size(), firstMade) != 0 ||
        (folder.size() > firstMade.size() && folder[firstMade.size()] != '/'))
        return;
    for (;;) {
        if (::rmdir(folder.c_str()) != 0 || folder.size() <= firstMade.size())
            return;
        folder.erase(folder.rfind('/'));
    }
}

std::string_view inputBaseName(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

} // namespace orv
