#pragma once

// The MPEG programs of an input as the program list and the programs export show them: one entry
// per kept PMT, named from the actual SDT or numbered with its logical channel, with one component
// per elementary stream, per ECM PID and for the PCR PID. Built from the kept tables when an input
// ends.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

// One component of a program: an elementary stream of its PMT, an ECM PID named by a CA
// descriptor, or the program's PCR PID.
class ComponentEntry {
public:
    static constexpr std::size_t kMaxTags = 8;
    // Longest name, in bytes.
    static constexpr std::size_t kMaxNameBytes = 127;

    struct Flags {
        // On the PCR entry: the PCR_PID is also one of the program's elementary streams.
        bool pcrSharesStream = false;
        // The program_info loop holds a CA descriptor.
        bool programScrambled = false;
        // The stream's ES_info loop holds a CA descriptor.
        bool streamScrambled = false;
        // A packet of the PID was seen with transport_scrambling_control not 0.
        bool scrambledPackets = false;
        // Made from a PMT stream entry (not an ECM or PCR entry).
        bool elementaryStream = false;
    };

    ComponentEntry(uint16_t pid, std::string_view name, Flags flags);

    uint16_t getPid() const { return pid_; }
    const char* getName() const { return name_.c_str(); }
    // Copies at most max tags into out; how many.
    int getComponentTags(uint8_t* out, int max) const;
    // A CA descriptor covers the component: in the program_info loop or in its own ES_info loop.
    bool isScrambled() const { return flags_.programScrambled || flags_.streamScrambled; }
    bool hasScrambledPackets() const { return flags_.scrambledPackets; }
    bool isElementaryStream() const { return flags_.elementaryStream; }
    bool pcrSharesStream() const { return flags_.pcrSharesStream; }

    // Adds a component tag unless it is held already or kMaxTags are held.
    void addTag(uint8_t tag);

private:
    uint16_t pid_;
    Flags flags_;
    std::vector<uint8_t> tags_;
    std::string name_;
};

// A walk over the components of one program, in their order; each call of
// ProgramEntry::components starts a new one.
class ComponentIterator {
public:
    explicit ComponentIterator(const std::vector<std::unique_ptr<ComponentEntry>>* components = nullptr)
        : components_(components), count_(components != nullptr ? components->size() : 0)
    {
    }
    bool hasNext() const { return position_ < count_; }
    // The next component, or null past the end.
    const ComponentEntry* next()
    {
        return position_ < count_ ? (*components_)[position_++].get() : nullptr;
    }

private:
    const std::vector<std::unique_ptr<ComponentEntry>>* components_;
    std::size_t count_;
    std::size_t position_ = 0;
};

// One program: its PMT's identity, its name and its components.
class ProgramEntry {
public:
    static constexpr std::size_t kMaxComponents = 255;
    // Longest name, in bytes.
    static constexpr std::size_t kMaxNameBytes = 127;

    ProgramEntry(uint16_t programNumber, uint16_t pcrPid, uint16_t logicalChannel);

    uint16_t getProgramNumber() const { return programNumber_; }
    uint16_t getPcrPid() const { return pcrPid_; }
    // 0 when none was found.
    uint16_t getLogicalChannel() const { return logicalChannel_; }
    // The display name (UTF-8).
    const char* getName() const { return name_.c_str(); }
    // The display name and its length in bytes counting the terminating NUL.
    const char* getNameUtf8(uint16_t& lengthWithNul) const;
    ComponentIterator components() const { return ComponentIterator(&components_); }
    std::size_t getComponentCount() const { return components_.size(); }
    // Null outside 0 to count - 1.
    const ComponentEntry* getComponent(std::size_t index) const;

    // Appends a component; false (and nothing added) when kMaxComponents are held.
    bool addComponent(std::unique_ptr<ComponentEntry> component);
    bool hasComponent(uint16_t pid) const;
    // Keeps at most kMaxNameBytes of the name, never half a UTF-8 character.
    void setName(std::string_view name);

private:
    uint16_t programNumber_;
    uint16_t pcrPid_;
    uint16_t logicalChannel_;
    std::vector<std::unique_ptr<ComponentEntry>> components_;
    std::string name_;
};

using ProgramList = std::vector<std::unique_ptr<ProgramEntry>>;

}  // namespace orv
