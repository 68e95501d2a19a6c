/*
 * Creates packet handlers by channel kind and lends out section match ids from a circular queue.
 * An id taken by newFilterSpec indexes the spec table until releaseId clears its entry and puts
 * the id at the back of the queue; ownersOf reads the same table under the same lock. The table
 * holds plain pointers while the caller owns the specs, and each spec is given a pointer to the
 * registry, which must therefore outlive them.
 */
#include "engine/core/demux/DemuxFilterRegistry.h"

#include "engine/core/demux/PesAssembler.h"
#include "engine/core/demux/SectionAssembler.h"
#include "engine/core/demux/SectionSpec.h"
#include "engine/core/demux/TsPacketView.h"

namespace orv {

namespace {

// Channels that only hold a PID (kinds 2 to 4): they take no packet.
class NullPidHandler final : public PidHandler {
public:
    int onPacket(uint64_t, uint16_t, const uint8_t*, uint32_t) override { return -1; }
};

// Passes the PCR of every packet it is given to the registry's tap sink.
class PcrTap final : public PidHandler {
public:
    explicit PcrTap(const DemuxFilterRegistry& registry) : registry_(registry) {}
    int onPacket(uint64_t, uint16_t, const uint8_t* packet, uint32_t length) override
    {
        if (view_.parse(packet, length) != 0)
            return -1;
        uint32_t baseLow32, baseBit32, extension;
        if (view_.getPcr(baseLow32, baseBit32, extension) == 0)
            if (PcrTapSink* sink = registry_.tapSink())
                sink->onTapPcr(baseLow32, baseBit32, extension);
        return 0;
    }

private:
    const DemuxFilterRegistry& registry_;
    TsPacketView view_;
};

} // namespace

DemuxFilterRegistry::DemuxFilterRegistry(TableRepetitionMonitorPort* monitor, LastPcrStore* lastPcr,
                                         const StreamClock* clock, PendingRecords* pending)
    : monitor_(monitor), lastPcr_(lastPcr), clock_(clock), pending_(pending)
{
    for (size_t i = 0; i < kMaxSpecs; ++i)
        freeIds_[i] = uint8_t(i + 1);
    freeCount_ = kMaxSpecs;
}

DemuxFilterRegistry::~DemuxFilterRegistry() = default;

std::unique_ptr<PidHandler> DemuxFilterRegistry::newPidHandler(uint32_t kind)
{
    switch (kind) {
    case kSectionChannel:
        return std::make_unique<SectionAssembler>(monitor_, pending_);
    case kPesChannel:
        return std::make_unique<PesAssembler>(lastPcr_, monitor_, clock_, pending_);
    case 2:
    case 3:
    case 4:
        return std::make_unique<NullPidHandler>();
    case kPcrTapChannel:
        return std::make_unique<PcrTap>(*this);
    default:
        return nullptr;
    }
}

std::unique_ptr<SectionSpec> DemuxFilterRegistry::newFilterSpec(uint32_t kind, FilterHandle* owner)
{
    if (kind != 0)
        return nullptr;
    std::lock_guard lock(mutex_);
    if (freeCount_ == 0)
        return nullptr;
    const uint8_t id = freeIds_[freeHead_];
    freeHead_ = (freeHead_ + 1) % kMaxSpecs;
    --freeCount_;
    // The lock is held here and is not recursive, so the constructor of SectionSpec must not call
    // back into the registry.
    auto spec = std::make_unique<SectionSpec>(this, id, owner);
    specs_[id] = spec.get();
    return spec;
}

void DemuxFilterRegistry::releaseId(uint8_t id)
{
    if (id < 1)
        return;
    std::lock_guard lock(mutex_);
    // An id that is not lent out is ignored, so a second release cannot put it in the queue twice.
    if (specs_[id] == nullptr || freeCount_ >= kMaxSpecs)
        return;
    specs_[id] = nullptr;
    // The slot just behind the last free id. After ids 1, 2 and 3 are taken, freeHead_ is 3 and
    // freeCount_ 252; releasing 2 writes slot (3 + 252) % 255 = 0, so 2 is lent again only after 4
    // to 255.
    freeIds_[(freeHead_ + freeCount_) % kMaxSpecs] = id;
    ++freeCount_;
}

size_t DemuxFilterRegistry::freeIdCount() const
{
    std::lock_guard lock(mutex_);
    return freeCount_;
}

SectionSpec* DemuxFilterRegistry::getById(uint8_t id) const
{
    std::lock_guard lock(mutex_);
    return specs_[id];
}

size_t DemuxFilterRegistry::ownersOf(const uint8_t* ids, size_t count, FilterHandle** ownersOut,
                                     size_t maxOwners) const
{
    std::lock_guard lock(mutex_);
    size_t n = 0;
    for (size_t i = 0; i < count && n < maxOwners; ++i) {
        // A released id is skipped without using an output slot: for ids 3, 7, 9 with 7 released,
        // the owners of 3 and 9 come out and n is 2.
        if (const SectionSpec* spec = specs_[ids[i]])
            ownersOut[n++] = spec->getOwner();
    }
    return n;
}

} // namespace orv
