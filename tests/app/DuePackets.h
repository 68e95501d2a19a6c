#pragma once

// A stream laid out packet by packet from a plan of the packets due at a time: sections whose
// packets go out at once, spread over the stream, or in turn with other sections', with a PCR
// every 40 ms and null packets where nothing is due.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "support/SectionBuilder.h"
#include "support/TsBuilder.h"

namespace orv::test {

// A packet of a section due at a time.
struct DuePacket {
    uint64_t ms;
    uint16_t pid;
    Bytes payload;
    bool first;  // the section starts in it (pointer_field 0)
};

// The packets of a section on a PID, each of 184 payload bytes, in order.
inline std::vector<DuePacket> packetsOf(uint16_t pid, const Bytes& section)
{
    Bytes rest = section;
    rest.insert(rest.begin(), 0x00);  // pointer_field
    std::vector<DuePacket> packets;
    for (size_t at = 0; at < rest.size(); at += 184) {
        Bytes payload(rest.begin() + long(at), rest.begin() + long(std::min(rest.size(), at + 184)));
        payload.resize(184, 0xFF);
        packets.push_back({0, pid, payload, at == 0});
    }
    return packets;
}

// The packets of a section on a PID, the first due at ms, each next one everyMs later.
inline void spread(std::vector<DuePacket>& plan, uint64_t ms, uint16_t pid, const Bytes& section, uint64_t everyMs)
{
    for (DuePacket& packet : packetsOf(pid, section)) {
        packet.ms = ms;
        plan.push_back(std::move(packet));
        ms += everyMs;
    }
}

// lengthMs of a packet every packetUs microseconds (a divisor of 1000): a PCR on pcrPid every
// 40 ms from 1 ms, each packet of the plan in the first free packet from its time on (those due
// at one time in the plan's order), null packets elsewhere.
inline std::string writeDuePackets(const std::string& path, uint64_t lengthMs, std::vector<DuePacket> plan,
                                   uint16_t pcrPid, uint64_t packetUs = 1000)
{
    std::stable_sort(plan.begin(), plan.end(), [](const DuePacket& a, const DuePacket& b) { return a.ms < b.ms; });
    TsBuilder ts;
    size_t next = 0;
    for (uint64_t us = 0; us < lengthMs * 1000; us += packetUs) {
        if (us % 40000 == 1000) {
            ts.pcrPacket(pcrPid, us * 27);
        } else if (next < plan.size() && plan[next].ms * 1000 <= us) {
            PacketFields packet;
            packet.pid = plan[next].pid;
            packet.pusi = plan[next].first;
            packet.payload = plan[next].payload;
            ts.packet(packet);
            ++next;
        } else {
            ts.nullPackets(1);
        }
    }
    return ts.writeFile(path);
}

}  // namespace orv::test
