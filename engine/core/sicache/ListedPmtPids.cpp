/*
 * Rebuilds the PID list from each listing and passes it on whole, repeated PIDs and empty listings
 * included.
 */
#include "engine/core/sicache/ListedPmtPids.h"

#include "engine/core/demux/PacketRouter.h"

namespace orv {

void ListedPmtPids::onProgramsListed(std::span<const ListedProgram> programs)
{
    pids_.clear();
    for (const ListedProgram& program : programs)
        pids_.push_back(program.pmtPid);
    router_.timeSectionsOf(pids_);
}

}  // namespace orv
