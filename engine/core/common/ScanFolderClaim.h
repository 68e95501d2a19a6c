#pragma once

#include <string>
#include <vector>

namespace orv {

// Holds the output folders of one scan while it runs, for the scans of other processes to see
// (a shared advisory lock on each folder). When it is made, each folder that no other process's
// scan holds is first cleared of the temporaries a scan before left there: those of a program
// that was killed while it saved (one that exits removes its own). A folder another scan holds
// keeps them, as they may be that scan's files in the making. Folders that do not exist (or "")
// are passed over.
class ScanFolderClaim {
public:
    explicit ScanFolderClaim(const std::vector<std::string>& folders);
    ~ScanFolderClaim();
    ScanFolderClaim(const ScanFolderClaim&) = delete;
    ScanFolderClaim& operator=(const ScanFolderClaim&) = delete;

private:
    std::vector<int> held_;
};

} // namespace orv
