#pragma once
// The folders one scan writes, held while it may write in them, and first cleared of the
// temporaries (OutputFile's "*~XXXXXX.part") that a scan of the same folders left when its
// program was killed while it saved (a program that ends removes its own).
//
// What keeps every scan's files safe, whichever programs run the scans:
// - A scan holds a lock (flock) on each folder it writes from before its first file there until
//   its last is in place, its lists' save included. It makes the folders it writes before it
//   claims them: a folder made later would be written without a lock.
// - It sweeps a folder only while it holds it alone, and holds it shared from then on. A folder
//   another scan holds is not swept: the claim waits for its share (for as long as another scan's
//   sweep takes, which never waits itself) and never goes on without one. A folder whose lock the
//   file system refuses is neither swept nor held.
// - A Stop ends the claim wherever it is: before a folder, while it waits for one (another program
//   may hold a folder for as long as it likes) or in a sweep (a folder may hold a million files).
//   The claim then lets go of every folder it held and says so (holdsItsFolders): the scan has not
//   begun, and writes nothing into any folder. The wait tries the lock without blocking, looking at
//   the Stop between tries, so that nothing of a stopped claim (no thread, descriptor or lock)
//   is left behind.
// - It sweeps only what it could itself have left: in the SI folder the temporaries of its own SI
//   tree documents, below the demultiplexed folder the whole tree of its own input's folder;
//   never the whole tree of a folder a user chose. The report folder, where the caller saves the
//   lists, is held but not swept (the engine writes nothing there).
// - Walking a tree it takes each folder below alone while it is in it: a folder another scan
//   holds, at any depth, is passed over with everything below it, and no scan claims a folder
//   while it is being swept.
// - It walks by directory descriptor: each folder is opened below its parent without following a
//   link and every name is checked and removed in that same folder, so that what is checked is
//   what is removed and a folder swapped for a link on the way leads nowhere. It does not cross
//   into another file system.
// - It removes only a regular file of this user, with the name of a temporary and no other name
//   (a hard link is a second name of a file elsewhere, never a temporary). Links and folders are
//   never removed.

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orv {

class OutputFolders;

// The moments of a claim that a test acts at; none by default.
struct ScanFolderClaimHooks {
    // The claim holds the folder alone and is about to sweep it.
    std::function<void(const std::string& folder)> sweeping;
    // Another scan holds the folder: the claim is about to wait for its share.
    std::function<void(const std::string& folder)> waiting;
    // The claim waits for the folder and has found it held again (before each pause of the wait).
    std::function<void(const std::string& folder)> stillHeld;
    // A temporary has been checked and is about to be removed: its folder's descriptor and name.
    std::function<void(int folderFd, const std::string& name)> removing;
    // Whose files a sweep may remove; the process's effective user when none.
    std::optional<uid_t> user;
};

class ScanFolderClaim {
public:
    // Claims the folders a scan of the inputs (their paths, or names) writes: the SI folder, the
    // folder of each input below the demultiplexed folder (made here) and the report folder. A
    // folder that is not there (or "") is passed over.
    // stopped: whether the scan was stopped (none: it never is).
    // waitsFor: told the folder when the claim finds it held by another and waits for it, and ""
    // when that wait is over (the folder let go, or the Stop heard); a wait that does not hear a
    // Stop tells nothing.
    ScanFolderClaim(const OutputFolders& folders, const std::vector<std::string>& inputNames,
                    ScanFolderClaimHooks hooks = {}, std::function<bool()> stopped = {},
                    std::function<void(const std::string& folder)> waitsFor = {});
    ~ScanFolderClaim();
    ScanFolderClaim(const ScanFolderClaim&) = delete;
    ScanFolderClaim& operator=(const ScanFolderClaim&) = delete;

    // Whether the claim holds every folder it claims (those that are there and whose lock the file
    // system takes): false when a Stop ended it, and it then holds none. A scan whose claim does
    // not hold its folders has not begun: it reads nothing and writes nothing.
    bool holdsItsFolders() const { return !stopHeard_; }
    // The folder another program held when a Stop ended the wait for it; empty when the Stop came
    // elsewhere (or never).
    const std::string& stoppedWaitingFor() const { return stoppedWaitingFor_; }
    // The temporaries the claim removed.
    std::size_t removed() const { return removed_; }
    // The folders the claim holds, in the order it claimed them.
    const std::vector<std::string>& held() const { return heldPaths_; }

private:
    // What the claim sweeps in a folder it holds alone.
    enum class Reach {
        None,   // nothing: the folder is only held
        Names,  // the temporaries of the given final names, among the files straight in it
        Tree,   // every temporary in it and at any depth below it
    };
    // folderFd: the folder opened for reading (-1 when it could not be: passed over).
    void claim(const std::string& path, int folderFd, Reach reach, const std::vector<std::string>& finalNames);
    // Takes a shared lock on the folder, waiting while another holds it alone, as long as the scan
    // is not stopped: 0, ECANCELED once it is, or the system's error.
    int waitForShare(int folderFd, const std::string& path);
    // Whether the scan is stopped; once it is, for good.
    bool stopHeard();
    // Lets go of every folder held.
    void letGo();

    ScanFolderClaimHooks hooks_;
    std::function<bool()> stopped_;
    std::function<void(const std::string&)> waitsFor_;
    bool stopHeard_ = false;
    std::string stoppedWaitingFor_;
    std::vector<int> held_;
    std::vector<std::string> heldPaths_;
    std::size_t removed_ = 0;
};

}  // namespace orv
