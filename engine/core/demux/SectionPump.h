#pragma once

#include <atomic>

namespace orv {

// Lets the demux read thread hand the sections a packet completed through to their consumers before
// it routes the next packet. A file scan uses it so that a filter opened because of a table (the
// PMT PIDs of a PAT, say) starts at the packet after the one that completed that table, whatever
// the speed of the threads: the same file then gives the same sections on every run.
class SectionPump {
public:
    virtual ~SectionPump() = default;
    // Whether sections wait to be handed on; called after every packet, so it must be cheap.
    virtual bool sectionsWaiting() = 0;
    // Hands on every waiting section, then waits until the work they caused downstream is done
    // (or stop is set). Called outside the router lock.
    virtual void pumpSections(const std::atomic<bool>& stop) = 0;
    // Ends a wait inside pumpSections so that it looks at its stop flag.
    virtual void wake() = 0;
};

}  // namespace orv
