/*
 * Connects a download processor to the object tree through two callbacks: completed modules go to
 * the BIOP parser, DSI private data to the gateway resolver. Both work on the one tree that is
 * exported later.
 */
#include "engine/handlers/carousel/ObjectCarouselController.h"

#include "engine/handlers/carousel/DownloadProcessor.h"

namespace orv {

ObjectCarouselController::ObjectCarouselController(DownloadProcessor& processor, TapRequester* requester,
                                                   const CarouselMode& mode, CarouselOutputSink* sink,
                                                   const CarouselLimits& limits)
    : tree_(sink, limits, &processor.memory()), parser_(&tree_, requester), resolver_(mode.isOad(), &tree_, requester, sink),
      exporter_(sink, limits.maxExportEntries)
{
    // The callbacks capture this, so the processor must not call them once the controller is
    // destroyed.
    processor.setModuleCallback(
        [this](uint32_t downloadId, uint16_t moduleId, uint8_t moduleVersion, dsmcc::ByteSpan data) {
            parser_.parse(downloadId, moduleId, moduleVersion, data);
        });
    processor.setDsiCallback([this](uint32_t, dsmcc::ByteSpan privateData) {
        // Only private data that parsed is processed.
        if (resolver_.parse(privateData) == 0)
            resolver_.process();
    });
}

}  // namespace orv
