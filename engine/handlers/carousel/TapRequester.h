#pragma once

// Who opens the elementary stream a tap points to (CarouselPidRequester): the download side asks
// for the taps of each module's BIOP ModuleInfo, the object side for those of the service gateway,
// of directory bindings and of stream objects.

#include "engine/handlers/carousel/DsmccTap.h"

namespace orv {

class TapRequester {
public:
    virtual ~TapRequester() = default;
    // 0 when the tap's association tag leads to a PID that is open; -1 otherwise (reported).
    virtual int requestTap(const DsmccTap& tap) = 0;
};

}  // namespace orv
