#pragma once

// What the PAT of an input lists, as the SI cache takes it: the one reading of the PAT that every
// consumer of "which programs are on air, and where their PMTs are" asks.

#include <cstdint>
#include <span>
#include <vector>

namespace orv {

// A program the PAT lists (program_number 0, the network PID, is no program).
struct ListedProgram {
    uint16_t programNumber = 0;
    uint16_t pmtPid = 0;
    // Where the stream was (its position, 188 bytes a packet routed) when a PAT first listed the
    // program on this PID, without a version between that left it out or moved it: from there on
    // its PMT is due.
    uint64_t since = 0;
};

// Hears every PAT version the SI cache takes, whole (a version counts once all its sections are
// in, as a receiver takes it), with every program it lists, in program_number order. The cache is
// paced with the packets, so the call comes on the demux read thread between two packets, after
// the section that completed the version and before the next packet's.
class ProgramListingListener {
public:
    virtual ~ProgramListingListener() = default;
    virtual void onProgramsListed(std::span<const ListedProgram> programs) = 0;
};

// Tells every listener added, in the order added. Listeners are added before a scan and outlive it.
class ProgramListingListeners final : public ProgramListingListener {
public:
    void add(ProgramListingListener* listener)
    {
        if (listener != nullptr)
            listeners_.push_back(listener);
    }
    void onProgramsListed(std::span<const ListedProgram> programs) override
    {
        for (ProgramListingListener* listener : listeners_)
            listener->onProgramsListed(programs);
    }

private:
    std::vector<ProgramListingListener*> listeners_;
};

}  // namespace orv
