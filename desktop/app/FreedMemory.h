#pragma once

namespace orv {

// Gives the memory that the process has freed back to the system. The C library's allocator serves
// each thread from an arena of its own and keeps what is freed there resident for that arena's later
// use; the engine makes the threads of a scan anew for each scan, and those of the next scan may take
// other arenas, so that what one scan's threads held and freed (their buffers and queues, and what
// the results held until the next scan's reset) stayed resident beside the next scan's: the window's
// memory grew with each scan of the same file. Called once a scan has ended. The work (a few tenths
// of a second for some hundred megabytes) runs on a thread of Qt's pool, never on the caller's.
void giveFreedMemoryBack();

} // namespace orv
