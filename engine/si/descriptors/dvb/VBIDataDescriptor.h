#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"
#include "engine/si/descriptors/dvb/DvbFieldReads.h"

namespace orv {

// The lines of one VBI_data entry: one byte per line (reserved, field_parity, line_offset).
class VbiLineReader : public NestedView {
public:
    bool hasLine() const { return position_ + 1 <= byteCount(); }
    // Moves to the next line; false (and stays) when no line is left.
    bool nextLine();
    bool getFieldParity() const { return at(position_, 2, 1) != 0; }
    uint8_t getLineOffset() const { return static_cast<uint8_t>(at(position_, 3, 5)); }

    void aim(std::span<const uint8_t> entryBytes)
    {
        aimView(entryBytes);
        position_ = 0;
    }

private:
    size_t position_ = 0;
};

// 0x45 VBI_data_descriptor (EN 300 468): entries of data_service_id,
// data_service_descriptor_length and that many bytes.
class VBIDataDescriptor : public DescriptorAccessor {
public:
    explicit VBIDataDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::VBIData, context) {}

    // The entry's two header bytes and all its declared bytes lie inside the descriptor.
    bool hasEntry() const;
    // Moves past the header and the declared bytes (to the end at most); false (and stays) when
    // the header does not fit.
    bool next();
    // 0 when no entry is left.
    uint8_t getDataServiceId() const;
    // The lines of the entry for data_service_id 1, 2, 4, 5, 6 and 7 (whose entries are line
    // lists) when the entry fits; else null. Valid until the next call.
    VbiLineReader* getLines();

protected:
    void onAim() override { position_ = 2; }

private:
    size_t declaredLength() const { return field(0, (position_ + 1) * 8, 8); }

    size_t position_ = 2;
    VbiLineReader lines_;
};

}  // namespace orv
