#pragma once

#include <cstdint>

namespace orv {

// Told by a packet source before the bytes of the packets it handed out may change.
class PacketKeeper {
public:
    virtual ~PacketKeeper() = default;
    // Every packet handed out so far may be overwritten once this returns: what the keeper still
    // refers to in place it copies now. Called on the demux read thread, inside getNextPacket.
    virtual void releasePackets() = 0;
};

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

    // A source that leaves the packets it hands out where they are until it calls
    // keeper->releasePackets() (a packet then stays valid past the next call) takes the keeper and
    // says true; null takes it off again. Others say false: a packet is valid until the next call.
    // Set while no packet is being taken.
    virtual bool setPacketKeeper(PacketKeeper* keeper)
    {
        (void)keeper;
        return false;
    }

    // The demux read thread is busy handing on what it routed (it may wait there for a slow
    // consumer): it takes no packets meanwhile, yet it is not stuck.
    virtual void setConsumerHeld(bool held) { (void)held; }
};

} // namespace orv
