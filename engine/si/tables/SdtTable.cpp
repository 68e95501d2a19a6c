/*
 * Keeps the service entries of a service description table as raw bytes and decodes them one at a
 * time. The constructor feeds each section to addSection, which appends whole entry loops to
 * serviceLoop_. The service loop and findService both end in readEntryAt, which refills the one
 * service_ object and hands it out, so a service holds only until the next read. Names and
 * descriptors are parsed again from the table's bytes through its shared loop_, while
 * present/following event tables are fetched from the cache by network, stream and service id.
 */
#include "engine/si/tables/SdtTable.h"

#include <algorithm>
#include <atomic>
#include <limits>

#include "engine/core/runtime/BitReader.h"
#include "engine/si/descriptors/dvb/ServiceDescriptor.h"
#include "engine/si/tables/EntryLoopCount.h"
#include "engine/si/tables/TableContent.h"
#include "engine/si/tables/TableObject.h"

namespace orv {

namespace {

constexpr size_t kEntryHeaderSize = 5;
constexpr int kTagService = 0x48;
constexpr uint8_t kEitPresentFollowing = 0;

// One counter for all tables in the process; relaxed order is enough because no other data depends
// on it.
std::atomic<uint64_t> servicesReadTotal{0};

// The fixed part of one service entry.
struct EntryHeader {
    uint16_t serviceId = 0;
    uint8_t eitSchedule = 0;
    uint8_t eitPresentFollowing = 0;
    uint8_t runningStatus = 0;
    uint8_t freeCaMode = 0;
    uint16_t descriptorsLoopLength = 0;
    bool fits = false;  // the whole entry lies inside the loop
};

// Reads 40 bits, the 5 bytes of kEntryHeaderSize. For 00 65 FD 80 1E the result is service 101,
// schedule 0, present/following 1, running status 4, free CA 0 and 30 descriptor bytes, so fits
// needs 35 bytes from position on. The other fields mean nothing unless fits is true.
EntryHeader readEntryHeader(std::span<const uint8_t> loop, uint32_t position)
{
    EntryHeader header;
    BitReader reader(loop);
    reader.skipBytes(position);
    header.serviceId = reader.readU16();
    reader.skipBits(6);
    header.eitSchedule = static_cast<uint8_t>(reader.readBits(1));
    header.eitPresentFollowing = static_cast<uint8_t>(reader.readBits(1));
    header.runningStatus = static_cast<uint8_t>(reader.readBits(3));
    header.freeCaMode = static_cast<uint8_t>(reader.readBits(1));
    header.descriptorsLoopLength = static_cast<uint16_t>(reader.readBits(12));
    header.fits = !reader.hasError() && reader.bytesLeft() >= header.descriptorsLoopLength;
    return header;
}

}  // namespace

// The span begins at the 12-bit length field and runs to the end of the table's buffer, not of
// this entry; the length field itself marks where the descriptors stop.
std::span<const uint8_t> SdtService::descriptorField() const
{
    return table_ != nullptr ? table_->fieldAt(descriptorFieldPosition_) : std::span<const uint8_t>{};
}

DvbString* SdtService::getServiceName()
{
    if (table_ == nullptr)
        return nullptr;
    // The cast relies on serviceDescriptorAt asking for tag 0x48 only. Each call sets the table's
    // shared loop_ up again, and null means the service has no such descriptor.
    auto* descriptor = static_cast<ServiceDescriptor*>(table_->serviceDescriptorAt(descriptorFieldPosition_));
    return descriptor != nullptr ? descriptor->getServiceName() : nullptr;
}

DvbString* SdtService::getProviderName()
{
    if (table_ == nullptr)
        return nullptr;
    auto* descriptor = static_cast<ServiceDescriptor*>(table_->serviceDescriptorAt(descriptorFieldPosition_));
    return descriptor != nullptr ? descriptor->getServiceProviderName() : nullptr;
}

DescriptorIterator* SdtService::getDescriptors()
{
    if (table_ == nullptr)
        return nullptr;
    iterator_.init(table_->loop_.get(), descriptorField(), DescriptorLoop::kKnownSpecifiers, -1, -1);
    return &iterator_;
}

DescriptorIterator* SdtService::getDescriptorsByTag(int tag, int extensionTag)
{
    if (table_ == nullptr)
        return nullptr;
    return SdtTable::openDescriptors(iterator_, table_->loop_.get(), descriptorField(),
                                     DescriptorLoop::kKnownSpecifiers, tag, extensionTag);
}

const RingEntry* SdtService::getEitPresentFollowing(uint16_t mode)
{
    // Only the SI cache itself keeps EITs; other caches answer null.
    if (cache_ == nullptr)
        return nullptr;
    return cache_->getEit(kEitPresentFollowing, originalNetworkId_, transportStreamId_, serviceId_, mode);
}

std::unique_ptr<TableObject> SdtService::findEitStore()
{
    if (cache_ == nullptr)
        return nullptr;
    return cache_->findEit(kEitPresentFollowing, originalNetworkId_, transportStreamId_, serviceId_);
}

// Goes through the table, which adds its own network and stream ids, so a service not filled by a
// table gets null.
TableRequest* SdtService::requestEitPresentFollowing(uint16_t mode, TableSink* sink, void* sinkArg)
{
    return table_ != nullptr ? table_->requestEitPresentFollowing(serviceId_, mode, sink, sinkArg) : nullptr;
}

SdtTable::SdtTable(const SectionSet& sections, TableCache* cache)
    : SectionTable(sections.getPid()), cache_(cache), loop_(newDescriptorLoop(newDescriptorParser()))
{
    int expected = sections.getExpectedCount();
    for (int index = 0; index < expected; ++index)
        addSection(sections.getSection(index));
}

// Only the ids, the count and the raw entries are taken over. The parser loop is new, and the
// current service and the position index are not copied, so the copy holds no pointer into the
// other table and builds its own index when first asked.
SdtTable::SdtTable(const SdtTable& other)
    : SectionTable(other), EntryReader<SdtService>(), cache_(other.cache_),
      loop_(newDescriptorLoop(newDescriptorParser())), originalNetworkId_(other.originalNetworkId_),
      transportStreamId_(other.transportStreamId_), serviceCount_(other.serviceCount_),
      serviceLoop_(other.serviceLoop_)
{
}

std::unique_ptr<SdtTable> newSdtTable(const SectionSet& sections, TableCache* cache)
{
    return std::make_unique<SdtTable>(sections, cache);
}

std::unique_ptr<TableObject> SdtTable::clone() const
{
    return std::make_unique<SdtTable>(*this);
}

bool SdtTable::sameContent(const TableObject& other) const
{
    const auto* sdt = dynamic_cast<const SdtTable*>(&other);
    if (sdt == nullptr || getTableId() != sdt->getTableId() || transportStreamId_ != sdt->transportStreamId_ ||
        originalNetworkId_ != sdt->originalNetworkId_)
        return false;
    // The services by service_id, whatever their order.
    TableContent mine(getTableId());
    mine.addServices(serviceLoop_);
    TableContent theirs(getTableId());
    theirs.addServices(sdt->serviceLoop_);
    return mine.sameAs(theirs);
}

void SdtTable::addSection(std::span<const uint8_t> bytes)
{
    SectionReader section(bytes, overruns());
    if (!take(section))
        return;
    // Both ids are taken before the loop is looked at, so a section without services still sets
    // them.
    transportStreamId_ = section.tableIdExtension();
    BitReader& fields = section.fields();
    originalNetworkId_ = fields.readU16();
    fields.skipBits(8);  // reserved_future_use
    const std::span<const uint8_t> loop = fields.remainingBytes();
    if (loop.empty())
        return;
    // The length field sits 3 bytes into an entry, after the 16-bit id and one byte of flags,
    // which is 5 - 2.
    const SectionReader::Entries entries =
        section.countEntries(loop, {kEntryHeaderSize - 2, 0, "service_id", "descriptors_loop_length",
                                    "service entry"});
    // A loop that does not add up cannot be walked entry by entry: the section adds no service.
    // Nor does one whose services would no longer fit the 16-bit service count.
    if (!entries.addUp || serviceCount_ + entries.count > std::numeric_limits<uint16_t>::max())
        return;
    serviceCount_ = static_cast<uint16_t>(serviceCount_ + entries.count);
    // Loops of several sections are joined without gaps. This works only because each one adds up
    // exactly: a partial entry at the end would shift every service after it. The position index
    // is not reset here, so all sections must be in before the first findService.
    serviceLoop_.insert(serviceLoop_.end(), loop.begin(), loop.end());
}

std::span<const uint8_t> SdtTable::fieldAt(uint32_t position) const
{
    // Both bytes of the length field must be there; widening to size_t keeps the sum from
    // wrapping.
    if (size_t{position} + 2 > serviceLoop_.size())
        return {};
    return std::span<const uint8_t>(serviceLoop_).subspan(position);
}

// Returns the first service descriptor of the entry whose length field is at position, or null if
// the field cannot be opened or has none.
DescriptorAccessor* SdtTable::serviceDescriptorAt(uint32_t position)
{
    if (loop_->initWith12BitLength(fieldAt(position)) != 0)
        return nullptr;
    return loop_->nextParsed(DescriptorLoop::kKnownSpecifiers, kTagService, -1);
}

// On failure position stays where it was; on success it moves past the entry, so an entry with 30
// descriptor bytes at 100 leads to 135. The object returned is service_, and any later call, also
// one through findService, overwrites it.
SdtService* SdtTable::readEntryAt(uint32_t& position)
{
    EntryHeader entry = readEntryHeader(serviceLoop_, position);
    if (!entry.fits)
        return nullptr;
    servicesReadTotal.fetch_add(1, std::memory_order_relaxed);
    SdtService& service = service_;
    service.table_ = this;
    service.cache_ = cache_;
    service.originalNetworkId_ = originalNetworkId_;
    service.transportStreamId_ = transportStreamId_;
    service.serviceId_ = entry.serviceId;
    service.eitScheduleFlag_ = entry.eitSchedule;
    service.eitPresentFollowingFlag_ = entry.eitPresentFollowing;
    service.runningStatus_ = entry.runningStatus;
    service.freeCaMode_ = entry.freeCaMode;
    service.descriptorsLoopLength_ = entry.descriptorsLoopLength;
    service.descriptorFieldPosition_ = position + 3;
    // The service type is copied out at once, before getDescriptors below goes to the same loop_
    // for the iterator.
    auto* descriptor = static_cast<ServiceDescriptor*>(serviceDescriptorAt(service.descriptorFieldPosition_));
    service.hasServiceDescriptor_ = descriptor != nullptr;
    service.serviceType_ = descriptor != nullptr ? descriptor->getServiceType() : 0;
    service.getDescriptors();
    position += static_cast<uint32_t>(kEntryHeaderSize + entry.descriptorsLoopLength);
    return &service;
}

// Built on the first call and kept. It reads the entry headers only, so it neither disturbs
// service_ nor adds to the count of services read.
const std::vector<SdtTable::EntryPosition>& SdtTable::entryPositions()
{
    if (!entryPositions_) {
        std::vector<EntryPosition> positions;
        positions.reserve(serviceCount_);
        uint32_t position = 0;
        for (uint16_t i = 0; i < serviceCount_; ++i) {
            const EntryHeader entry = readEntryHeader(serviceLoop_, position);
            if (!entry.fits)
                break;
            positions.push_back({entry.serviceId, position});
            position += static_cast<uint32_t>(kEntryHeaderSize + entry.descriptorsLoopLength);
        }
        // A stable sort keeps equal ids in buffer order. Ids 300, 100, 100 at 0, 20 and 45 become
        // 100 at 20, 100 at 45 and 300 at 0, so a search for 100 finds the entry at 20, the
        // earliest.
        std::stable_sort(positions.begin(), positions.end(),
                         [](const EntryPosition& a, const EntryPosition& b) { return a.serviceId < b.serviceId; });
        entryPositions_ = std::move(positions);
    }
    return *entryPositions_;
}

SdtService* SdtTable::findService(int, uint16_t serviceId)
{
    const std::vector<EntryPosition>& positions = entryPositions();
    const auto found = std::lower_bound(positions.begin(), positions.end(), serviceId,
                                        [](const EntryPosition& entry, uint16_t id) { return entry.serviceId < id; });
    if (found == positions.end() || found->serviceId != serviceId)
        return nullptr;
    // A local copy takes the advance, so the stored index keeps its value. The entry is decoded
    // afresh into service_, replacing the service a running loop may still be using.
    uint32_t position = found->position;
    return readEntryAt(position);
}

EntryIterator<SdtService>* SdtTable::getServiceLoop()
{
    return services_.start(this, serviceCount_);
}

TableRequest* SdtTable::requestEitPresentFollowing(uint16_t serviceId, uint16_t mode, TableSink* sink, void* sinkArg)
{
    if (cache_ == nullptr)
        return nullptr;
    return cache_->requestEit(kEitPresentFollowing, originalNetworkId_, transportStreamId_, serviceId, mode, sink,
                              sinkArg);
}

uint64_t SdtTable::servicesRead()
{
    return servicesReadTotal.load(std::memory_order_relaxed);
}

}  // namespace orv
