#pragma once

#include <cstdint>

namespace orv {

// The UTC time of the last TDT or TOT of the input, in seconds since 2000-01-01 00:00:00. The
// time-table collector stores it; the NIT and RCT tables read it when they are built (to judge
// the validity periods they carry). 0 until the first time table. Used under the SI cache lock.
class StreamTimeHolder {
public:
    StreamTimeHolder& set(uint32_t secondsSince2000)
    {
        seconds_ = secondsSince2000;
        return *this;
    }
    uint32_t get() const { return seconds_; }

private:
    uint32_t seconds_ = 0;
};

}  // namespace orv
