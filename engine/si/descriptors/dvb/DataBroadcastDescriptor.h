#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"
#include "engine/si/descriptors/dvb/DvbFieldReads.h"

namespace orv {

class DvbString;

// The selector of a data_broadcast_descriptor read as a 32-bit value, an entry count and 3-byte
// entries from byte 5. getEntry walks the entries (it moves the index on); next only reports
// whether an entry is left, so a walk "while hasEntry: getEntry, next" reads each entry once.
class DataBroadcastSelector : public NestedView {
public:
    uint32_t getValue() const { return at(0, 0, 32); }
    uint8_t getEntryCount() const { return static_cast<uint8_t>(at(4, 0, 8)); }
    // index < entry count and the entry lies inside the selector.
    bool hasEntry() const { return index_ < getEntryCount() && index_ * 3 + 8 <= byteCount(); }
    // Whether an entry is left; does not move the index.
    bool next() const { return hasEntry(); }
    // Copies the entry at byte 5 + index x 3 into entry[0..2] and moves the index on: 1, or -1
    // when no entry is left (or entry is null).
    int getEntry(uint8_t* entry);

    void aim(std::span<const uint8_t> bytes)
    {
        aimView(bytes);
        index_ = 0;
    }

private:
    size_t index_ = 0;
};

// 0x64 data_broadcast_descriptor (EN 300 468). Every getter needs L >= 10.
class DataBroadcastDescriptor : public DescriptorAccessor {
public:
    static constexpr size_t kMinLength = 10;

    explicit DataBroadcastDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::DataBroadcast, context) {}

    uint16_t getDataBroadcastId() const { return static_cast<uint16_t>(field(kMinLength, 16, 16)); }
    uint8_t getComponentTag() const { return static_cast<uint8_t>(field(kMinLength, 32, 8)); }
    // The selector bytes from byte 6 (length = selector_length); null and 0 unless they fit.
    const uint8_t* getSelector(uint16_t& length) const;
    // The selector read as entries; null unless it fits. Valid until the next call.
    DataBroadcastSelector* getSelectorReader();
    // Copies the language code after the selector: 0, or -1 unless it fits.
    int getLanguage(char* code) const;
    // The text after the language code, led by its length byte; null unless it fits.
    DvbString* getText() const;

private:
    size_t selectorLength() const { return field(kMinLength, 40, 8); }

    DataBroadcastSelector selector_;
};

}  // namespace orv
