#pragma once

// What the packet router hands each packet of a PID to: a section assembler, a PES assembler, a
// PCR tap or a handler that takes nothing. Every call runs under the router lock.

#include <cstdint>
#include <memory>

namespace orv {

class RecordRing;
class SectionSpec;
class PesRawSink;

class PidHandler {
public:
    virtual ~PidHandler() = default;
    // -1 when the packet was not taken.
    virtual int onPacket(uint64_t bytePosition, uint16_t pid, const uint8_t* packet, uint32_t length) = 0;
    virtual void setRing(std::shared_ptr<RecordRing> ring) { (void)ring; }
    virtual void clearRing() {}
    // Section handlers: up to 16 filter specs. 0, or -1 when full / not found.
    virtual int addSpec(SectionSpec* spec) { (void)spec; return 0; }
    virtual int removeSpec(SectionSpec* spec) { (void)spec; return 0; }
    virtual uint32_t getPacketCount() const { return 0; }
    // Section handlers: whether the PID's sections are timed by another assembler (the router's
    // own, for a PID timed whatever its filters), so that this one tells the monitor nothing.
    virtual bool assemblesSections() const { return false; }
    virtual void setTimedElsewhere(bool elsewhere) { (void)elsewhere; }
    // PES handlers.
    virtual void setPcrPid(uint16_t pid) { (void)pid; }
    virtual void setRawSink(PesRawSink* sink) { (void)sink; }
};

// Kinds of PID channel and handler.
enum PidChannelKind : uint32_t {
    kSectionChannel = 0,
    kPesChannel = 1,
    kPcrTapChannel = 5,
};

} // namespace orv
