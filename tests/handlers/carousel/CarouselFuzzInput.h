#pragma once

// One fuzz input through the carousel the ways a stream can bring bytes: as a download message, as
// the private data of an object carousel's DSI (a ServiceGatewayInfo), as the contents of a
// completed module (BIOP messages), uncompressed and deflated in a module its DII marks compressed
// (the module is inflated back into the input), and as the zlib stream of a compressed module;
// then the object tree is written below root, its MHEG-5 files decoded, and the input is split as
// a TV-Anytime container. Shared by the libFuzzer target and the test that replays its corpus.
// Free of the test framework.

#include <libxml/parser.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <tuple>

#include "CarouselBuilders.h"
#include "engine/handlers/carousel/CarouselFileHooks.h"
#include "engine/handlers/carousel/CarouselOutputSink.h"
#include "engine/handlers/carousel/DownloadProcessor.h"
#include "engine/handlers/carousel/ObjectCarouselController.h"
#include "engine/handlers/carousel/TapRequester.h"

namespace orv::test {

class CountingTapRequester : public TapRequester {
public:
    int requestTap(const DsmccTap&) override
    {
        ++requests;
        return 0;
    }
    size_t requests = 0;
};

// What the input left below root that lies outside "carousel/ObjectCarousel/SRG", the module
// folder, the decoded forms' trees "(asn1)/SRG" and "fragments/SRG" and the carousel's two
// documents; empty when nothing did.
inline std::string strayOutput(const std::string& root)
{
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        const std::string rel = std::filesystem::relative(it->path(), root).generic_string();
        auto tree = [&rel](const std::string& folder) {
            return rel == "carousel/" + folder || rel == "carousel/" + folder + "/SRG" ||
                   rel.rfind("carousel/" + folder + "/SRG/", 0) == 0;
        };
        const bool allowed = rel == "carousel" || rel == "carousel/UserNetworkMessages.xml" ||
                             rel == "carousel/StreamEvents.xml" || rel == "carousel/DataCarousel" ||
                             rel.rfind("carousel/DataCarousel/", 0) == 0 || tree("ObjectCarousel") || tree("(asn1)") ||
                             tree("fragments");
        // A name may start with two dots ("..x" is a file like any other); a component that is
        // exactly "." or ".." may not be.
        const bool dotComponent = ("/" + rel + "/").find("/../") != std::string::npos ||
                                  ("/" + rel + "/").find("/./") != std::string::npos;
        if (!allowed || dotComponent)
            return rel;
    }
    return {};
}

// The carousel's documents below root that a strict parser refuses, or "" when both parse.
inline std::string malformedDocument(const std::string& root)
{
    for (const char* name : {"UserNetworkMessages.xml", "StreamEvents.xml"}) {
        const std::string path = root + "/carousel/" + name;
        xmlDocPtr doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        if (doc == nullptr)
            return "not well-formed: carousel/" + std::string(name);
        xmlFreeDoc(doc);
    }
    return {};
}

// What the carousel made of one input.
struct CarouselFuzzCounts {
    uint32_t moduleFiles = 0;
    uint32_t modulesNotInflated = 0;
};

// Runs the input and removes what it wrote; returns stray output (see strayOutput), a document
// that does not parse (see malformedDocument), or "".
inline std::string runCarouselFuzzInput(const uint8_t* data, size_t size, const std::string& root,
                                        CarouselFuzzCounts* counts = nullptr)
{
    const Bytes input(data, data + size);
    std::string stray;
    {
        CountingTapRequester taps;
        CarouselLimits limits;
        limits.maxExportEntries = 2000;
        // An MHEG-5 carousel with its documents and file decoders: the messages document and the
        // MHEG-5 decoder see the input too.
        CarouselOutputSink sink(1, nullptr, root + "/carousel",
                                makeCarouselHooks(CarouselMode::kMheg5Carousel, root + "/carousel"));
        sink.setDecodeFiles(true);
        const CarouselMode mode(CarouselMode::kMheg5Carousel);
        DownloadProcessor processor(&taps, &sink, mode, limits);
        ObjectCarouselController controller(processor, &taps, mode, &sink, limits);

        processor.processPayload(dsmcc::ByteSpan(input.data(), input.size()));
        const Bytes dsiMessage = dsi(transactionId(1, 0), input.size() <= 4000 ? input : Bytes(input.begin(), input.begin() + 4000));
        processor.processPayload(dsmcc::ByteSpan(dsiMessage.data(), dsiMessage.size()));
        auto send = [&processor](const Bytes& message) {
            processor.processPayload(dsmcc::ByteSpan(message.data(), message.size()));
        };
        // The module as blocks of download 7 (module 1) and, in a DII of download 8, the input
        // deflated (module 1) and the input as a zlib stream claiming four times its length
        // (module 2), both marked compressed.
        const Bytes deflated = zlibCompress(input);
        send(dii(transactionId(1, 1), 7, 4066, {{1, uint32_t(input.size()), 1, biopModuleInfo({})}}));
        send(dii(transactionId(1, 2), 8, 4066,
                 {{1, uint32_t(deflated.size()), 1, biopModuleInfo({}, compressedModuleDescriptor(uint32_t(input.size())))},
                  {2, uint32_t(input.size()), 1,
                   biopModuleInfo({}, compressedModuleDescriptor(uint32_t(4 * input.size())))}}));
        const std::tuple<uint32_t, uint16_t, const Bytes*> modules[] = {{7, 1, &input}, {8, 1, &deflated}, {8, 2, &input}};
        for (const auto& [downloadId, moduleId, bytes] : modules) {
            uint16_t number = 0;
            for (const Bytes& block : blocksOf(*bytes, 4066))
                send(ddb(downloadId, moduleId, 1, number++, block));
            if (bytes->empty())
                send(ddb(downloadId, moduleId, 1, 0, {}));
        }
        controller.exportTree();
        // The input as a TV-Anytime container in the gateway's folder: its fragments go to
        // "fragments/SRG/", never elsewhere.
        TvaFileDumper().process(root + "/carousel", "SRG/", "container", dsmcc::ByteSpan(input.data(), input.size()),
                                nullptr);
        sink.close();
        if (counts != nullptr)
            *counts = {sink.getModuleFileCount(), sink.getInflateFailureCount()};
        stray = strayOutput(root);
        if (stray.empty())
            stray = malformedDocument(root);
    }
    std::error_code ec;
    std::filesystem::remove_all(root + "/carousel", ec);
    return stray;
}

}  // namespace orv::test
