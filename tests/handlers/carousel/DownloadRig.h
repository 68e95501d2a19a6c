#pragma once

// The download side of one carousel without filters: a DownloadProcessor over a real output sink
// writing below a temporary folder, fed message by message, with the module and DSI callbacks
// recorded.

#include <string>
#include <vector>

#include "CarouselFixtures.h"
#include "engine/core/filters/SectionAccessor.h"
#include "engine/handlers/carousel/CarouselOutputSink.h"
#include "engine/handlers/carousel/DownloadProcessor.h"
#include "engine/handlers/carousel/DsmccSectionView.h"

namespace orv::test {

struct DeliveredModule {
    uint32_t downloadId;
    uint16_t moduleId;
    uint8_t moduleVersion;
    Bytes data;
};

struct DownloadRig {
    // The carousel folder is carouselFolder below the temporary folder. withHooks: the sink gets
    // the documents and file decoders the carousel's mode gets in a scan. memoryBytes: the memory
    // budget the carousel draws on.
    explicit DownloadRig(uint32_t modeValue = 2, const CarouselLimits& limits = {},
                         const std::string& carouselFolder = "carousel", bool withHooks = false,
                         uint64_t memoryBytes = CarouselMemoryBudget::kScanBytes)
        : budget(memoryBytes),
          memory(budget),
          sink(1, &violations, out.path() + "/" + carouselFolder,
               withHooks ? makeCarouselHooks(modeValue, out.path() + "/" + carouselFolder) : CarouselHooks{}),
          mode(modeValue),
          processor(&taps, &sink, mode, limits, &memory)
    {
        processor.setModuleCallback([this](uint32_t downloadId, uint16_t moduleId, uint8_t version, dsmcc::ByteSpan data) {
            modules.push_back({downloadId, moduleId, version, Bytes(data.begin(), data.end())});
        });
        processor.setDsiCallback([this](uint32_t, dsmcc::ByteSpan data) { dsiData.emplace_back(data.begin(), data.end()); });
    }

    void message(const Bytes& m) { processor.processPayload(dsmcc::ByteSpan(m.data(), m.size())); }
    // A whole section, as the worker hands it on (crcOk: the section's CRC_32 checked).
    void section(const Bytes& s, bool crcOk = true, uint16_t pid = 0x100)
    {
        SectionAccessor accessor;
        accessor.set(s.data(), uint32_t(s.size()), crcOk ? 1 : 0, pid);
        DsmccSectionView view;
        view.set(&accessor);
        processor.onSection(view);
    }
    // A DII of one module and its blocks.
    void module(uint32_t downloadId, uint16_t moduleId, uint8_t version, const Bytes& data, uint16_t blockSize,
                uint32_t diiVersion, const Bytes& moduleInfo = biopModuleInfo({}))
    {
        message(dii(transactionId(diiVersion, moduleId), downloadId, blockSize,
                    {{moduleId, uint32_t(data.size()), version, moduleInfo}}));
        uint16_t number = 0;
        for (const Bytes& block : blocksOf(data, blockSize))
            message(ddb(downloadId, moduleId, version, number++, block));
    }
    std::string moduleFile(uint32_t downloadId, uint16_t moduleId, uint8_t version) const
    {
        char name[128];
        std::snprintf(name, sizeof name, "/carousel/DataCarousel/downloadId.0x%x/modules/module%u.ver%u.bin", downloadId,
                      unsigned(moduleId), unsigned(version));
        return out.path() + name;
    }

    // The bytes the module's assembler holds now (0 without one).
    uint64_t heldBy(uint32_t downloadId, uint16_t moduleId) const
    {
        const ModuleRegistry* registry = processor.router().get(downloadId);
        const ModuleAssembler* assembler = registry != nullptr ? registry->assembler(moduleId) : nullptr;
        return assembler != nullptr ? assembler->heldBytes() : 0;
    }

    TempFolder out;
    CarouselMemoryBudget budget;
    CarouselMemoryAccount memory;
    RecordingViolationSink violations;
    RecordingTapRequester taps;
    CarouselOutputSink sink;
    CarouselMode mode;
    DownloadProcessor processor;
    std::vector<DeliveredModule> modules;
    std::vector<Bytes> dsiData;
};

}  // namespace orv::test
