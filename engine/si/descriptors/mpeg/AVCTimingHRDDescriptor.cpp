/*
 * Decodes a descriptor whose layout depends on two flags: one says whether timing info is there,
 * the other whether it takes the short or the long form. The getters test these flags first,
 * because the same bytes mean different things in each form.
 */
#include "engine/si/descriptors/mpeg/AVCTimingHRDDescriptor.h"

namespace orv {

bool AVCTimingHRDDescriptor::getHrdManagementValidFlag() const
{
    return flag(3, 16);
}

bool AVCTimingHRDDescriptor::getPictureAndTimingInfoPresent() const
{
    return flag(3, 23);
}

bool AVCTimingHRDDescriptor::get90kHzFlag() const
{
    return getPictureAndTimingInfoPresent() && flag(4, 24);
}

uint32_t AVCTimingHRDDescriptor::getN() const
{
    if (!getPictureAndTimingInfoPresent() || get90kHzFlag())
        return 0;
    return field(17, 32, 32);
}

uint32_t AVCTimingHRDDescriptor::getK() const
{
    if (!getPictureAndTimingInfoPresent() || get90kHzFlag())
        return 0;
    return field(17, 64, 32);
}

uint32_t AVCTimingHRDDescriptor::getNumUnitsInTick() const
{
    if (!getPictureAndTimingInfoPresent())
        return 0;
    if (get90kHzFlag())
        return field(9, 32, 32);
    return field(17, 96, 32);
}

// Without timing info the flags follow byte 2 directly. The short form adds a flag byte and one
// 32-bit field (bytes 3 to 7), the long form a flag byte and three such fields (bytes 3 to 15).
size_t AVCTimingHRDDescriptor::flagsByte() const
{
    if (!getPictureAndTimingInfoPresent())
        return 3;
    return get90kHzFlag() ? 8 : 16;
}

bool AVCTimingHRDDescriptor::getFixedFrameRateFlag() const
{
    return flag(4, flagsByte() * 8);
}

bool AVCTimingHRDDescriptor::getTemporalPocFlag() const
{
    return flag(4, flagsByte() * 8 + 1);
}

bool AVCTimingHRDDescriptor::getPictureToDisplayConversionFlag() const
{
    return flag(4, flagsByte() * 8 + 2);
}

}  // namespace orv
