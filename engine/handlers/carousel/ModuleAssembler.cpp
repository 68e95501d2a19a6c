#include "engine/handlers/carousel/ModuleAssembler.h"

#include <cstring>

#include "engine/handlers/carousel/CarouselOutputSink.h"
#include "engine/handlers/carousel/DiiMessage.h"
#include "engine/handlers/carousel/ModuleInflater.h"

namespace orv {

ModuleAssembler::ModuleAssembler(const DiiModule& module, AssemblyContext& context)
    : context_(context), receivedBits_(&context.memory), stored_(&context.memory), arrived_(&context.memory)
{
    init(module);
}

void ModuleAssembler::update(const DiiModule& module)
{
    if (module.getModuleVersion() != moduleVersion_)
        init(module);
}

uint64_t ModuleAssembler::heldBytes() const
{
    return uint64_t(receivedBits_.size()) * sizeof(uint64_t) + uint64_t(stored_.size()) * sizeof(StoredBlock) +
           arrived_.size();
}

void ModuleAssembler::init(const DiiModule& module)
{
    dropBlocks();
    downloadId_ = module.getDownloadId();
    moduleId_ = module.getModuleId();
    moduleVersion_ = module.getModuleVersion();
    moduleSize_ = module.getModuleSize();
    blockSize_ = module.getBlockSize();
    compressed_ = false;
    originalSize_ = 0;
    if (const std::optional<DsmccDescriptor> descriptor =
            module.getDescriptors().first(kDsmccCompressedModuleDescriptor)) {
        // Whatever compression_method says, a compressed module is a zlib stream.
        compressed_ = true;
        originalSize_ = CompressedModuleDescriptor::read(*descriptor).originalSize;
    }
    const uint64_t blocks = (moduleSize_ == 0 || blockSize_ == 0)
                                ? 0
                                : (uint64_t(moduleSize_) + blockSize_ - 1) / blockSize_;
    blockCount_ = uint32_t(blocks);
    state_ = State::Collecting;
    const CarouselLimits& limits = context_.limits;
    // A module the limits cannot hold whole is never collected: a part of it is no module.
    if (moduleSize_ > limits.maxModuleSize || blocks > limits.maxBlockCount ||
        (compressed_ && originalSize_ > limits.maxModuleSize) || (moduleSize_ > 0 && blockSize_ == 0))
        giveUp(State::Refused);
}

void ModuleAssembler::dropBlocks()
{
    receivedBits_.release();
    stored_.release();
    arrived_.release();
    received_ = 0;
}

void ModuleAssembler::giveUp(State state)
{
    dropBlocks();
    state_ = state;
    if (context_.sink == nullptr)
        return;
    if (state == State::Failed)
        context_.sink->countInflateFailure();
    else
        context_.sink->countRefusedModule();
}

void ModuleAssembler::addBlock(uint8_t moduleVersion, uint16_t blockNumber, dsmcc::ByteSpan data)
{
    if (moduleVersion != moduleVersion_ || state_ != State::Collecting)
        return;
    if (moduleSize_ == 0) {
        // An empty module has no block to wait for: its first empty block completes it.
        if (blockNumber == 0 && data.empty())
            finish();
        return;
    }
    if (blockNumber >= blockCount_ || data.size() > blockSize_)
        return;
    const uint64_t offset = uint64_t(blockNumber) * blockSize_;
    if (offset + data.size() > moduleSize_)
        return;
    if (receivedBits_.empty() && !receivedBits_.resize((blockCount_ + 63) / 64)) {
        giveUp(State::Refused);
        return;
    }
    uint64_t& word = receivedBits_[blockNumber / 64];
    const uint64_t bit = uint64_t(1) << (blockNumber % 64);
    if ((word & bit) != 0)
        return;
    const StoredBlock block{blockNumber, uint32_t(arrived_.size()), uint32_t(data.size())};
    if (!stored_.push_back(block) || !arrived_.append(data.data(), data.size())) {
        giveUp(State::Refused);
        return;
    }
    word |= bit;
    if (++received_ == blockCount_)
        finish();
}

namespace {

// Blocks that arrived in order, each whole but the last: their bytes are the module already.
template <class Blocks>
bool inPlace(const Blocks& stored, uint64_t arrivedBytes, uint32_t moduleSize, uint16_t blockSize)
{
    if (arrivedBytes != moduleSize)
        return false;
    uint32_t expected = 0;
    for (const auto& block : stored) {
        if (block.offset != uint64_t(block.number) * blockSize || block.number != expected++)
            return false;
    }
    return true;
}

}  // namespace

void ModuleAssembler::finish()
{
    // The blocks in their slots; a block shorter than its slot leaves zeros after it. Blocks that
    // came in order already are the module.
    ChargedVector<uint8_t> module(&context_.memory);
    const bool ordered = inPlace(stored_, arrived_.size(), moduleSize_, blockSize_);
    if (ordered) {
        module.swap(arrived_);
    } else {
        if (!module.resize(moduleSize_)) {
            giveUp(State::Refused);
            return;
        }
        for (const StoredBlock& block : stored_) {
            if (block.length != 0)
                std::memcpy(module.data() + size_t(block.number) * blockSize_, arrived_.data() + block.offset,
                            block.length);
        }
    }
    dropBlocks();
    ChargedVector<uint8_t> inflated(&context_.memory);
    dsmcc::ByteSpan data(module.data(), moduleSize_);
    if (compressed_) {
        const InflateResult result = inflateModule(data, originalSize_, inflated, [this] {
            return context_.sink != nullptr && context_.sink->aborting();
        });
        module.release();
        if (result == InflateResult::Aborted) {
            // Cut short by the user: nothing of the module is lost to the stream, but what it
            // holds is not known either; the carousel's row calls none of it absent.
            state_ = State::Abandoned;
            if (context_.sink != nullptr)
                context_.sink->countNotDecoded();
            return;
        }
        if (result != InflateResult::Inflated) {
            giveUp(result == InflateResult::NoMemory ? State::Refused : State::Failed);
            return;
        }
        data = dsmcc::ByteSpan(inflated.data(), inflated.size());
    }
    state_ = State::Delivered;
    if (context_.sink != nullptr)
        context_.sink->writeModuleFile(downloadId_, moduleId_, moduleVersion_, data);
    if (context_.moduleCallback)
        context_.moduleCallback(downloadId_, moduleId_, moduleVersion_, data);
}

}  // namespace orv
