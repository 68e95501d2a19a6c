#pragma once

// The body of a DownloadInfoIndication after its downloadId (ISO/IEC 13818-6): blockSize, the
// compatibilityDescriptor and the module list. A view over the message bytes, valid while they are.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/handlers/carousel/BiopModuleInfo.h"
#include "engine/handlers/carousel/CarouselMode.h"
#include "engine/handlers/carousel/DsmccDescriptors.h"

namespace orv {

// One module entry of a DII.
class DiiModule {
public:
    DiiModule(const CarouselMode& mode, uint32_t downloadId, uint16_t blockSize, uint16_t moduleId,
              uint32_t moduleSize, uint8_t moduleVersion, dsmcc::ByteSpan moduleInfo)
        : mode_(&mode), downloadId_(downloadId), blockSize_(blockSize), moduleId_(moduleId),
          moduleSize_(moduleSize), moduleVersion_(moduleVersion), moduleInfo_(moduleInfo)
    {
    }

    uint32_t getDownloadId() const { return downloadId_; }
    uint16_t getModuleId() const { return moduleId_; }
    uint32_t getModuleSize() const { return moduleSize_; }
    uint8_t getModuleVersion() const { return moduleVersion_; }
    // The DII's blockSize.
    uint16_t getBlockSize() const { return blockSize_; }
    dsmcc::ByteSpan getModuleInfo() const { return moduleInfo_; }
    // Modes 1 to 4: the module info is a BIOP ModuleInfo.
    bool hasBiopModuleInfo() const { return mode_->isCarousel(); }
    // Mode 0: the module info as a descriptor loop; modes 1 to 4: the BIOP ModuleInfo's user info
    // (an empty loop when it does not parse).
    DsmccDescriptorLoop getDescriptors() const;
    // Modes 1 to 4 only; none when the module info does not parse.
    std::optional<BiopModuleInfo> getBiopModuleInfo() const;

private:
    const CarouselMode* mode_;
    uint32_t downloadId_;
    uint16_t blockSize_;
    uint16_t moduleId_;
    uint32_t moduleSize_;
    uint8_t moduleVersion_;
    dsmcc::ByteSpan moduleInfo_;
};

class DiiMessage {
public:
    static constexpr uint32_t kFixedBytes = 16;
    static constexpr uint32_t kModuleFixedBytes = 8;

    // body: the message bytes after the downloadId.
    DiiMessage(const CarouselMode& mode, uint32_t downloadId, uint16_t identification, dsmcc::ByteSpan body);

    uint16_t getIdentification() const { return identification_; }
    uint32_t getDownloadId() const { return downloadId_; }
    // 0 when the body is shorter than its 16 fixed bytes.
    uint16_t getBlockSize() const { return blockSize_; }
    uint16_t getNumberOfModules() const { return numberOfModules_; }
    uint16_t getCompatibilityDescriptorLength() const { return compatibilityLength_; }
    // The module entries that fit, at most numberOfModules.
    std::vector<DiiModule> getModules() const;
    dsmcc::ByteSpan body() const { return body_; }

private:
    const CarouselMode* mode_;
    uint32_t downloadId_;
    uint16_t identification_;
    dsmcc::ByteSpan body_;
    uint16_t blockSize_ = 0;
    uint16_t compatibilityLength_ = 0;
    uint16_t numberOfModules_ = 0;
    uint64_t modulesStart_ = 0;
};

}  // namespace orv
