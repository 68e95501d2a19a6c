#include "engine/core/common/ScanFolderClaim.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "engine/core/common/OutputFile.h"

namespace orv {

ScanFolderClaim::ScanFolderClaim(const std::vector<std::string>& folders)
{
    for (const std::string& folder : folders) {
        if (folder.empty())
            continue;
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            continue;
        // Alone in the folder: what is there from before is no one's any more. Then shared, so
        // that a scan of another process into the same folder leaves this one's files alone.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            removeLeftTemporaries(folder);
        ::flock(fd, LOCK_SH | LOCK_NB);
        held_.push_back(fd);
    }
}

ScanFolderClaim::~ScanFolderClaim()
{
    for (const int fd : held_)
        ::close(fd);
}

} // namespace orv
