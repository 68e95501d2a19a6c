#pragma once

// What every scan of a damaged capture must leave behind, whatever the damage: a scan that ended
// (a watchdog stops the program with the input's name otherwise), well-formed XML in every XML
// file written, and valid UTF-8 in every list cell.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/WholeRoad.h"
#include "core/engine/TempFolder.h"

namespace orv::test::hostile {

// Fails the whole program when one scan runs longer than a scan of a few hundred kilobytes ever
// may: a hang must stop CI with the mutant's name, not run it into its time limit. The temporary
// folders of the tests go first (the program ends without unwinding).
class Watchdog {
public:
    explicit Watchdog(std::chrono::seconds limit) : limit_(limit), thread_([this] { watch(); }) {}
    ~Watchdog()
    {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    void arm(std::string what, std::string keptAt)
    {
        std::lock_guard lock(mutex_);
        what_ = std::move(what);
        keptAt_ = std::move(keptAt);
        deadline_ = std::chrono::steady_clock::now() + limit_;
        armed_ = true;
        wake_.notify_all();
    }
    void disarm()
    {
        std::lock_guard lock(mutex_);
        armed_ = false;
    }

private:
    void watch()
    {
        std::unique_lock lock(mutex_);
        while (!stop_) {
            if (!armed_) {
                wake_.wait(lock);
                continue;
            }
            if (wake_.wait_until(lock, deadline_) == std::cv_status::timeout && armed_ &&
                std::chrono::steady_clock::now() >= deadline_) {
                std::fprintf(stderr, "hostile: the scan of %s did not end within %lld s%s%s\n", what_.c_str(),
                             static_cast<long long>(limit_.count()), keptAt_.empty() ? "" : "; kept at ",
                             keptAt_.c_str());
                std::fflush(stderr);
                removeLiveTempFolders();
                std::abort();
            }
        }
    }

    std::chrono::seconds limit_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool armed_ = false;
    bool stop_ = false;
    std::chrono::steady_clock::time_point deadline_;
    std::string what_;
    std::string keptAt_;
    std::thread thread_;
};

// What is wrong with what the last scan of `road` left, one line per fault; empty when sound.
inline std::vector<std::string> faultsOfScan(WholeRoad& road, int scanResult)
{
    std::vector<std::string> faults;
    if (scanResult != 1)
        faults.push_back("the scan returned " + std::to_string(scanResult));
    for (const auto& [path, bytes] : road.outputs())
        if (std::filesystem::path(path).extension() == ".xml" && !isWellFormedXml(bytes))
            faults.push_back(path + " is not well-formed XML");
    for (const auto& [list, cell] : road.cells())
        if (!isValidUtf8(cell))
            faults.push_back("a cell of " + list + " is not UTF-8: \"" + cell + "\"");
    return faults;
}

}  // namespace orv::test::hostile
