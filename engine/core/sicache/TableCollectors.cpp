/*
 * Registers with the router the collectors for table_ids that need their own handling, passing
 * each one over as a unique_ptr built on the spot.
 */
#include "engine/core/sicache/TableCollectors.h"

#include "engine/core/sicache/AitRctCollector.h"
#include "engine/core/sicache/EitCollector.h"
#include "engine/core/sicache/SectionRouter.h"
#include "engine/core/sicache/TimeTableCollector.h"

namespace orv {

void installTableCollectors(SectionRouter& router, ReceiverProfile* profile)
{
    // One EIT collector serves all 35 table_ids listed, 0x4E to 0x6F plus 0xD1, so their sections
    // meet in the same object.
    router.installCollector({0x4E, 0x4F, 0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59,
                             0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F, 0x60, 0x61, 0x62, 0x63, 0x64, 0x65,
                             0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F, 0xD1},
                            std::make_unique<EitCollector>(profile));
    // 0x70 and 0x73 get an instance each, so neither sees the other's sections; 0x74 and 0x76 are
    // split likewise.
    router.installCollector({0x70}, std::make_unique<TimeTableCollector>(router.recordHook(), router.buildContext()));
    router.installCollector({0x73}, std::make_unique<TimeTableCollector>(router.recordHook(), router.buildContext()));
    router.installCollector({0x74}, std::make_unique<AitRctCollector>(router.poolCopies(), router.recordHook(), router.buildContext()));
    router.installCollector({0x76}, std::make_unique<AitRctCollector>(router.poolCopies(), router.recordHook(), router.buildContext()));
}

}  // namespace orv
