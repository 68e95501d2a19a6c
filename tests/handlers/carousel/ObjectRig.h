#pragma once

// The object carousel side of one carousel without filters: the download rig with the object
// carousel controller on top, fed whole modules and DSIs, exporting below its temporary folder.

#include "DownloadRig.h"
#include "engine/handlers/carousel/ObjectCarouselController.h"

namespace orv::test {

// BIOP objects of one module (module 1 unless said): IORs, bindings and messages.
inline Bytes fileIor(uint32_t key, uint16_t moduleId = 1) { return ior(kindBytes("fil"), moduleId, key32(key)); }
inline Bytes dirIor(uint32_t key, uint16_t moduleId = 1) { return ior(kindBytes("dir"), moduleId, key32(key)); }
inline Bytes fileBinding(const std::string& name, uint32_t key) { return binding(nameId(name), kindBytes("fil"), fileIor(key)); }
inline Bytes dirBinding(const std::string& name, uint32_t key) { return binding(nameId(name), kindBytes("dir"), dirIor(key)); }
inline Bytes gatewayMessage(const std::vector<Bytes>& bindings, uint32_t key = 1)
{
    return biopMessage(key32(key), kindBytes("srg"), {}, directoryBody(bindings));
}
inline Bytes directoryMessage(uint32_t key, const std::vector<Bytes>& bindings)
{
    return biopMessage(key32(key), kindBytes("dir"), {}, directoryBody(bindings));
}
inline Bytes fileMessage(uint32_t key, const std::string& content)
{
    return biopMessage(key32(key), kindBytes("fil"), {}, fileBody(ascii(content)));
}

// The object carousel's entries of a listing, below "carousel/ObjectCarousel/".
inline std::vector<std::string> objectEntries(const std::vector<std::string>& listing, const std::string& carousel = "carousel/")
{
    std::vector<std::string> out;
    const std::string prefix = carousel + "ObjectCarousel/";
    for (const std::string& entry : listing) {
        if (entry.rfind(prefix, 0) == 0 && entry.size() > prefix.size())
            out.push_back(entry.substr(prefix.size()));
    }
    return out;
}

struct ObjectRig {
    explicit ObjectRig(uint32_t mode = 2, const CarouselLimits& limits = {},
                       const std::string& carouselFolder = "carousel", bool withHooks = false)
        : download(mode, limits, carouselFolder, withHooks), controller(download.processor, &download.taps, download.mode, &download.sink, limits)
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
