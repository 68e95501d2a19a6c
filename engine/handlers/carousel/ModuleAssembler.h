#pragma once

// Rebuilds one module of a download from its DownloadDataBlocks, as announced by the latest DII
// that lists it (ISO/IEC 13818-6). A module is complete when every block of its current version is
// stored; a compressed module is then inflated and kept only when it gives exactly original_size
// bytes. Each module version is delivered once: to the sink, which writes the module file, then to
// the module callback (the object carousel's BIOP parser).
//
// Memory is taken when the first block of a module version arrives, within the carousel's
// assembly budget, and given back when the module is delivered or replaced by a new version. A
// module that the limits refuse (too large, too many blocks, blocks of size 0) never allocates and
// never completes.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/handlers/carousel/CarouselBytes.h"
#include "engine/handlers/carousel/CarouselLimits.h"

namespace orv {

class CarouselOutputSink;
class DiiModule;

// Called with (downloadId, moduleId, moduleVersion, module bytes) once per completed module
// version; the bytes are valid only during the call.
using ModuleCallback = std::function<void(uint32_t, uint16_t, uint8_t, dsmcc::ByteSpan)>;

// What the assemblers of one carousel share.
struct AssemblyContext {
    AssemblyContext(CarouselOutputSink* sink, const CarouselLimits& limits)
        : sink(sink), limits(limits), budget(limits.assemblyBudget)
    {
    }

    CarouselOutputSink* sink;
    CarouselLimits limits;
    AssemblyBudget budget;
    ModuleCallback moduleCallback;
    uint32_t assemblers = 0;
};

class ModuleAssembler {
public:
    ModuleAssembler(const DiiModule& module, AssemblyContext& context);
    ~ModuleAssembler();
    ModuleAssembler(const ModuleAssembler&) = delete;
    ModuleAssembler& operator=(const ModuleAssembler&) = delete;

    // A DII listed the module again: a new moduleVersion starts the module over; the same version
    // changes nothing.
    void update(const DiiModule& module);
    void addBlock(uint8_t moduleVersion, uint16_t blockNumber, dsmcc::ByteSpan data);

    uint8_t moduleVersion() const { return moduleVersion_; }
    uint32_t blockCount() const { return blockCount_; }
    uint32_t receivedBlocks() const { return received_; }
    bool isDelivered() const { return delivered_; }
    bool isRefused() const { return refused_; }
    // Bytes the module holds from the assembly budget now.
    uint64_t heldBytes() const { return held_; }

private:
    void init(const DiiModule& module);
    bool allocate();
    void freeBuffer();
    void finish();

    AssemblyContext& context_;
    uint32_t downloadId_ = 0;
    uint16_t moduleId_ = 0;
    uint8_t moduleVersion_ = 0;
    uint32_t moduleSize_ = 0;
    uint16_t blockSize_ = 0;
    bool compressed_ = false;
    uint32_t originalSize_ = 0;
    uint32_t blockCount_ = 0;

    bool refused_ = false;
    bool budgetRefusalCounted_ = false;
    bool delivered_ = false;
    std::unique_ptr<uint8_t[]> buffer_;
    std::vector<uint8_t> blockFlags_;
    uint32_t received_ = 0;
    uint64_t held_ = 0;
};

}  // namespace orv
