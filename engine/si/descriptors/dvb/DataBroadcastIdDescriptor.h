#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"
#include "engine/si/descriptors/dvb/DvbFieldReads.h"
#include "engine/si/descriptors/dvb/SsuOuiLoop.h"

namespace orv {

// Sub-descriptor 1 of an MHEG-5 boot entry's application specific data (network boot info,
// ETSI ES 202 184): the common operations and two bytes and a run.
class MhegNetworkBootInfo : public DescriptorAccessor {
public:
    MhegNetworkBootInfo() : DescriptorAccessor(DescriptorKind::Raw) {}

    // Byte 2 and byte 3 (L >= 4).
    uint8_t getNbVersion() const { return static_cast<uint8_t>(field(4, 16, 8)); }
    uint8_t getNbAction() const { return static_cast<uint8_t>(field(4, 24, 8)); }
    // The bytes from 4 (L >= 5).
    const uint8_t* getNbInfo(uint16_t& length) const { return bytesFrom(4, length); }
};

// Sub-descriptor 2 of an MHEG-5 boot entry's application specific data: the common operations
// and the 16-bit value of bytes 2-3.
class MhegServiceBootInfo : public DescriptorAccessor {
public:
    MhegServiceBootInfo() : DescriptorAccessor(DescriptorKind::Raw) {}

    // At least four bytes.
    uint16_t getValue() const { return static_cast<uint16_t>(field(4, 16, 16)); }
};

// The sub-descriptors (tag, length, bytes) of one MHEG-5 boot entry's application specific data.
// Their number is counted once, as the tag-and-length headers that fit.
class MhegSubDescriptorReader : public NestedView {
public:
    bool hasNext() const { return index_ < count_; }
    // The next sub-descriptor: tag 1 and 2 through their accessors (valid until the next call),
    // any other tag null. Always moves past the sub-descriptor (to the end at most).
    DescriptorAccessor* next();

    void aim(std::span<const uint8_t> bytes);

private:
    size_t count_ = 0;
    size_t index_ = 0;
    size_t position_ = 0;
    MhegNetworkBootInfo networkBootInfo_;
    MhegServiceBootInfo serviceBootInfo_;
};

// The id_selector of data_broadcast_id 0x0106 (MHEG-5, ETSI ES 202 184): entries of
// application_type_code, boot_priority_hint, application_specific_data_length and that many
// bytes.
class MhegBootLoop : public NestedView {
public:
    bool hasEntry() const { return position_ + 4 <= byteCount(); }
    // Moves past the entry (to the end at most); false (and stays) when no entry is left.
    bool next();
    uint16_t getApplicationTypeCode() const { return hasEntry() ? static_cast<uint16_t>(at(position_, 0, 16)) : 0; }
    uint8_t getBootPriorityHint() const { return hasEntry() ? static_cast<uint8_t>(at(position_ + 2, 0, 8)) : 0; }
    // Null and 0 unless not empty and fitting.
    const uint8_t* getApplicationSpecificData(uint16_t& length) const;
    // Null when the entry has no application specific data. Valid until the next call.
    MhegSubDescriptorReader* getSubDescriptors();

    void aim(std::span<const uint8_t> bytes)
    {
        aimView(bytes);
        position_ = 0;
    }

private:
    size_t position_ = 0;
    MhegSubDescriptorReader subDescriptors_;
};

// The id_selector of data_broadcast_id 0x00F0 and 0x00F1 (MHP, OCAP): 2-byte entries of
// application_type.
class ApplicationTypeList : public NestedView {
public:
    bool hasEntry() const { return position_ + 2 <= byteCount(); }
    bool next();
    // 15 bits; 0 when no entry is left.
    uint16_t getApplicationType() const { return hasEntry() ? static_cast<uint16_t>(at(position_, 1, 15)) : 0; }

    void aim(std::span<const uint8_t> bytes)
    {
        aimView(bytes);
        position_ = 0;
    }

private:
    size_t position_ = 0;
};

// 0x66 data_broadcast_id_descriptor (EN 300 468).
class DataBroadcastIdDescriptor : public DescriptorAccessor {
public:
    static constexpr uint16_t kAbsent = 65535;

    explicit DataBroadcastIdDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::DataBroadcastId, context) {}

    // data_broadcast_id; 65535 when L < 4.
    uint16_t getDataBroadcastId() const;
    // id_selector_byte run from byte 4; null and 0 when L < 5.
    const uint8_t* getIdSelector(uint16_t& length) const;
    // The id_selector read by the data_broadcast_id it belongs to; null for another id or L < 4.
    // Each is valid until its next call.
    MhegBootLoop* getMhegBoot();
    ApplicationTypeList* getApplicationTypeList();
    SsuUpdateLoop* getSystemSoftwareUpdate();

private:
    std::span<const uint8_t> idSelector() const { return readerAt(4).remainingBytes(); }

    MhegBootLoop mhegBoot_;
    ApplicationTypeList applicationTypes_;
    SsuUpdateLoop ssu_;
};

}  // namespace orv
