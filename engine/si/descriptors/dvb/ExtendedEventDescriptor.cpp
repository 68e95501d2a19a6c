/*
 * Walks the items of the descriptor and decodes the current item's texts and the text after the
 * items. The calls share position_: onAim puts it on the first item, nextItem moves it, and the
 * const getters read the item it points at, so fetch an item's texts before stepping on.
 */
#include "engine/si/descriptors/dvb/ExtendedEventDescriptor.h"

#include "engine/si/descriptors/dvb/DvbFieldReads.h"

namespace orv {

size_t ExtendedEventDescriptor::itemsEnd() const
{
    if (wholeLength() < 8)
        return 0;
    // With length_of_items 200 in a 50-byte descriptor this gives 50, not 207.
    return std::min<size_t>(kFirstItem + getLengthOfItems(), wholeLength());
}

bool ExtendedEventDescriptor::hasItem() const
{
    return wholeLength() >= 8 && position_ + 2 <= itemsEnd();
}

bool ExtendedEventDescriptor::nextItem()
{
    size_t end = itemsEnd();
    if (wholeLength() < 8 || position_ + 1 > end) {
        // Parking the position at the end makes hasItem false from here on, so a broken item ends
        // the walk.
        position_ = wholeLength();
        return false;
    }
    size_t descriptionLength = field(0, position_ * 8, 8);
    size_t itemLengthAt = position_ + 1 + descriptionLength;
    if (itemLengthAt + 1 > end) {
        position_ = wholeLength();
        return false;
    }
    size_t itemEnd = itemLengthAt + 1 + field(0, itemLengthAt * 8, 8);
    if (itemEnd > end) {
        position_ = wholeLength();
        return false;
    }
    // An item at 7 with lengths 3 and 5 has its second length byte at 11 and ends at 17.
    position_ = itemEnd;
    return true;
}

int ExtendedEventDescriptor::getLanguage(char* code) const
{
    if (wholeLength() < 8)
        return -1;
    return copyThreeLetterCode(bytes(), 3, code);
}

DvbString* ExtendedEventDescriptor::getItemDescription() const
{
    if (!hasItem())
        return nullptr;
    size_t descriptionLength = field(0, position_ * 8, 8);
    if (position_ + 1 + descriptionLength > itemsEnd())
        return nullptr;
    return decodeTextAt(context(), bytes(), position_ + 1, descriptionLength);
}

DvbString* ExtendedEventDescriptor::getItem() const
{
    if (!hasItem())
        return nullptr;
    size_t itemLengthAt = position_ + 1 + field(0, position_ * 8, 8);
    if (itemLengthAt + 1 > itemsEnd())
        return nullptr;
    size_t itemLength = field(0, itemLengthAt * 8, 8);
    if (itemLengthAt + 1 + itemLength > itemsEnd())
        return nullptr;
    return decodeTextAt(context(), bytes(), itemLengthAt + 1, itemLength);
}

DvbString* ExtendedEventDescriptor::getText() const
{
    if (wholeLength() < 8)
        return nullptr;
    // Uses the declared length, not the clamped itemsEnd, so an overlong one gives null.
    return decodeLengthPrefixedTextAt(context(), bytes(), kFirstItem + getLengthOfItems());
}

}  // namespace orv
