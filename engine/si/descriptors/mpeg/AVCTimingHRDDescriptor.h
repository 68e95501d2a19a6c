#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

// 0x2A AVC_timing_and_HRD_descriptor (ISO/IEC 13818-1).
class AVCTimingHRDDescriptor : public DescriptorAccessor {
public:
    explicit AVCTimingHRDDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::AVCTimingHRD, context) {}

    // L >= 3.
    bool getHrdManagementValidFlag() const;
    bool getPictureAndTimingInfoPresent() const;
    // L >= 4, only when picture_and_timing_info_present.
    bool get90kHzFlag() const;
    // Only with the info present and 90kHz_flag 0; L >= 17.
    uint32_t getN() const;
    uint32_t getK() const;
    // With the info present: at byte 4 (90kHz_flag 1, L >= 9) or byte 12 (90kHz_flag 0, L >= 17).
    uint32_t getNumUnitsInTick() const;
    // From the byte after the timing info (byte 3, 8 or 16); false when it lies beyond L.
    bool getFixedFrameRateFlag() const;
    bool getTemporalPocFlag() const;
    bool getPictureToDisplayConversionFlag() const;

private:
    size_t flagsByte() const;
};

}  // namespace orv
