#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>

namespace orv::test {

namespace detail {

// The folders of every TempFolder alive, for a program that stops on purpose without unwinding.
struct LiveTempFolders {
    std::mutex mutex;
    std::set<std::string> paths;
};
inline LiveTempFolders& liveTempFolders()
{
    static LiveTempFolders folders;
    return folders;
}

}  // namespace detail

// Removes the folder of every TempFolder alive. A program that stops itself at once (a watchdog
// that found a scan that does not end) calls it first, so that even a failing test leaves nothing
// in the temporary folder. Threads may still be writing there: the removal is tried a few times.
inline void removeLiveTempFolders()
{
    detail::LiveTempFolders& live = detail::liveTempFolders();
    std::lock_guard lock(live.mutex);
    for (const std::string& path : live.paths) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            std::error_code error;
            std::filesystem::remove_all(path, error);
            if (!error && !std::filesystem::exists(path, error))
                break;
        }
    }
}

// A fresh folder under the system's temporary folder, removed with its content.
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "orv-engine-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
            detail::LiveTempFolders& live = detail::liveTempFolders();
            std::lock_guard lock(live.mutex);
            live.paths.insert(path_);
        }
    }
    ~TempFolder()
    {
        if (path_.empty())
            return;
        {
            detail::LiveTempFolders& live = detail::liveTempFolders();
            std::lock_guard lock(live.mutex);
            live.paths.erase(path_);
        }
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }

    // Writes a file of `size` bytes below the folder and returns its path.
    std::string file(const std::string& name, std::size_t size) const
    {
        const std::string full = path_ + "/" + name;
        std::filesystem::create_directories(std::filesystem::path(full).parent_path());
        std::ofstream out(full, std::ios::binary);
        out << std::string(size, 'G');
        return full;
    }

private:
    std::string path_;
};

} // namespace orv::test
