/*
 * Gives all callers one shared mutex, whose initialisation C++ makes thread-safe.
 */
#include "engine/reports/tree/DocumentLock.h"

namespace orv {

std::mutex& treeDocumentLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace orv
