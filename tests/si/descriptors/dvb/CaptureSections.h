#pragma once

// Complete PSI/SI sections of one PID from a 188-byte-packet capture, collected the simple way
// (payload_unit_start and pointer_field, no CRC check): enough to hand real descriptor loops to
// the accessors in tests.

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace orv::test {

inline std::vector<std::vector<uint8_t>> captureSections(const std::string& path, uint16_t pid, uint8_t tableId)
{
    std::vector<std::vector<uint8_t>> sections;
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> pending;
    bool collecting = false;
    auto flush = [&](bool force) {
        // Keep each complete section of the table in the pending bytes.
        while (pending.size() >= 3 && pending[0] != 0xFF) {
            size_t length = 3 + (size_t{pending[1] & 0x0Fu} << 8 | pending[2]);
            if (pending.size() < length)
                break;
            if (pending[0] == tableId)
                sections.emplace_back(pending.begin(), pending.begin() + static_cast<long>(length));
            pending.erase(pending.begin(), pending.begin() + static_cast<long>(length));
        }
        if (force || (!pending.empty() && pending[0] == 0xFF))
            pending.clear();
    };
    uint8_t packet[188];
    while (file.read(reinterpret_cast<char*>(packet), sizeof packet)) {
        if (packet[0] != 0x47 || (((packet[1] & 0x1F) << 8) | packet[2]) != pid)
            continue;
        bool start = (packet[1] & 0x40) != 0;
        uint8_t control = (packet[3] >> 4) & 3;
        if ((control & 1) == 0)
            continue;
        size_t offset = 4;
        if (control == 3)
            offset += 1 + packet[4];
        if (offset >= 188)
            continue;
        if (start) {
            size_t pointer = packet[offset];
            ++offset;
            if (collecting && offset + pointer <= 188)
                pending.insert(pending.end(), packet + offset, packet + offset + pointer);
            flush(true);
            offset += pointer;
            collecting = true;
        }
        if (collecting && offset < 188) {
            pending.insert(pending.end(), packet + offset, packet + 188);
            flush(false);
        }
    }
    return sections;
}

}  // namespace orv::test
