/*
 * Carries PES packets from the dispatch thread to a consumer through a ring. onPes packs the
 * packet's timing values into a record header and delivers both; read unpacks the next record into
 * the one PesHeader the filter owns. Both sides must use the same byte offsets. start applies the
 * stored PCR PID and raw sink to a new low-level filter.
 */
#include "engine/core/filters/PesFilter.h"

namespace orv {

namespace {
void putLe16(uint8_t* out, uint16_t value)
{
    out[0] = uint8_t(value);
    out[1] = uint8_t(value >> 8);
}

// Low half first: 0x12345678 is stored as 78 56 34 12.
void putLe32(uint8_t* out, uint32_t value)
{
    putLe16(out, uint16_t(value));
    putLe16(out + 2, uint16_t(value >> 16));
}

uint16_t le16(const uint8_t* in)
{
    return uint16_t(in[0] | (in[1] << 8));
}

uint32_t le32(const uint8_t* in)
{
    return uint32_t(le16(in)) | (uint32_t(le16(in + 2)) << 16);
}
} // namespace

PesFilter::PesFilter(PidFilterManager& manager, size_t bufferSize, DeferredFreeList& deferred)
    : FilterEndpoint(manager, deferred, bufferSize + kRingExtra, kHeaderSize, 4, kLinearCopySize)
{
}

PesFilter::~PesFilter()
{
    // Stopping here, not in a base destructor, keeps header_ and the onPes override alive until
    // the stop is done.
    stop();
}

int PesFilter::start(uint16_t pid)
{
    std::lock_guard lock(control_);
    // Stands for both early returns below; once startLow has run, its outcome replaces it.
    startError_ = FilterRefusal::NoPesFilter;
    if (!canStart())
        return -1;
    auto low = manager_.newPesFilter();
    if (delivery_.destination() != nullptr)
        low->setCallback(this);
    if (low->setPid(pid) != 0)
        return -1;
    if (hasPcrPid_)
        low->setPcrPid(pcrPid_);
    if (rawSink_ != nullptr)
        low->setRawSink(rawSink_);
    const int result = startLow(low, pid);
    startError_ = result == 0 ? FilterRefusal::None : low->startError();
    return result;
}

int PesFilter::setPcrPid(uint16_t pid)
{
    std::lock_guard lock(control_);
    hasPcrPid_ = true;
    pcrPid_ = pid;
    return 0;
}

int PesFilter::setRawSink(PesRawSink* sink)
{
    std::lock_guard lock(control_);
    rawSink_ = sink;
    return 0;
}

void PesFilter::onPes(const uint8_t* pes, uint32_t length, uint16_t pid, uint32_t pcrBaseHigh, uint8_t pcrBaseLowBit,
                      uint16_t pcrExtension, uint16_t delayMs, PtsSpacing ptsSpacing)
{
    if (released())
        return;
    // Bytes 0 to 7 stay unset here because FilterRing::write fills in the mark and the length.
    uint8_t header[kHeaderSize];
    putLe16(header + 8, pid);
    putLe32(header + 10, pcrBaseHigh);
    header[14] = pcrBaseLowBit;
    putLe16(header + 15, pcrExtension);
    putLe16(header + 17, delayMs);
    ptsSpacing.encode(header + 19);
    delivery_.deliver(header, pes, length, this);
}

PesHeader* PesFilter::read()
{
    FilterRing::Record record;
    if (!nextRecord(record)) {
        header_.clear();
        return nullptr;
    }
    const uint8_t* h = record.header;
    header_.set(record.data, uint32_t(record.length), le16(h + 8), le32(h + 10), h[14], le16(h + 15), le16(h + 17),
                PtsSpacing::decode(h + 19));
    return &header_;
}

void PesFilter::flush()
{
    // Cleared first, since header_ may still point into the record whose space the flush gives
    // back.
    header_.clear();
    flushRing();
}

} // namespace orv
