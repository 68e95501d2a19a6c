#pragma once

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/si/descriptors/DescriptorLoop.h"
#include "engine/si/tables/SectionSet.h"
#include "engine/si/tables/TableCache.h"
#include "engine/si/tables/TableObject.h"

namespace orv {

class DvbString;
class SdtTable;

// One service of an SDT, filled by the service loop and by findService. The texts it hands out
// live in the table's descriptor parser until its next decode.
class SdtService {
public:
    static constexpr uint8_t kAdvancedCodecHdServiceType = 0x19;

    // -1: no such field in an SDT service.
    int unsupported1() const { return -1; }
    // Copied from the table.
    uint16_t getOriginalNetworkId() const { return originalNetworkId_; }
    uint16_t getTransportStreamId() const { return transportStreamId_; }
    uint16_t getServiceId() const { return serviceId_; }
    // service_type of the service's first service_descriptor (0x48); 0 without one.
    uint8_t getServiceType() const { return hasServiceDescriptor_ ? serviceType_ : 0; }
    // service_name and service_provider_name of the first service_descriptor, read anew at each
    // call; null without one.
    DvbString* getServiceName();
    DvbString* getProviderName();
    uint8_t getEitScheduleFlag() const { return eitScheduleFlag_; }
    uint8_t getEitPresentFollowingFlag() const { return eitPresentFollowingFlag_; }
    // The service_descriptor says service_type 0x19 (advanced codec HD digital television).
    bool isAdvancedCodecHd() const
    {
        return hasServiceDescriptor_ && serviceType_ == kAdvancedCodecHdServiceType;
    }
    uint8_t getRunningStatus() const { return runningStatus_; }
    uint8_t getFreeCaMode() const { return freeCaMode_; }
    uint16_t getDescriptorsLoopLength() const { return descriptorsLoopLength_; }

    // Every descriptor of the service, from the first one (an empty walk for an empty loop).
    DescriptorIterator* getDescriptors();
    // Filtered by tag (every specifier the receiver profile knows); null when the loop is shorter
    // than 2 bytes, or for tag 0x7F without an extension tag.
    DescriptorIterator* getDescriptorsByTag(int tag, int extensionTag);

    // The service's EIT present/following through the SI cache that built the table (kind 0);
    // null (or 0) without a cache.
    const RingEntry* getEitPresentFollowing(uint16_t mode);
    std::unique_ptr<TableObject> findEitStore();
    TableRequest* requestEitPresentFollowing(uint16_t mode, TableSink* sink, void* sinkArg);

private:
    friend class SdtTable;

    // The service's descriptor loop, its 16-bit length field first.
    std::span<const uint8_t> descriptorField() const;

    SdtTable* table_ = nullptr;
    TableCache* cache_ = nullptr;
    uint16_t originalNetworkId_ = 0;
    uint16_t transportStreamId_ = 0;
    uint16_t serviceId_ = 0;
    uint8_t eitScheduleFlag_ = 0;
    uint8_t eitPresentFollowingFlag_ = 0;
    uint8_t runningStatus_ = 0;
    uint8_t freeCaMode_ = 0;
    uint16_t descriptorsLoopLength_ = 0;
    uint32_t descriptorFieldPosition_ = 0;  // offset of the length field in the table's service loop
    bool hasServiceDescriptor_ = false;
    uint8_t serviceType_ = 0;
    DescriptorIterator iterator_;
};

// The service description table of one transport stream, actual (0x42) or other (0x46). It keeps
// the service loops of every section whose loop adds up, one after another, however many
// services the sub-table carries; the service count always equals the entries kept.
class SdtTable : public SectionTable, private EntryReader<SdtService> {
public:

    SdtTable(const SectionSet& sections, TableCache* cache);
    SdtTable(const SdtTable& other);

    // A copy with its own parser and loop; the SI cache is shared.
    std::unique_ptr<TableObject> clone() const override;
    bool equals(const TableObject*) const override { return false; }
    bool sameContent(const TableObject& other) const override;

    // Of the last section parsed.
    uint16_t getTransportStreamId() const { return transportStreamId_; }
    uint16_t getOriginalNetworkId() const { return originalNetworkId_; }
    uint16_t getServiceCount() const { return serviceCount_; }
    bool reserved14() const { return false; }
    // The first service with that service_id, or null; the first argument is not used. It reads
    // that one entry (an index of the entries' positions, made at the first call, finds it), so
    // that a caller may look up each of thousands of services; the service loop is not moved.
    SdtService* findService(int ignored, uint16_t serviceId);
    EntryIterator<SdtService>* getServiceLoop();
    // The EIT present/following of one of its services (SdtService::requestEitPresentFollowing)
    // by its service_id, without reading the entry.
    TableRequest* requestEitPresentFollowing(uint16_t serviceId, uint16_t mode, TableSink* sink, void* sinkArg);

    // The service entries that the SDTs of the process have read so far: the walks' and look-ups'
    // work as a count, which the tests hold against the services given (an atomic add beside the
    // reading of an entry and its service_descriptor).
    static uint64_t servicesRead();

private:
    friend class SdtService;

    void addSection(std::span<const uint8_t> section);
    SdtService* readEntryAt(uint32_t& position) override;
    std::span<const uint8_t> fieldAt(uint32_t position) const;
    // The first service_descriptor of the loop at `position` (its length field first), or null.
    DescriptorAccessor* serviceDescriptorAt(uint32_t position);
    // The position of each entry in the loop, ordered by service_id (the first entry first among
    // those of one service_id); made at the first findService.
    struct EntryPosition {
        uint16_t serviceId;
        uint32_t position;
    };
    const std::vector<EntryPosition>& entryPositions();

    TableCache* cache_;
    std::unique_ptr<DescriptorLoop> loop_;
    EntryIterator<SdtService> services_;
    SdtService service_;

    uint16_t originalNetworkId_ = 0;
    uint16_t transportStreamId_ = 0;
    uint16_t serviceCount_ = 0;
    std::vector<uint8_t> serviceLoop_;  // the service loops of all sections one after another
    std::optional<std::vector<EntryPosition>> entryPositions_;
};

std::unique_ptr<SdtTable> newSdtTable(const SectionSet& sections, TableCache* cache);

}  // namespace orv
