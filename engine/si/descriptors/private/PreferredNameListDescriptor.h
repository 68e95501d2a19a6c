#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"
#include "engine/si/descriptors/dvb/DvbFieldReads.h"

namespace orv {

// The names of one preferred_name_list entry: name_id, name_length and the name, name_count
// times.
class PreferredNameReader : public NestedView {
public:
    // Names left and the name's two header bytes lie inside the bytes.
    bool hasNext() const { return left_ > 0 && position_ + 2 <= byteCount(); }
    // Moves past one name (to the end at most), one name fewer left; false (and stays) when no
    // name is left.
    bool next();
    uint8_t getNameId() const { return hasNext() ? static_cast<uint8_t>(at(position_, 0, 8)) : 0; }
    // Null unless the name fits.
    DvbString* getName() const;

    void aim(std::span<const uint8_t> bytes, size_t nameCount, const DescriptorContext* context)
    {
        aimView(bytes);
        left_ = nameCount;
        position_ = 0;
        context_ = context;
    }

private:
    size_t left_ = 0;
    size_t position_ = 0;
    const DescriptorContext* context_ = nullptr;
};

// 0x84 preferred_name_list_descriptor (UK D-Book, private_data_specifier 0x233A): entries of
// ISO_639_language_code, name_count and the names. The walk never goes beyond the descriptor.
class PreferredNameListDescriptor : public DescriptorAccessor {
public:
    explicit PreferredNameListDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::PreferredNameList, context) {}

    bool hasEntry() const { return position_ + 4 <= wholeLength(); }
    // Moves past the language code, the count and every name whose two header bytes lie inside
    // the descriptor (to the end at most); false (and stays) when no entry is left.
    bool next();
    // Copies the entry's language code: 0, or -1 when no entry is left.
    int getLanguage(char* code) const;
    uint8_t getNameCount() const { return hasEntry() ? static_cast<uint8_t>(field(0, (position_ + 3) * 8, 8)) : 0; }
    // The entry's names; null when no entry is left. Valid until the next call.
    PreferredNameReader* getNames();

protected:
    void onAim() override { position_ = 2; }

private:
    size_t position_ = 2;
    PreferredNameReader names_;
};

}  // namespace orv
