#pragma once

// The PID list ("PIDLIST"): one row per PID that carried packets, in PID order, with what the SI
// says it is, its rate over the capture, its continuity errors and notes on what is wrong with it;
// then one red row per PID the SI references that never appeared, naming every use of it.
// Transport findings of a row also go to the violation list.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/model/ReportPorts.h"
#include "orvane/Views.h"

namespace orv {

class HiddenPidRecords;
class PcrAnalyser;
class StreamClock;
class TableRepetitionMonitor;
class ViolationSink;

// Every source borrowed, any of them null (what needs it is left out; without the clock no rate
// is known).
std::unique_ptr<ListReport> newPidListReport(SIListView* view, HiddenPidRecords* hiddenPids,
                                             TableRepetitionMonitor* monitor, PcrAnalyser* pcrAnalyser,
                                             const StreamClock* clock, ViolationSink* sink);

// The reserved PIDs of MPEG-2 systems and EN 300 468: 0x0000 to 0x0004, 0x0010 to 0x0016,
// 0x001C to 0x001F, 0x1FFF and above.
bool isReservedPid(uint16_t pid);

// What a PID is when the stream's tables or the standards say so: "Mega-frame" (0x0015),
// "Null Packets" (0x1FFF), what the tables call it (every use the kept tables name, or what an
// earlier version named it: PidUsageMap::whatIs), or the name of a reserved PID; none for any other
// PID (one that no table named).
std::optional<std::string> knownPidName(const PidUsageMap* usage, uint16_t pid);

// The Delivery cell of a PID: the bytes it carried over the capture's time (27 MHz ticks), in kbit/s
// ("200.0") or, from 1000 kbit/s on, Mbit/s ("12.0 Mbps"); "-" for a PID that carried bytes when the
// capture's time is not known or none passed ("0.0" only for one that carried none).
std::string deliveryText(uint64_t bytes, std::optional<uint64_t> captureTicks);

} // namespace orv
