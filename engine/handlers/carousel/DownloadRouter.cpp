/*
 * Keeps the two-level lookup from downloadId to registry and from moduleId to assembler. A DII
 * goes through getOrCreate() and addDii(), which can add entries; blocks only look entries up, so
 * they cannot use up the limits. The registries share one context, so the assembler count and its
 * limit hold across all downloads of the carousel, not per download.
 */
#include "engine/handlers/carousel/DownloadRouter.h"

#include "engine/handlers/carousel/CarouselOutputSink.h"
#include "engine/handlers/carousel/DiiMessage.h"
#include "engine/handlers/carousel/TapRequester.h"

namespace orv {

void ModuleRegistry::addDii(const DiiMessage& dii)
{
    for (const DiiModule& module : dii.getModules()) {
        auto found = assemblers_.find(module.getModuleId());
        if (found != assemblers_.end()) {
            // A known module is updated without a limit check, so a full carousel still follows
            // new versions of what it holds.
            found->second->update(module);
        } else if (context_.assemblers < context_.limits.maxAssemblers &&
                   context_.memory.take(ModuleAssembler::kOwnBytes)) {
            // The memory was taken in the condition above, after the limit check, so a module over
            // the limit takes none.
            assemblers_.emplace(module.getModuleId(), std::make_unique<ModuleAssembler>(module, context_));
            ++context_.assemblers;
        } else if (context_.sink != nullptr) {
            context_.sink->countRefusedModule();
        }
        // Also reached for a module refused above: its taps are still requested.
        if (requester_ == nullptr || !module.hasBiopModuleInfo())
            continue;
        if (const std::optional<BiopModuleInfo> info = module.getBiopModuleInfo()) {
            for (const DsmccTap& tap : info->getTaps())
                requester_->requestTap(tap);
        }
    }
}

void ModuleRegistry::addBlock(uint16_t moduleId, uint8_t moduleVersion, uint16_t blockNumber, dsmcc::ByteSpan data)
{
    auto found = assemblers_.find(moduleId);
    if (found != assemblers_.end())
        found->second->addBlock(moduleVersion, blockNumber, data);
}

const ModuleAssembler* ModuleRegistry::assembler(uint16_t moduleId) const
{
    auto found = assemblers_.find(moduleId);
    return found == assemblers_.end() ? nullptr : found->second.get();
}

ModuleRegistry* DownloadRouter::getOrCreate(uint32_t downloadId)
{
    if (ModuleRegistry* registry = get(downloadId))
        return registry;
    if (registries_.size() >= context_.limits.maxDownloads || !context_.memory.take(kRegistryBytes)) {
        // The caller gets null and must check it; nothing is stored, so a later call for this
        // downloadId tries again.
        if (context_.sink != nullptr)
            context_.sink->countRefusedModule();
        return nullptr;
    }
    auto made = std::make_unique<ModuleRegistry>(context_, requester_);
    ModuleRegistry* registry = made.get();
    registries_.emplace(downloadId, std::move(made));
    return registry;
}

const ModuleRegistry* DownloadRouter::get(uint32_t downloadId) const
{
    auto found = registries_.find(downloadId);
    return found == registries_.end() ? nullptr : found->second.get();
}

ModuleRegistry* DownloadRouter::get(uint32_t downloadId)
{
    auto found = registries_.find(downloadId);
    return found == registries_.end() ? nullptr : found->second.get();
}

}  // namespace orv
