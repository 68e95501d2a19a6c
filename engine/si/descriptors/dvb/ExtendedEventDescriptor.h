#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

class DvbString;

// 0x4E extended_event_descriptor (EN 300 468): descriptor_number, last_descriptor_number,
// ISO_639_language_code, length_of_items, the items (item_description and item, each led by its
// length byte) and the text after them.
//
// The item walk stays inside both the items and the descriptor: a length_of_items or an item
// length that claims more bytes than are there ends the walk.
class ExtendedEventDescriptor : public DescriptorAccessor {
public:
    explicit ExtendedEventDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::ExtendedEvent, context) {}

    // L >= 7.
    uint8_t getLengthOfItems() const { return static_cast<uint8_t>(field(7, 48, 8)); }
    // L >= 8 and the two length bytes of an item can lie at the position inside the items and
    // the descriptor.
    bool hasItem() const;
    // Moves past the item_description and the item and returns true; when L < 8 or the item does
    // not lie inside the items, the position goes to the end and the result is false.
    bool nextItem();
    // L >= 8.
    uint8_t getDescriptorNumber() const { return static_cast<uint8_t>(field(8, 16, 4)); }
    uint8_t getLastDescriptorNumber() const { return static_cast<uint8_t>(field(8, 20, 4)); }
    // Copies the language code: 0, or -1 when L < 8.
    int getLanguage(char* code) const;
    // The current item's texts: null unless the position lies inside the items and the text's
    // bytes lie inside the items too.
    DvbString* getItemDescription() const;
    DvbString* getItem() const;
    // The text after the items (text_length at byte 7 + length_of_items); null unless it fits.
    DvbString* getText() const;

protected:
    void onAim() override { position_ = kFirstItem; }

private:
    static constexpr size_t kFirstItem = 7;

    // The end of the items as far as they lie inside the descriptor.
    size_t itemsEnd() const;

    size_t position_ = kFirstItem;
};

}  // namespace orv
