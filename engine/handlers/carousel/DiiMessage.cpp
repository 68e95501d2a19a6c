/*
 * Reads a DII body in two stages: the constructor takes the fixed fields and finds where the
 * module list starts, and getModules() walks that list on demand. The modules it returns keep
 * views into the same bytes and a pointer to the caller's mode, so both must outlive them, while
 * the message object itself need not.
 */
#include "engine/handlers/carousel/DiiMessage.h"

namespace orv {

using namespace dsmcc;

DsmccDescriptorLoop DiiModule::getDescriptors() const
{
    if (!hasBiopModuleInfo())
        return DsmccDescriptorLoop(moduleInfo_);
    const std::optional<BiopModuleInfo> info = BiopModuleInfo::parse(moduleInfo_);
    return info ? info->getUserInfoDescriptors() : DsmccDescriptorLoop();
}

std::optional<BiopModuleInfo> DiiModule::getBiopModuleInfo() const
{
    if (!hasBiopModuleInfo())
        return std::nullopt;
    return BiopModuleInfo::parse(moduleInfo_);
}

DiiMessage::DiiMessage(const CarouselMode& mode, uint32_t downloadId, uint16_t identification, ByteSpan body)
    : mode_(&mode), downloadId_(downloadId), identification_(identification), body_(body)
{
    if (body_.size() < kFixedBytes)
        return;
    // blockSize(2) windowSize(1) ackPeriod(1) tCDownloadWindow(4) tCDownloadScenario(4), then the
    // compatibilityDescriptor with its 16-bit length and numberOfModules after it.
    blockSize_ = u16At(body_, 0);
    compatibilityLength_ = u16At(body_, 12);
    // 14 is the 12 bytes before the length field plus its own 2, so a length of 0 puts the count
    // at 14 and the list at 16. When the count does not fit, it stays 0 and getModules() returns
    // an empty list.
    const uint64_t countAt = 14u + compatibilityLength_;
    if (!fitsAt(body_, countAt, 2))
        return;
    numberOfModules_ = u16At(body_, countAt);
    modulesStart_ = countAt + 2;
}

std::vector<DiiModule> DiiMessage::getModules() const
{
    std::vector<DiiModule> modules;
    uint64_t position = modulesStart_;
    for (uint16_t i = 0; i < numberOfModules_; ++i) {
        if (!fitsAt(body_, position, kModuleFixedBytes))
            break;
        const uint8_t infoLength = u8At(body_, position + 7);
        if (!fitsAt(body_, position + kModuleFixedBytes, infoLength))
            break;
        modules.emplace_back(*mode_, downloadId_, blockSize_, u16At(body_, position), u32At(body_, position + 2),
                             u8At(body_, position + 6), sliceAt(body_, position + kModuleFixedBytes, infoLength));
        // An info length of 10 moves on by 18 bytes.
        position += kModuleFixedBytes + infoLength;
    }
    return modules;
}

}  // namespace orv
