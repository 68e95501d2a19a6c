/*
 * Passes a stream descriptor section to the sink when its version differs from the last one seen
 * on its PID: versions 3, 3, 4 pass the first and third.
 */
#include "engine/handlers/carousel/StreamDescriptorMonitor.h"

#include "engine/handlers/carousel/CarouselOutputSink.h"
#include "engine/handlers/carousel/DsmccSectionView.h"

namespace orv {

StreamDescriptorMonitor::StreamDescriptorMonitor(CarouselOutputSink* sink) : sink_(sink)
{
    // A version_number has 5 bits, so 0xFF matches none and the first section passes.
    lastVersion_.fill(kNoVersion);
}

void StreamDescriptorMonitor::onSection(const DsmccSectionView& section)
{
    const uint16_t pid = section.getPid();
    if (section.getTableId() != kTableId || pid >= lastVersion_.size())
        return;
    const uint8_t version = section.getVersionNumber();
    if (lastVersion_[pid] == version)
        return;
    lastVersion_[pid] = version;
    if (sink_ != nullptr)
        sink_->onStreamDescriptors(section);
}

}  // namespace orv
