/*
 * Gives each claim a folder path that no other claim has received since the last clear.
 */
#include "engine/model/components/FolderClaims.h"

#include "engine/core/common/BoundedText.h"
#include "engine/core/common/PathHelpers.h"

namespace orv {

std::string FolderClaims::claim(const std::string& path, std::string* firstMade)
{
    if (path.empty())
        return {};
    if (claimed_.insert(path).second)
        return path;
    for (unsigned n = 2;; ++n) {
        std::string candidate = path + "_" + std::to_string(n);
        // The suffix grows with n, so this bound also ends the search.
        if (candidate.size() > kMaxPathChars)
            return {};
        if (claimed_.insert(candidate).second) {
            // An unsuffixed path is returned without being made here.
            makeDirectoryPath(candidate, firstMade);
            return candidate;
        }
    }
}

}  // namespace orv
