// A second program for the tests of scans of two programs at once: scans one input, with every
// analysis on, into a save folder ("si", "demultiplexed" and the report folder: the folder itself)
// that the test's own scan may be writing into as well.
//
// usage: orv_other_program_scan INPUT SAVE_FOLDER [SIGNAL_FD]
// With SIGNAL_FD (a pipe's end it inherits), it writes 'w' there when its claim of a folder finds
// another scan holding it (and waits for its share), 'a' when its claim, waiting, first finds that
// folder still held, and 't' when its first table reaches its SI tree (its SI tree document is
// begun by then).
// Exit status: 0 when the scan ended and every file was written (no "Output.FileNotWritten" row),
// 1 when not (the rows on stderr), 2 for a wrong call.

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "WholeRoad.h"

int main(int argc, char** argv)
{
    using namespace orv;
    if (argc != 3 && argc != 4)
        return 2;
    const int signalFd = argc == 4 ? std::atoi(argv[3]) : -1;
    const auto tell = [signalFd](char what) {
        if (signalFd >= 0 && ::write(signalFd, &what, 1) != 1)
            std::fprintf(stderr, "could not tell '%c'\n", what);
    };
    EngineOptions options;
    options.folderClaim.waiting = [&tell](const std::string&) { tell('w'); };
    std::atomic<bool> heldAgain{false};
    options.folderClaim.stillHeld = [&](const std::string&) {
        if (!heldAgain.exchange(true))
            tell('a');
    };
    test::WholeRoad road({}, options, nullptr, argv[2]);
    std::atomic<bool> begun{false};
    road.treeView().onStart = [&](const std::string&) {
        if (!begun.exchange(true))
            tell('t');
    };
    const int result = road.scan(argv[1]);
    if (signalFd >= 0)
        ::close(signalFd);
    const std::vector<std::string> lost = test::rowsWith(road.lists()["VIOLATIONS"], "Output.FileNotWritten|");
    for (const std::string& row : lost)
        std::fprintf(stderr, "%s\n", row.c_str());
    if (result != 1)
        std::fprintf(stderr, "the scan returned %d\n", result);
    return result == 1 && lost.empty() ? 0 : 1;
}
