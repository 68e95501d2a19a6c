#pragma once

// The module side of one carousel's download: per downloadId a ModuleRegistry with one
// ModuleAssembler per module that a DII listed. Registries are made by the first DII of their
// downloadId and live as long as the carousel's handler, within the carousel's limits.

#include <cstdint>
#include <map>
#include <memory>

#include "engine/handlers/carousel/ModuleAssembler.h"

namespace orv {

class DiiMessage;
class TapRequester;

class ModuleRegistry {
public:
    ModuleRegistry(AssemblyContext& context, TapRequester* requester) : context_(context), requester_(requester) {}

    // Finds or makes the assembler of each module the DII lists and brings it up to date, and asks
    // for the taps of each module's BIOP ModuleInfo. A module beyond the carousel's limit of
    // assemblers, or one the memory budget cannot hold an assembler for, is counted as refused.
    void addDii(const DiiMessage& dii);
    // A block of a module no DII listed is dropped.
    void addBlock(uint16_t moduleId, uint8_t moduleVersion, uint16_t blockNumber, dsmcc::ByteSpan data);

    const ModuleAssembler* assembler(uint16_t moduleId) const;
    size_t assemblerCount() const { return assemblers_.size(); }

private:
    AssemblyContext& context_;
    TapRequester* requester_;
    std::map<uint16_t, std::unique_ptr<ModuleAssembler>> assemblers_;
};

class DownloadRouter {
public:
    // Memory one download's registry takes besides its assemblers.
    static constexpr uint64_t kRegistryBytes = 128;

    DownloadRouter(AssemblyContext& context, TapRequester* requester) : context_(context), requester_(requester) {}

    // The registry of the downloadId, made when new; null when the carousel already holds its
    // limit of downloads or the memory budget cannot hold one more (counted as a refused module
    // list).
    ModuleRegistry* getOrCreate(uint32_t downloadId);
    // Null when no DII of that downloadId was seen.
    ModuleRegistry* get(uint32_t downloadId);
    const ModuleRegistry* get(uint32_t downloadId) const;
    size_t downloadCount() const { return registries_.size(); }

private:
    AssemblyContext& context_;
    TapRequester* requester_;
    std::map<uint32_t, std::unique_ptr<ModuleRegistry>> registries_;
};

}  // namespace orv
