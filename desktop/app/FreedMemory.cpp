/*
 * Trims glibc's heap on a pool thread; with other C libraries does nothing.
 */
#include "desktop/app/FreedMemory.h"

#include <QThreadPool>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace orv {

void giveFreedMemoryBack()
{
#if defined(__GLIBC__)
    QThreadPool::globalInstance()->start([] { malloc_trim(0); });
#endif
}

} // namespace orv
