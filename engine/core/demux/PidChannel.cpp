/*
 * Ties one owned handler to one PID in the packet router and passes settings on to that handler.
 * The router is given the raw handler pointer, so the registration has to end before the handler
 * is destroyed. The setters hold the router's mutex while they change the handler, because packets
 * reach it under that same lock.
 */
#include "engine/core/demux/PidChannel.h"

#include "engine/core/demux/DemuxBuffer.h"
#include "engine/core/demux/FilterHandle.h"
#include "engine/core/demux/PacketRouter.h"

#include <mutex>

namespace orv {

PidChannel::PidChannel(PacketRouter& router, std::unique_ptr<PidHandler> handler, uint32_t kind)
    : router_(router), handler_(std::move(handler)), kind_(kind)
{
}

// The body runs before handler_ is destroyed, so the router drops the pointer while it is still
// valid.
PidChannel::~PidChannel()
{
    detach();
}

int PidChannel::attach(uint16_t pid)
{
    if (!handler_)
        return -1;
    // A channel holds one registration at a time. If the router then refuses the new PID, the
    // channel stays detached with pid_ at 0x1FFF.
    if (attached_)
        detach();
    const int result = kind_ == kPcrTapChannel ? router_.setTap(pid, handler_.get()) : router_.setHandler(pid, handler_.get());
    if (result == 0) {
        pid_ = pid;
        attached_ = true;
    }
    return result;
}

int PidChannel::detach()
{
    if (!attached_)
        return -1;
    if (kind_ == kPcrTapChannel)
        router_.clearTap(pid_);
    else
        router_.removeHandler(pid_, handler_.get());
    pid_ = 0x1FFF;
    attached_ = false;
    return 0;
}

void PidChannel::setBuffer(DemuxBuffer* buffer)
{
    // A null buffer leaves the current ring in place; clearBuffer() takes it away.
    if (!handler_ || buffer == nullptr)
        return;
    std::lock_guard lock(router_.mutex());
    handler_->setRing(buffer->ring());
}

void PidChannel::clearBuffer()
{
    if (!handler_)
        return;
    std::lock_guard lock(router_.mutex());
    handler_->clearRing();
}

int PidChannel::addFilter(FilterHandle* handle)
{
    if (!handler_ || handle == nullptr || handle->spec() == nullptr)
        return -1;
    std::lock_guard lock(router_.mutex());
    return handler_->addSpec(handle->spec());
}

int PidChannel::removeFilter(FilterHandle* handle)
{
    if (!handler_ || handle == nullptr || handle->spec() == nullptr)
        return -1;
    std::lock_guard lock(router_.mutex());
    return handler_->removeSpec(handle->spec());
}

void PidChannel::setPcrPid(uint16_t pid)
{
    if (!handler_)
        return;
    std::lock_guard lock(router_.mutex());
    handler_->setPcrPid(pid);
}

void PidChannel::setRawSink(PesRawSink* sink)
{
    if (!handler_)
        return;
    std::lock_guard lock(router_.mutex());
    handler_->setRawSink(sink);
}

} // namespace orv
