#pragma once

// Continuity of one PID for an assembler. A packet that repeats the previous one (same
// continuity_counter, same content but for the PCR: DuplicatePacket.h), as ISO/IEC 13818-1 allows
// once, is reported as a duplicate so its payload is ignored without breaking what is being
// assembled; a second repeat, a repeated counter with other content, or any other jump is a break.

#include "engine/core/demux/DuplicatePacket.h"
#include "engine/core/demux/TsPacketView.h"

#include <cstdint>

namespace orv {

class ContinuityChecker {
public:
    enum Result { InOrder = 0, Break = -1, Duplicate = 1 };

    // For packets with a payload (adaptation_field_control 1 or 3); others give InOrder and change
    // nothing.
    Result check(const TsPacketView& view)
    {
        if ((view.getAdaptationFieldControl() & 1) == 0 || view.error())
            return InOrder;
        const uint8_t* p = view.packet();
        const uint8_t counter = view.getContinuityCounter();
        Result result = InOrder;
        if (first_) {
            first_ = false;
        } else if (counter == last_) {
            result = (!duplicateSeen_ && repeatsKeptPacket(previous_, p)) ? Duplicate : Break;
        } else if (counter != ((last_ + 1) & 0x0F)) {
            result = Break;
        }
        duplicateSeen_ = (result == Duplicate);
        last_ = counter;
        if (result != Duplicate)
            keepForDuplicateTest(previous_, p);
        return result;
    }

    void reset()
    {
        first_ = true;
        duplicateSeen_ = false;
        last_ = 0;
    }

private:
    uint8_t previous_[kDuplicateKeptBytes] = {};
    uint8_t last_ = 0;
    bool first_ = true;
    bool duplicateSeen_ = false;
};

} // namespace orv
