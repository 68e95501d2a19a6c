#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orv {

class NitTable;
class UtcTime;

// One announced change of a network_change_notify_descriptor (0x7F/0x07) of a NIT's first loop:
// its fields, its start time as text, the time between the NIT's arrival and the start as text,
// and whether a message_descriptor (0x7F/0x08) of the same NIT carries its message.
class NetworkChangeEntry {
public:
    // start: the start_time_of_change (null: no start text); arrivalTime: the stream time when the
    // NIT was built, in seconds since 2000-01-01 (0: unknown, no relative text).
    NetworkChangeEntry(const UtcTime* start, uint8_t messageId, bool hasMessage, uint16_t cellId,
                       uint8_t networkChangeId, uint8_t networkChangeVersion, uint8_t receiverCategory,
                       uint8_t changeType, uint32_t arrivalTime);

    uint16_t getCellId() const { return cellId_; }
    uint8_t getNetworkChangeId() const { return networkChangeId_; }
    uint8_t getNetworkChangeVersion() const { return networkChangeVersion_; }
    uint8_t getReceiverCategory() const { return receiverCategory_; }
    uint8_t getChangeType() const { return changeType_; }
    uint8_t getMessageId() const { return messageId_; }
    // "YYYY/MM/DD hh:mm:ss"; "" without a start time.
    const char* getStartText() const { return startText_.c_str(); }
    // "(1 hrs, 30 m in future)", "(2 days, 05 hrs in past)"; "" when the arrival time is unknown.
    const char* getRelativeText() const { return relativeText_.c_str(); }
    bool hasMessage() const { return hasMessage_; }
    uint32_t getArrivalTime() const { return arrivalTime_; }

    // The text of a distance in seconds: "%d days, %02d hrs" from a day on, else "%d hrs, %02d m".
    static std::string distanceText(uint32_t seconds);

private:
    uint16_t cellId_;
    uint8_t networkChangeId_;
    uint8_t networkChangeVersion_;
    uint8_t receiverCategory_;
    uint8_t changeType_;
    uint8_t messageId_;
    bool hasMessage_;
    uint32_t arrivalTime_;
    std::string startText_;
    std::string relativeText_;
};

// The announced changes of one NIT: one entry per change of every cell of every
// network_change_notify_descriptor of its first loop, in descriptor, cell and change order.
class NetworkChangeListBuilder {
public:
    // Most changes of one NIT.
    static constexpr size_t kMaxChanges = 511;

    // The NIT is read (its descriptor iterators move) and not kept.
    std::vector<NetworkChangeEntry> build(NitTable* nit) const;
};

}  // namespace orv
