#pragma once

// Binds one PID handler (a section or PES assembler, a null handler or a PCR tap) to one PID in
// the packet router. Every change that the routing thread could observe is made under the
// router's mutex.

#include "engine/core/demux/PidHandler.h"

#include <cstdint>
#include <memory>

namespace orv {

class DemuxBuffer;
class FilterHandle;
class PacketRouter;
class PesRawSink;

class PidChannel {
public:
    PidChannel(PacketRouter& router, std::unique_ptr<PidHandler> handler, uint32_t kind);
    ~PidChannel();  // detaches first
    PidChannel(const PidChannel&) = delete;
    PidChannel& operator=(const PidChannel&) = delete;

    // Registers the handler for pid (as a tap for kind 5); the router's result.
    int attach(uint16_t pid);
    // 0, or -1 when not attached.
    int detach();
    // Gives the handler the buffer's record ring / takes it back.
    void setBuffer(DemuxBuffer* buffer);
    void clearBuffer();
    // Adds / removes the handle's spec at the section assembler; its result (-1 without a spec).
    int addFilter(FilterHandle* handle);
    int removeFilter(FilterHandle* handle);
    void setPcrPid(uint16_t pid);
    void setRawSink(PesRawSink* sink);

    PidHandler* handler() const { return handler_.get(); }
    uint32_t kind() const { return kind_; }
    uint16_t pid() const { return pid_; }
    bool attached() const { return attached_; }

private:
    PacketRouter& router_;
    std::unique_ptr<PidHandler> handler_;
    uint32_t kind_;
    uint16_t pid_ = 0x1FFF;
    bool attached_ = false;
};

} // namespace orv
