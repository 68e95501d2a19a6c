/*
 * Copies routed packets in two stages: onTapPacket appends each one to a held buffer, and flushTap
 * swaps that buffer out and hands it to the consumer in one write. PidListHandler keeps its list
 * until start opens a tap for each PID; stop removes the taps, drains the rest and closes the
 * consumer. A stopped filter refuses new PIDs, so a handler serves one run.
 */
#include "engine/core/streams/PidListHandler.h"

#include <algorithm>

#include "engine/core/demux/PacketRouter.h"
#include "engine/core/demux/TsDemux.h"
#include "engine/core/filters/FilterFacility.h"

namespace orv {

namespace {

constexpr size_t kPacketSize = 188;

}  // namespace

TsPacketFilter::TsPacketFilter(PacketRouter& router, PacketSink* consumer) : router_(router), consumer_(consumer)
{
}

TsPacketFilter::~TsPacketFilter()
{
    stop();
}

int TsPacketFilter::open(uint16_t pid)
{
    if (stopped_ || router_.addPacketTap(pid, this) != 0)
        return -1;
    pids_.push_back(pid);
    return 0;
}

void TsPacketFilter::onTapPacket(const uint8_t* packet)
{
    held_.insert(held_.end(), packet, packet + kPacketSize);
}

void TsPacketFilter::flushTap()
{
    writeHeld();
}

void TsPacketFilter::writeHeld()
{
    // held_ takes over the buffer emptied after the previous write, so its memory is reused. Three
    // held packets go out as one write of 564 bytes.
    writing_.swap(held_);
    if (!writing_.empty() && consumer_ != nullptr)
        consumer_->write(writing_.data(), writing_.size());
    writing_.clear();
}

int TsPacketFilter::stop()
{
    // The destructor calls this again after an explicit stop; the consumer must be closed once.
    if (stopped_)
        return 0;
    stopped_ = true;
    router_.removePacketTap(this);
    // The routing thread no longer touches what is held: the rest goes out here.
    writeHeld();
    pids_.clear();
    if (consumer_ != nullptr)
        consumer_->close();
    return 0;
}

std::unique_ptr<PidListHandler> PidListHandler::create(FilterFacility* facility, PacketSink* consumer,
                                                       uint16_t identifier, uint8_t flag)
{
    if (facility == nullptr)
        return nullptr;
    return std::make_unique<PidListHandler>(facility->manager().demux().router(), consumer, identifier, flag);
}

PidListHandler::PidListHandler(PacketRouter& router, PacketSink* consumer, uint16_t identifier, uint8_t flag)
    : identifier_(identifier), flag_(flag), filter_(router, consumer)
{
}

int PidListHandler::setPids(const uint16_t* pids, int count)
{
    // Cleared before the null check, so a null list leaves no PIDs.
    pids_.clear();
    if (pids == nullptr)
        return 0;
    // A negative count keeps none, and 40 keeps the first 32.
    const int kept = std::clamp(count, 0, kMaxPids);
    pids_.assign(pids, pids + kept);
    return 0;
}

int PidListHandler::start()
{
    int result = 0;
    // A refused PID does not end the loop: if the second of three is refused, the other two are
    // tapped and the result is -1.
    for (uint16_t pid : pids_)
        if (filter_.open(pid) != 0)
            result = -1;
    return result;
}

int PidListHandler::stop()
{
    return filter_.stop();
}

}  // namespace orv
