/*
 * Extracts the PCR from raw packet bytes and keeps the newest one per PID and overall, for the
 * getters to copy out.
 */
#include "engine/core/demux/LastPcrStore.h"

#include "engine/core/demux/TsPacketView.h"

namespace orv {

int LastPcrStore::onPcrPacket(uint64_t, uint16_t pid, const uint8_t* packet, uint32_t length)
{
    if (packet == nullptr || length < 188 || packetTransportError(packet) || !packetCarriesPcr(packet))
        return 0;
    Pcr pcr;
    pcr.baseHigh = (uint32_t(packet[6]) << 24) | (uint32_t(packet[7]) << 16) | (uint32_t(packet[8]) << 8) | packet[9];
    pcr.baseLowBit = uint8_t(packet[10] >> 7);
    // The lowest bit of byte 10 is the top bit of the extension: bytes 0x81 and 0x05 give
    // baseLowBit 1 and extension 0x105, or 261.
    pcr.extension = uint16_t(((packet[10] & 1) << 8) | packet[11]);
    // A PID outside the table still updates last_.
    if (pid < 8192)
        perPid_[pid] = pcr;
    last_ = pcr;
    return 0;
}

bool LastPcrStore::getLastPcr(uint32_t& baseHigh, uint8_t& baseLowBit, uint16_t& extension) const
{
    baseHigh = last_.baseHigh;
    baseLowBit = last_.baseLowBit;
    extension = last_.extension;
    return true;
}

bool LastPcrStore::getPidPcr(uint16_t pid, uint32_t& baseHigh, uint8_t& baseLowBit, uint16_t& extension) const
{
    if (pid >= 8192)
        return false;
    baseHigh = perPid_[pid].baseHigh;
    baseLowBit = perPid_[pid].baseLowBit;
    extension = perPid_[pid].extension;
    return true;
}

} // namespace orv
