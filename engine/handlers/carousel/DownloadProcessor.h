#pragma once

// Reads the user-to-network download messages of one carousel (ISO/IEC 13818-6, EN 301 192):
// DownloadServerInitiate, DownloadInfoIndication and DownloadDataBlock. It keeps track of which
// message versions are new, hands module blocks to the module assembly, reports each new DSI and
// DII and each DDB of a known download to the carousel's sink, and calls the object carousel side
// back with the private data of each new DSI and with each completed module.
//
// A DDB of a module that no DII has listed yet is held (within the carousel's limit and its memory
// budget) and handled
// right after the DII that lists it, in arrival order, as if it came then: a capture that starts
// in the middle of a carousel cycle still gives every module whose blocks it holds. The DDB of a
// module that no DII lists is never assembled nor counted.
//
// Versions: a DSI is processed when its transactionId version differs from that of the last DSI
// processed (the first DSI of a scan always is); a DII once per (identification, version), the
// latest version of each identification replacing the one before.
//
// Everything runs on the carousel's worker thread, one section at a time in arrival order.

#include <bitset>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/handlers/carousel/CarouselLimits.h"
#include "engine/handlers/carousel/CarouselMemory.h"
#include "engine/handlers/carousel/CarouselMode.h"
#include "engine/handlers/carousel/DownloadRouter.h"
#include "engine/handlers/carousel/DsmccMessageHeader.h"

namespace orv {

class CarouselOutputSink;
class DsmccSectionView;
class TapRequester;

// Called with (0, privateData) for each new DSI of a BIOP carousel; the bytes are valid only during
// the call.
using DsiCallback = std::function<void(uint32_t, dsmcc::ByteSpan)>;

class DownloadProcessor {
public:
    static constexpr uint8_t kStreamDescriptorTableId = 0x3D;
    // serverId of a DSI.
    static constexpr uint32_t kServerIdBytes = 20;

    // Memory one remembered DII identification and one held DDB take besides the DDB's bytes.
    static constexpr uint64_t kDiiVersionBytes = 64;
    static constexpr uint64_t kHeldBlockBytes = 96;

    // memory: the carousel's account on its scan's budget; without one the processor draws on a
    // budget of its own.
    DownloadProcessor(TapRequester* requester, CarouselOutputSink* sink, const CarouselMode& mode,
                      const CarouselLimits& limits = {}, CarouselMemoryAccount* memory = nullptr);
    DownloadProcessor(const DownloadProcessor&) = delete;
    DownloadProcessor& operator=(const DownloadProcessor&) = delete;

    int start() { return 0; }
    int stop() { return 0; }
    // Set while the handler is built, before any PID is opened.
    void setModuleCallback(ModuleCallback callback) { context_.moduleCallback = std::move(callback); }
    void setDsiCallback(DsiCallback callback) { dsiCallback_ = std::move(callback); }

    // One section of a carousel PID: every table but 0x3D is counted at the sink, and handed to the
    // message handlers when its CRC_32 checked and it holds a download message.
    void onSection(const DsmccSectionView& section) { take(section, true); }
    // A section the scan's abort dropped: counted as onSection counts it, and, where onSection
    // would have handed it on, counted as not decoded.
    void countDropped(const DsmccSectionView& section) { take(section, false); }
    // One section payload (after the 8-byte header, without the CRC_32).
    void processPayload(dsmcc::ByteSpan payload);

    const DownloadRouter& router() const { return router_; }
    const AssemblyContext& assembly() const { return context_; }
    CarouselMemoryAccount& memory() { return context_.memory; }
    // Identifications whose DII version is remembered.
    size_t diiIdentificationCount() const { return diiVersions_.size(); }
    // Bytes of DDB messages held until the first DII of their download.
    uint64_t heldBlockBytes() const { return heldBytes_; }

private:
    void take(const DsmccSectionView& section, bool decode);
    void processDsi(const DsmccMessageHeader& header, dsmcc::ByteSpan payload);
    void processDii(const DsmccMessageHeader& header, dsmcc::ByteSpan payload);
    void processDdb(const DsmccMessageHeader& header, dsmcc::ByteSpan payload);
    // position: where the DDB body starts in payload.
    void holdBlock(uint32_t downloadId, uint64_t position, dsmcc::ByteSpan payload);
    // Handles, in arrival order, the held DDBs of the modules the DII lists that have an
    // assembler now. Each held DDB is looked at once: a DII costs what it lists and what it frees,
    // never what stays held.
    void replayHeldBlocks(uint32_t downloadId, const DiiMessage& dii);

    struct HeldBlock {
        uint64_t arrival;
        std::vector<uint8_t> message;
    };

    CarouselOutputSink* sink_;
    CarouselMode mode_;
    std::unique_ptr<CarouselMemoryBudget> ownBudget_;
    std::unique_ptr<CarouselMemoryAccount> ownMemory_;
    AssemblyContext context_;
    DownloadRouter router_;
    DsiCallback dsiCallback_;
    DsmccMessageHeader header_;
    // transactionId of the last DSI processed; none before the first.
    std::optional<uint32_t> lastDsi_;
    // DII identification -> version of the last DII processed.
    std::unordered_map<uint16_t, uint16_t> diiVersions_;
    // DII identifications the memory budget could not remember (counted once each).
    std::bitset<0x8000> refusedDiis_;
    // DDBs of modules no DII has listed yet, by (download, module), each in arrival order and each
    // (download, module, version, block) once.
    std::map<std::pair<uint32_t, uint16_t>, std::vector<HeldBlock>> held_;
    std::set<std::tuple<uint32_t, uint16_t, uint8_t, uint16_t>> heldKeys_;
    uint64_t heldBytes_ = 0;
    uint64_t arrivals_ = 0;
};

}  // namespace orv
