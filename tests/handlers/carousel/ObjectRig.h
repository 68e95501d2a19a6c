#pragma once

// The object carousel side of one carousel without filters: the download rig with the object
// carousel controller on top, fed whole modules and DSIs, exporting below its temporary folder.

#include "DownloadRig.h"
#include "engine/handlers/carousel/ObjectCarouselController.h"

namespace orv::test {

struct ObjectRig {
    explicit ObjectRig(uint32_t mode = 2, const CarouselLimits& limits = {},
                       const std::string& carouselFolder = "carousel")
        : download(mode, limits, carouselFolder), controller(download.processor, &download.taps, download.mode, &download.sink, limits)
    {
    }

    // One module of BIOP messages, listed by a DII of its own and sent in blocks.
    void module(uint16_t moduleId, const Bytes& bytes, uint8_t version = 1)
    {
        download.module(1, moduleId, version, bytes, 4066, diiVersion++);
    }
    // A DSI whose ServiceGatewayInfo names (moduleId, key) as the service gateway.
    void gateway(uint32_t dsiVersion, uint16_t moduleId, const Bytes& key)
    {
        download.message(dsi(transactionId(dsiVersion, 0), serviceGatewayInfo(ior(kindBytes("srg"), moduleId, key))));
    }
    // Writes the tree and lists everything below the temporary folder.
    std::vector<std::string> exportTree()
    {
        controller.exportTree();
        return listTree(download.out.path());
    }
    std::string carouselPath(const std::string& relative) const { return download.out.path() + "/carousel/" + relative; }
    const CarouselObjectTree& tree() const { return controller.tree(); }
    const CarouselOutputSink& sink() const { return download.sink; }

    DownloadRig download;
    ObjectCarouselController controller;
    uint32_t diiVersion = 1;
};

}  // namespace orv::test
