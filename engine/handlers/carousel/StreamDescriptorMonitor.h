#pragma once

// Picks the DSM-CC stream descriptor sections (table_id 0x3D: stream event and NPT descriptors) of
// the carousel's PIDs whose version_number changed on their PID, and hands each to the sink, which
// writes it into the stream events document. The version is followed per PID, not per
// table_id_extension.

#include <array>
#include <cstdint>

namespace orv {

class CarouselOutputSink;
class DsmccSectionView;

class StreamDescriptorMonitor {
public:
    static constexpr uint8_t kTableId = 0x3D;

    explicit StreamDescriptorMonitor(CarouselOutputSink* sink);

    void onSection(const DsmccSectionView& section);

private:
    static constexpr uint8_t kNoVersion = 0xFF;

    CarouselOutputSink* sink_;
    std::array<uint8_t, 8192> lastVersion_;
};

}  // namespace orv
