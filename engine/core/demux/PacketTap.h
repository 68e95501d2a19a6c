#pragma once

// A consumer of whole transport packets of some PIDs, as they are routed (the program extractor's
// packet filter). The router hands a tapped packet over under its lock, where nothing may wait, so
// a tap only copies the packet there; the routing thread lets the tap write out what it copied
// once it has let the lock go (flushTap), so a slow disk slows the input down without any thread
// waiting while it holds the router lock, and without a packet being dropped.

#include <cstdint>

namespace orv {

class PacketTap {
public:
    virtual ~PacketTap() = default;
    // Under the router lock, in routing order: one whole 188-byte packet of a tapped PID. Copies it
    // and returns; must not wait.
    virtual void onTapPacket(const uint8_t* packet) = 0;
    // Outside the router lock, on the routing thread, after a hold in which the tap took packets:
    // writes out what it copied. May wait (a slow sink holds the input back).
    virtual void flushTap() = 0;
};

}  // namespace orv
