#pragma once

#include <cstdint>
#include <memory>

#include "engine/si/names/TableNamer.h"

namespace orv {

// Where in the signalling a finding was made: the table (table_id, its identifying id, version)
// and, as a rule walks into it, the descriptor loop, service and event. Prints that place as the
// opening words of every rule message ("PMT program 3 (ver1) 2nd Loop Descriptor(0x52)") and gives
// the table part of location-dependent rule ids ("PMT" of "PMT.DescriptorError").
//
// Each text operation writes into a store of the location and returns it; the text is valid until
// the next call that writes the same store (the loop text and the descriptor text share one).
class RuleLocation {
public:
    static constexpr size_t kTextMax = 127;

    RuleLocation(uint8_t tableId, uint16_t id, uint8_t version);
    RuleLocation(const RuleLocation&) = delete;
    RuleLocation& operator=(const RuleLocation&) = delete;

    uint8_t getTableId() const { return tableId_; }
    uint16_t getId() const { return id_; }
    uint8_t getVersion() const { return version_; }
    // 0 is the first descriptor loop of a table, any other value the second.
    int32_t setLoop(int32_t loop) { return loop_ = loop; }
    uint16_t setSecondaryId(uint16_t value) { return secondaryId_ = value; }
    uint16_t setServiceId(uint16_t value) { return serviceId_ = value; }
    uint16_t setEventId(uint16_t value) { return eventId_ = value; }
    int setVersion(uint8_t value)
    {
        version_ = value;
        return 0;
    }
    int setFlag(uint8_t value)
    {
        flag_ = value;
        return 0;
    }
    // The short table name of table_id ("PMT", "EITpf").
    const char* getTableName();
    // The location text ("PMT program 3 (ver1)").
    const char* getText();
    // The location text with the loop or service ("PMT program 3 (ver1) 2nd Loop").
    const char* getLoopText();
    // The text of one descriptor at the location; extensionTag -1 for a plain descriptor, any
    // other value gives "Extension Descriptor" with `tag` printed.
    const char* getDescriptorText(int32_t extensionTag, uint8_t tag);
    uint16_t getSecondaryId() const { return secondaryId_; }
    uint16_t getServiceId() const { return serviceId_; }
    uint8_t getFlag() const { return flag_; }
    int32_t getLoop() const { return loop_; }
    uint16_t getEventId() const { return eventId_; }

private:
    const char* name() const;
    // The location text into `out`.
    void writeText(char* out) const;
    const char* loopWord() const { return loop_ == 0 ? "1st Loop" : "2nd Loop"; }
    bool hasLoops() const { return tableId_ == 0x02 || tableId_ == 0x40 || tableId_ == 0x41; }

    uint8_t tableId_;
    uint16_t id_;
    uint8_t version_;
    uint8_t flag_ = 0;
    int32_t loop_ = 0;
    uint16_t secondaryId_ = 0;
    uint16_t serviceId_ = 0;
    uint16_t eventId_ = 0;
    std::unique_ptr<TableNamer> namer_;
    char tableName_[kTextMax + 1] = {};
    char text_[kTextMax + 1] = {};
    char shared_[kTextMax + 1] = {};
};

std::unique_ptr<RuleLocation> newRuleLocation(uint8_t tableId, uint16_t id, uint8_t version);

}  // namespace orv
