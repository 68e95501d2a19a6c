#pragma once

// Rebuilds one module of a download from its DownloadDataBlocks, as announced by the latest DII
// that lists it (ISO/IEC 13818-6). A module is complete when every block of its current version is
// stored; a compressed module is then inflated and kept only when it gives exactly original_size
// bytes. Each module version is delivered once: to the sink, which writes the module file, then to
// the module callback (the object carousel's BIOP parser).
//
// Memory is taken from the carousel's account for the bytes that arrived, block by block (an empty
// block takes none of its slot), then for the whole module while it is put together and inflated,
// and given back when the module is delivered, given up or replaced by a new version.
//
// Each module version is tried once. A version that the limits refuse (too large, too many
// blocks, blocks of size 0), that the memory budget cannot hold, or whose data does not inflate to
// exactly original_size drops what it holds, is counted at the sink and is not collected again:
// the carousel's next cycles bring the same bytes, and only a new module version (from a DII) is
// collected anew.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/handlers/carousel/CarouselBytes.h"
#include "engine/handlers/carousel/CarouselLimits.h"
#include "engine/handlers/carousel/CarouselMemory.h"

namespace orv {

class CarouselOutputSink;
class DiiModule;

// Called with (downloadId, moduleId, moduleVersion, module bytes) once per completed module
// version; the bytes are valid only during the call.
using ModuleCallback = std::function<void(uint32_t, uint16_t, uint8_t, dsmcc::ByteSpan)>;

// What the assemblers of one carousel share.
struct AssemblyContext {
    AssemblyContext(CarouselOutputSink* sink, const CarouselLimits& limits, CarouselMemoryAccount& memory)
        : sink(sink), limits(limits), memory(memory)
    {
    }

    CarouselOutputSink* sink;
    CarouselLimits limits;
    CarouselMemoryAccount& memory;
    ModuleCallback moduleCallback;
    uint32_t assemblers = 0;
};

class ModuleAssembler {
public:
    // What became of the module's current version.
    enum class State {
        Collecting,
        Delivered,
        Refused,    // by a limit or the memory budget
        Failed,     // did not inflate to exactly original_size
        Abandoned,  // the scan was aborted while it was inflated
    };

    // Memory one assembler takes besides the blocks it holds.
    static constexpr uint64_t kOwnBytes = 256;

    ModuleAssembler(const DiiModule& module, AssemblyContext& context);
    ModuleAssembler(const ModuleAssembler&) = delete;
    ModuleAssembler& operator=(const ModuleAssembler&) = delete;

    // A DII listed the module again: a new moduleVersion starts the module over; the same version
    // changes nothing.
    void update(const DiiModule& module);
    void addBlock(uint8_t moduleVersion, uint16_t blockNumber, dsmcc::ByteSpan data);

    uint8_t moduleVersion() const { return moduleVersion_; }
    uint32_t blockCount() const { return blockCount_; }
    uint32_t receivedBlocks() const { return received_; }
    State state() const { return state_; }
    bool isDelivered() const { return state_ == State::Delivered; }
    bool isRefused() const { return state_ == State::Refused; }
    // Bytes the module's blocks hold from the memory account now.
    uint64_t heldBytes() const;

private:
    // Where one stored block's bytes lie in arrived_.
    struct StoredBlock {
        uint16_t number;
        uint32_t offset;
        uint32_t length;
    };

    void init(const DiiModule& module);
    // Gives up the current version (drops what it holds, counts it) in the state given.
    void giveUp(State state);
    void dropBlocks();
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

    State state_ = State::Collecting;
    // One bit per block, made when the first block arrives.
    ChargedVector<uint64_t> receivedBits_;
    ChargedVector<StoredBlock> stored_;
    ChargedVector<uint8_t> arrived_;
    uint32_t received_ = 0;
};

}  // namespace orv
