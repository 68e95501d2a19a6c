#pragma once

#include <cstdint>

namespace orv {

// Where the demux read thread takes its packets from (the packet ring's reader in the engine; an
// in-memory or file-backed source in tests and benchmarks). One consumer thread only.
class PacketSource {
public:
    virtual ~PacketSource() = default;

    // Hands out the next packet without waiting: *packet points at its 188 bytes (valid until the
    // next call), *length is 188. Returns the stride the packet had in the input (188, 192, 204),
    // or 0 when no complete packet is available now.
    virtual int getNextPacket(const uint8_t** packet, uint8_t* length) = 0;

    // Waits until a packet may be available, wake() is called, or the timeout (milliseconds)
    // passes. Called by the demux read thread after getNextPacket gave 0; when it returns, every
    // packet handed out before has been routed completely (the end-of-input drain relies on it).
    virtual void waitForPacket(uint32_t timeoutMs) = 0;

    // Ends a waitForPacket early (the demultiplexer is stopping).
    virtual void wake() = 0;

    // The demux read thread is busy handing on what it routed (it may wait there for a slow
    // consumer): it takes no packets meanwhile, yet it is not stuck.
    virtual void setConsumerHeld(bool held) { (void)held; }
};

} // namespace orv
