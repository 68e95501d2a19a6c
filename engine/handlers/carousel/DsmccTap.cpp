/*
 * Reads taps as views into message bytes and converts them to and from owned copies. Both forms
 * carry the same values, but a view's selector is only as long-lived as the bytes behind it.
 */
#include "engine/handlers/carousel/DsmccTap.h"

namespace orv {

using namespace dsmcc;

std::optional<DsmccTap> readTap(ByteSpan bytes, bool strict)
{
    if (!fitsAt(bytes, 0, DsmccTap::kFixedBytes))
        return std::nullopt;
    DsmccTap tap;
    tap.id = u16At(bytes, 0);
    tap.use = u16At(bytes, 2);
    tap.associationTag = u16At(bytes, 4);
    tap.selectorLength = u8At(bytes, 6);
    const bool selectorFits = fitsAt(bytes, DsmccTap::kFixedBytes, tap.selectorLength);
    // A lenient read keeps the announced selectorLength here, so length() may reach past the bytes
    // while selector stays empty.
    if (strict && !selectorFits)
        return std::nullopt;
    if (tap.selectorLength != 0 && selectorFits)
        tap.selector = sliceAt(bytes, DsmccTap::kFixedBytes, tap.selectorLength);
    return tap;
}

StoredTap StoredTap::copyOf(const DsmccTap& tap)
{
    StoredTap copy;
    copy.id = tap.id;
    copy.use = tap.use;
    copy.associationTag = tap.associationTag;
    copy.selector.assign(tap.selector.begin(), tap.selector.end());
    return copy;
}

// The returned selector points into this object's vector; it must not be used after the vector
// changes or is destroyed.
DsmccTap StoredTap::view() const
{
    DsmccTap tap;
    tap.id = id;
    tap.use = use;
    tap.associationTag = associationTag;
    tap.selectorLength = uint8_t(selector.size());
    tap.selector = ByteSpan(selector.data(), selector.size());
    return tap;
}

}  // namespace orv
