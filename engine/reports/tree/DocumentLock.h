#pragma once
// The process-wide lock that serialises creating and releasing XML tree documents: the SI tree
// report, the SI exports and the stream handlers' workers open and close documents on their own
// threads, and the XML library's writer setup and teardown are not run concurrently.

#include <mutex>

namespace orv {

// Made the first time it is asked for; lives as long as the process.
std::mutex& treeDocumentLock();

}  // namespace orv
