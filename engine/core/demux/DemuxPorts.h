#pragma once

// What the demultiplexer calls in its neighbours. Each neighbour is optional (a null pointer is
// skipped): the PCR analyser, the table repetition monitor, the sink of the sections the router
// assembles itself, the sink of PCR taps and the raw sink of a PES PID.

#include <cstddef>
#include <cstdint>

namespace orv {

// The PCR analyser as the packet router feeds it. Positions are byte offsets
// in the input counted at 188 bytes per packet, 64-bit so inputs over 4 GiB keep their order.
class PcrAnalyserPort {
public:
    virtual ~PcrAnalyserPort() = default;
    // A packet whose adaptation field carries a PCR, on the demux read thread under the router lock.
    virtual int onPacket(uint64_t bytePosition, uint16_t pid, const uint8_t* packet, uint32_t length) = 0;
};

// The table repetition monitor as the input and the demultiplexer feed it.
class TableRepetitionMonitorPort {
public:
    virtual ~TableRepetitionMonitorPort() = default;
    // Every section completed on a filtered PID: its PID, the position of the packet that completed
    // it, the packets of the PID seen so far, the section bytes (valid during the call only), its
    // length (section_length + 3) and 1 when it has no CRC or its CRC checks.
    virtual int onSection(uint16_t pid, uint64_t position, uint32_t packetCount, const uint8_t* section,
                          uint32_t length, uint8_t crcOk) = 0;
    // A PES packet of the PID started while the previous one was still incomplete.
    virtual void countPidSection(uint16_t pid) = 0;
    // More than one section completed inside one transport packet of the PID.
    virtual void updatePidMax(uint16_t pid, uint16_t sections) = 0;
    // A pointer_field pointed beyond the end of its packet.
    virtual void countPointerFieldError() = 0;
    // Calls of the input side (the packet ring).
    virtual void setPacketSize(uint8_t stride) = 0;
    // The sync found again after a loss (or the first packet found after bytes without sync).
    virtual void countSyncLoss() = 0;
    // Bytes the packet reader stepped over without sync.
    virtual void countBytesWithoutSync(uint64_t bytes) = 0;
    // The input holds a transport stream: a packet start that the three packets after it confirm
    // (three packets in a row), or every byte of an input shorter than that came out in packets.
    // Told once per input (a confirmed start before its packet is handed out).
    virtual void markTransportStreamFound() = 0;
    // The input was stopped before its end (the scan was aborted while it was read): where the
    // input ends is where the scan stopped, not the end of the capture.
    virtual void markInputStopped() = 0;
};

// Where the packet router hands every whole section of the PIDs it assembles itself (the PMT PIDs
// the PAT lists), whatever filters are on them. Called on the demux read thread under the router
// lock: it copies what it keeps and returns, waiting for nothing and taking no lock that is ever
// held while the router's is taken.
class RouterSectionSink {
public:
    virtual ~RouterSectionSink() = default;
    // A whole section of the PID (section_length + 3 bytes, valid during the call only) and 1 when
    // its CRC checks.
    virtual void onRouterSection(uint16_t pid, const uint8_t* section, uint32_t length, uint8_t crcOk) = 0;
};

// Receives the PCRs of a PCR tap channel.
class PcrTapSink {
public:
    virtual ~PcrTapSink() = default;
    virtual void onTapPcr(uint32_t baseLow32, uint32_t baseBit32, uint32_t extension) = 0;
};

// Raw receiver of the PES packets of one PID, on the demux read thread; the bytes are valid only
// during the call.
class PesRawSink {
public:
    virtual ~PesRawSink() = default;
    // One whole PES packet: a bounded one when it completes, an unbounded one (PES_packet_length 0)
    // when the next PES packet of the PID starts.
    virtual void receive(const uint8_t* pesBytes, size_t length) = 0;
    // An unbounded PES packet too long to hold in memory arrives in consecutive pieces: first is
    // set on its first piece, last on its final one. By default the pieces go to receive in order,
    // so a sink that treats its input as a byte stream needs nothing more.
    virtual void receivePiece(const uint8_t* bytes, size_t length, bool first, bool last)
    {
        (void)first;
        (void)last;
        receive(bytes, length);
    }
};

} // namespace orv
