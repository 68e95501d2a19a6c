#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/sicache/ListenerLists.h"
#include "engine/core/sicache/SectionCollector.h"
#include "engine/core/sicache/TableFactory.h"

namespace orv {

class DescriptorLoop;
class ReceiverProfile;
class StreamTimeHolder;

// The collector of the TDT (0x70) or of the TOT (0x73): keeps the last section, decodes its UTC
// time and the local time offset of the receiver's country, tells the waiting listeners of every
// section and the delivered ones only when the time went backwards or the offset data changed,
// and sets the stream time that the NIT and RCT read.
class TimeTableCollector final : public SectionCollector {
public:
    static constexpr size_t kBufferSize = 1024;

    // The time values of one decoded section.
    struct TimeValues {
        uint16_t mjd = 0;
        uint8_t hour = 0, minute = 0, second = 0;
        uint64_t utcSeconds = 0;
        bool offsetFound = false;
        std::array<char, 3> countryCode{};
        uint8_t countryRegionId = 0;
        uint8_t polarity = 0;
        uint16_t localTimeOffset = 0;  // seconds
        uint16_t changeMjd = 0;
        uint8_t changeHour = 0, changeMinute = 0, changeSecond = 0;
        uint64_t changeSeconds = 0;
        bool changeReached = false;
        uint16_t nextTimeOffset = 0;  // seconds
    };

    // recordHook may be null; context is copied (its pointers are borrowed).
    TimeTableCollector(const SectionRecordHook* recordHook, const TableBuildContext& context);
    ~TimeTableCollector() override;

    int addListener(PendingTableListener* listener) override { return lists_.add(listener); }
    // Off both lists; -1.
    int removeListener(PendingTableListener* listener) override;
    int addSection(const RoutedSection& section) override;
    // Clears the have-flag and the previous values (the next section is not a change); the stored
    // section stays.
    int reset() override;
    // Forgets the stored section.
    int dropSubTable(uint32_t key) override;
    bool hasTable(uint8_t, int32_t) override { return have_; }
    // A new TDT/TOT table of the stored section; null without one.
    std::unique_ptr<TableObject> getTable(int32_t extension, uint8_t flag) override;

    const TimeValues& current() const { return current_; }
    const ListenerLists& lists() const { return lists_; }

private:
    void decode();
    void takeOffsetEntries(std::span<const uint8_t> descriptor);
    bool changed() const;

    const SectionRecordHook* recordHook_;
    TableBuildContext context_;
    ListenerLists lists_;
    std::unique_ptr<DescriptorLoop> loop_;
    std::vector<uint8_t> section_;  // the stored section (below kBufferSize bytes)
    uint8_t tableId_ = 0xFF;
    uint16_t pid_ = 0x1FFF;
    bool have_ = false;
    bool hasPrevious_ = false;
    TimeValues current_;
    TimeValues previous_;
};

}  // namespace orv
