#pragma once

// The kind of one carousel, fixed when its handler is made. Mode 0 is a system software update data
// carousel (its DSI carries a GroupInfoIndication, its module infos are descriptor loops); modes 1
// to 4 use BIOP (over-air download, object carousel, metadata carousel, MHEG-5 object carousel):
// their DSI carries a ServiceGatewayInfo and their module infos are BIOP ModuleInfos.

#include <cstdint>

namespace orv {

class CarouselMode {
public:
    static constexpr uint32_t kSoftwareUpdate = 0;
    static constexpr uint32_t kOverAirDownload = 1;
    static constexpr uint32_t kObjectCarousel = 2;
    static constexpr uint32_t kMetadataCarousel = 3;
    static constexpr uint32_t kMheg5Carousel = 4;

    explicit CarouselMode(uint32_t value) : value_(value) {}

    uint32_t value() const { return value_; }
    // A system software update data carousel.
    bool isNone() const { return value_ == kSoftwareUpdate; }
    // A carousel that uses BIOP (modes 1 to 4).
    bool isCarousel() const { return value_ >= kOverAirDownload && value_ <= kMheg5Carousel; }
    bool isOad() const { return value_ == kOverAirDownload; }

private:
    uint32_t value_;
};

}  // namespace orv
