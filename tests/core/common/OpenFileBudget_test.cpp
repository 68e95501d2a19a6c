// The open-file budget: however many writers keep files going, only the budget's number is open at
// once; a writer whose file was closed to make room goes on appending, and every file is complete
// under its name at the end.

#include "engine/core/common/OpenFileBudget.h"
#include "engine/core/common/OutputFile.h"
#include "core/engine/TempFolder.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace orv::test {
namespace {

// A writer as the section dumps use the budget: reserve before the file opens, touch on use.
class BudgetWriter final : public OpenFileBudget::Member {
public:
    BudgetWriter(OpenFileBudget& budget, std::string path) : budget_(budget), path_(std::move(path)) {}
    ~BudgetWriter() { close(); }

    void write(const std::string& text)
    {
        std::lock_guard lock(fileMutex());
        if (!file_) {
            budget_.reserve(*this);
            file_ = OutputFile::create(path_);
        } else if (file_->isSuspended()) {
            budget_.reserve(*this);
        }
        file_->write(text);
        budget_.touch(*this);
    }
    void close()
    {
        std::lock_guard lock(fileMutex());
        if (file_) {
            if (file_->isSuspended())
                budget_.reserve(*this);
            file_->commit();
            file_.reset();
        }
        budget_.release(*this);
    }
    bool suspended()
    {
        std::lock_guard lock(fileMutex());
        return file_ && file_->isSuspended();
    }

private:
    OutputFile* openFile() override { return file_.get(); }

    OpenFileBudget& budget_;
    std::string path_;
    std::unique_ptr<OutputFile> file_;
};

std::string contentOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int openDescriptors()
{
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir) != nullptr)
            ++count;
        closedir(dir);
    }
    return count;
}

TEST(OpenFileBudget, TheLeastRecentlyUsedFileMakesRoomAndGoesOnWhereItStopped)
{
    TempFolder folder;
    OpenFileBudget budget(2);
    BudgetWriter a(budget, folder.path() + "/a.txt");
    BudgetWriter b(budget, folder.path() + "/b.txt");
    BudgetWriter c(budget, folder.path() + "/c.txt");
    a.write("a1 ");
    b.write("b1 ");
    a.write("a2 ");  // b is now the least recently used
    c.write("c1 ");
    EXPECT_TRUE(b.suspended());
    EXPECT_FALSE(a.suspended());
    EXPECT_EQ(budget.openCount(), 2u);
    b.write("b2 ");  // a makes room now
    EXPECT_TRUE(a.suspended());
    a.write("a3");
    EXPECT_EQ(budget.peakOpen(), 2u);
    a.close();
    b.close();
    c.close();
    EXPECT_EQ(budget.openCount(), 0u);
    EXPECT_EQ(contentOf(folder.path() + "/a.txt"), "a1 a2 a3");
    EXPECT_EQ(contentOf(folder.path() + "/b.txt"), "b1 b2 ");
    EXPECT_EQ(contentOf(folder.path() + "/c.txt"), "c1 ");
}

// Many threads, each with many files, against a small budget: the descriptors in use stay bounded
// and every file is whole.
TEST(OpenFileBudget, ManyWritersOnManyThreadsStayWithinTheBudget)
{
    TempFolder folder;
    constexpr size_t kLimit = 8;
    constexpr int kThreads = 4;
    constexpr int kFilesPerThread = 40;
    constexpr int kRounds = 5;
    OpenFileBudget budget(kLimit);
    std::vector<std::vector<std::unique_ptr<BudgetWriter>>> writers(kThreads);
    for (int t = 0; t < kThreads; ++t)
        for (int f = 0; f < kFilesPerThread; ++f)
            writers[size_t(t)].push_back(std::make_unique<BudgetWriter>(
                budget, folder.path() + "/t" + std::to_string(t) + "f" + std::to_string(f) + ".txt"));
    const int descriptorsBefore = openDescriptors();
    std::atomic<int> mostDescriptors{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round)
                for (auto& writer : writers[size_t(t)]) {
                    writer->write(std::to_string(round) + ";");
                    const int now = openDescriptors();
                    int seen = mostDescriptors.load();
                    while (now > seen && !mostDescriptors.compare_exchange_weak(seen, now)) {
                    }
                }
        });
    for (std::thread& thread : threads)
        thread.join();
    // Over the limit only while every other open file was busy, by at most one per thread.
    EXPECT_LE(budget.peakOpen(), kLimit + kThreads);
    EXPECT_LE(mostDescriptors.load() - descriptorsBefore, int(kLimit + kThreads) + 2);
    for (auto& list : writers)
        for (auto& writer : list)
            writer->close();
    for (int t = 0; t < kThreads; ++t)
        for (int f = 0; f < kFilesPerThread; ++f)
            EXPECT_EQ(contentOf(folder.path() + "/t" + std::to_string(t) + "f" + std::to_string(f) + ".txt"),
                      "0;1;2;3;4;");
}

}  // namespace
}  // namespace orv::test
