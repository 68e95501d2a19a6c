#include "engine/handlers/carousel/ModuleAssembler.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/handlers/carousel/CarouselOutputSink.h"
#include "engine/handlers/carousel/DiiMessage.h"
#include "engine/handlers/carousel/ModuleInflater.h"

namespace orv {

ModuleAssembler::ModuleAssembler(const DiiModule& module, AssemblyContext& context) : context_(context)
{
    init(module);
}

ModuleAssembler::~ModuleAssembler()
{
    freeBuffer();
}

void ModuleAssembler::update(const DiiModule& module)
{
    if (module.getModuleVersion() != moduleVersion_)
        init(module);
}

void ModuleAssembler::init(const DiiModule& module)
{
    freeBuffer();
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
    delivered_ = false;
    budgetRefusalCounted_ = false;
    received_ = 0;
    const CarouselLimits& limits = context_.limits;
    // A module the limits cannot hold whole is never collected: a part of it is no module.
    refused_ = moduleSize_ > limits.maxModuleSize || blocks > limits.maxBlockCount ||
               (compressed_ && originalSize_ > limits.maxModuleSize) || (moduleSize_ > 0 && blockSize_ == 0);
    if (refused_ && context_.sink != nullptr)
        context_.sink->countRefusedModule();
}

bool ModuleAssembler::allocate()
{
    const uint64_t bytes = uint64_t(moduleSize_) + blockCount_;
    if (!context_.budget.reserve(bytes)) {
        if (!budgetRefusalCounted_ && context_.sink != nullptr)
            context_.sink->countRefusedModule();
        budgetRefusalCounted_ = true;
        return false;
    }
    buffer_.reset(new (std::nothrow) uint8_t[moduleSize_]);
    if (!buffer_) {
        context_.budget.release(bytes);
        return false;
    }
    blockFlags_.assign(blockCount_, 0);
    held_ = bytes;
    return true;
}

void ModuleAssembler::freeBuffer()
{
    buffer_.reset();
    blockFlags_.clear();
    blockFlags_.shrink_to_fit();
    context_.budget.release(held_);
    held_ = 0;
    received_ = 0;
}

void ModuleAssembler::addBlock(uint8_t moduleVersion, uint16_t blockNumber, dsmcc::ByteSpan data)
{
    if (moduleVersion != moduleVersion_ || refused_ || delivered_)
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
    if (!buffer_ && !allocate())
        return;
    if (blockFlags_[blockNumber] != 0)
        return;
    uint8_t* slot = buffer_.get() + offset;
    if (!data.empty())
        std::memcpy(slot, data.data(), data.size());
    // A block shorter than its slot leaves zeros, never what the memory held before.
    const uint64_t slotEnd = std::min<uint64_t>(offset + blockSize_, moduleSize_);
    std::memset(slot + data.size(), 0, size_t(slotEnd - offset - data.size()));
    blockFlags_[blockNumber] = 1;
    if (++received_ == blockCount_)
        finish();
}

void ModuleAssembler::finish()
{
    const dsmcc::ByteSpan module(buffer_.get(), buffer_ ? moduleSize_ : 0);
    std::optional<std::vector<uint8_t>> inflated;
    dsmcc::ByteSpan data = module;
    if (compressed_) {
        inflated = inflateModule(module, originalSize_);
        if (!inflated) {
            // Collected again from the following carousel cycles.
            std::fill(blockFlags_.begin(), blockFlags_.end(), 0);
            received_ = 0;
            return;
        }
        data = dsmcc::ByteSpan(inflated->data(), inflated->size());
    }
    delivered_ = true;
    if (context_.sink != nullptr)
        context_.sink->writeModuleFile(downloadId_, moduleId_, moduleVersion_, data);
    if (context_.moduleCallback)
        context_.moduleCallback(downloadId_, moduleId_, moduleVersion_, data);
    freeBuffer();
}

}  // namespace orv
