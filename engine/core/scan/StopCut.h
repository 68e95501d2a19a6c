#pragma once

// Where a Stop cut an input: the one point of it that every count, list and table of a stopped
// scan speaks of. The reader reads ahead of the routing (up to the 2 MiB of the packet ring); a
// Stop drops what it read and did not hand out, so the part read ends at the last packet routed:
// the PID statistics, the stream's clock, the repetition monitor and the PCR figures count those
// packets, and the tables take only sections of them. Nothing is taken from past the cut, so a
// table never names a PID as read whose packets the counts leave out.
//
// Recorded once per input, where the input hears its Stop (InputFileList, as the stopped input's
// end is reported): the reader has stopped by then, and the demux read thread routes no packet of
// the input after it (it takes the ring's reset before its next packet). The end of the input
// reads it, not how far each thread had got.

#include <cstdint>

namespace orv {

struct StopCut {
    // Packets routed when the input stopped (the stream clock's position is this x 188).
    uint64_t packets = 0;
    // The packets read by then showed that the input holds a transport stream (a packet start
    // the packets after it confirm). Until they do, the scan cannot tell what its input is: a
    // Stop then is one before the scan began, and says nothing of the file.
    bool transportStream = false;
    // The bytes of the input the reader had handed on when it stopped (a Stop before the packets
    // showed a stream says how far the scan had looked for one).
    uint64_t bytesRead = 0;
};

}  // namespace orv
