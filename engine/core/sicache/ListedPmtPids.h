#pragma once

#include <span>
#include <vector>

#include "engine/core/sicache/ProgramListing.h"

namespace orv {

class PacketRouter;

// Has the packet router time the sections of every PMT PID the PAT lists now, whatever filters
// are on them: the PMT of a listed program is timed from its PID's sections, not only while the SI
// side happens to keep a filter open there. Each listing replaces the last; an empty one (a new
// input) times nothing.
class ListedPmtPids final : public ProgramListingListener {
public:
    explicit ListedPmtPids(PacketRouter& router) : router_(router) {}

    void onProgramsListed(std::span<const ListedProgram> programs) override;

private:
    PacketRouter& router_;
    std::vector<uint16_t> pids_;  // reused from one listing to the next
};

// Hands each listing to every listener it was given, in order.
class ProgramListingFanOut final : public ProgramListingListener {
public:
    // Listeners that are null are skipped.
    explicit ProgramListingFanOut(std::vector<ProgramListingListener*> listeners) : listeners_(std::move(listeners)) {}

    void onProgramsListed(std::span<const ListedProgram> programs) override
    {
        for (ProgramListingListener* listener : listeners_)
            if (listener != nullptr)
                listener->onProgramsListed(programs);
    }

private:
    std::vector<ProgramListingListener*> listeners_;
};

}  // namespace orv
