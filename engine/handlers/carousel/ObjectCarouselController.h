#pragma once

// The object carousel side of one carousel handler: completed modules are split into BIOP messages
// that fill the object tree, each new DSI's ServiceGatewayInfo names the tree's root, and the tree
// is written once when the handler stops.

#include <cstdint>

#include "engine/handlers/carousel/BiopMessages.h"
#include "engine/handlers/carousel/CarouselExporter.h"
#include "engine/handlers/carousel/CarouselLimits.h"
#include "engine/handlers/carousel/CarouselMode.h"
#include "engine/handlers/carousel/CarouselObjectTree.h"
#include "engine/handlers/carousel/ServiceGatewayInfo.h"

namespace orv {

class CarouselOutputSink;
class DownloadProcessor;
class TapRequester;

class ObjectCarouselController {
public:
    // Sets the processor's module and DSI callbacks.
    ObjectCarouselController(DownloadProcessor& processor, TapRequester* requester, const CarouselMode& mode,
                             CarouselOutputSink* sink, const CarouselLimits& limits = {});
    ObjectCarouselController(const ObjectCarouselController&) = delete;
    ObjectCarouselController& operator=(const ObjectCarouselController&) = delete;

    // Writes the tree (on the stopping thread, after the worker was joined). 0.
    int exportTree() { return exporter_.exportTree(tree_); }

    const CarouselObjectTree& tree() const { return tree_; }
    const CarouselExporter& exporter() const { return exporter_; }

private:
    CarouselObjectTree tree_;
    BiopModuleParser parser_;
    ServiceGatewayResolver resolver_;
    CarouselExporter exporter_;
};

}  // namespace orv
