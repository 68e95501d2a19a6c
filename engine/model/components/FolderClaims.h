#pragma once

// The output folders the handlers of one input have claimed. Two handlers must never share a
// folder (they would open the same files and corrupt them): the first to claim a folder keeps it,
// a later one gets the same folder with "_2", "_3", ... appended (made on disk).

#include <set>
#include <string>

namespace orv {

class FolderClaims {
public:
    // The folder to use for path: path itself when unclaimed, else the first free suffixed form;
    // "" for an empty path or when no form fits a path's length. firstMade (may be null): what the
    // builder of path made of it (see makeDirectoryPath), replaced by what making a suffixed form
    // made, so that it says what was made for the folder returned.
    std::string claim(const std::string& path, std::string* firstMade = nullptr);
    void clear() { claimed_.clear(); }

private:
    std::set<std::string> claimed_;
};

}  // namespace orv
