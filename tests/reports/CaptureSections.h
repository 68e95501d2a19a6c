#pragma once
// Reads the PSI sections of one PID from a transport stream capture (stride 188, 192 or 204),
// for tests that feed real tables to the report writers. A plain reassembler: sections are
// rebuilt from the packets' payloads with their pointer_field, and kept when their CRC_32 holds.

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/support/SectionBuilder.h"

namespace orv::testing {

class CaptureFile {
public:
    explicit CaptureFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        data_.resize(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)));
        in.seekg(0);
        in.read(reinterpret_cast<char*>(data_.data()), static_cast<std::streamsize>(data_.size()));
        findStride();
        if (stride_ == 0) return;
        for (std::size_t p = offset_; p + 188 <= data_.size(); p += stride_) {
            const uint8_t* packet = data_.data() + p;
            if (packet[0] == 0x47) packetsOf_[((packet[1] & 0x1F) << 8) | packet[2]].push_back(p);
        }
    }

    bool isTransportStream() const { return stride_ != 0; }

    // Calls take(section) for every complete section with a good CRC on pid (long sections) or
    // every complete short section, in stream order, until take returns false.
    void forEachSection(uint16_t pid, const std::function<bool(const std::vector<uint8_t>&)>& take) const {
        std::vector<uint8_t> partial;
        bool started = false;
        const auto found = packetsOf_.find(pid);
        if (found == packetsOf_.end()) return;
        for (const std::size_t p : found->second) {
            const uint8_t* packet = data_.data() + p;
            if ((packet[1] & 0x80) != 0) {  // transport_error_indicator
                started = false;
                continue;
            }
            const bool unitStart = (packet[1] & 0x40) != 0;
            const uint8_t adaptation = (packet[3] >> 4) & 0x3;
            std::size_t pos = 4;
            if (adaptation == 2 || adaptation == 0) continue;
            if (adaptation == 3) pos += 1 + packet[4];
            if (pos >= 188) continue;
            if (unitStart) {
                const std::size_t pointer = packet[pos];
                ++pos;
                if (started && pos + pointer <= 188) {
                    partial.insert(partial.end(), packet + pos, packet + pos + pointer);
                    if (!drain(partial, take)) return;
                }
                partial.clear();
                pos += pointer;
                if (pos >= 188) {
                    started = false;
                    continue;
                }
                started = true;
            }
            if (!started) continue;
            partial.insert(partial.end(), packet + pos, packet + 188);
            if (!drain(partial, take)) return;
        }
    }

private:
    void findStride() {
        for (const std::size_t stride : {188u, 192u, 204u}) {
            for (std::size_t o = 0; o < stride && o < data_.size(); ++o) {
                int good = 0;
                while (good < 8 && o + good * stride < data_.size() && data_[o + good * stride] == 0x47) ++good;
                if (good == 8) {
                    stride_ = stride;
                    offset_ = o;
                    return;
                }
            }
        }
    }

    // Hands over every complete section at the front of partial; false when take asked to stop.
    static bool drain(std::vector<uint8_t>& partial, const std::function<bool(const std::vector<uint8_t>&)>& take) {
        while (partial.size() >= 3 && partial[0] != 0xFF) {
            const std::size_t length = 3 + (((partial[1] & 0x0F) << 8) | partial[2]);
            if (partial.size() < length) return true;
            std::vector<uint8_t> section(partial.begin(), partial.begin() + static_cast<std::ptrdiff_t>(length));
            partial.erase(partial.begin(), partial.begin() + static_cast<std::ptrdiff_t>(length));
            const bool longForm = (section[1] & 0x80) != 0;
            if (longForm && (length < 12 || test::referenceCrc32(section) != 0)) continue;
            if (!take(section)) return false;
        }
        partial.clear();
        return true;
    }

    std::vector<uint8_t> data_;
    std::map<uint16_t, std::vector<std::size_t>> packetsOf_;  // packet offsets by PID
    std::size_t stride_ = 0;
    std::size_t offset_ = 0;
};

// The first complete sub-table (all sections 0 to last_section_number of one version) with
// table_id, and table_id_extension when it is not -1; empty when the capture holds none.
inline std::vector<std::vector<uint8_t>> firstSubTable(const CaptureFile& file, uint16_t pid, uint8_t tableId,
                                                      int extension) {
    std::vector<std::vector<uint8_t>> slots;
    int version = -1;
    std::vector<std::vector<uint8_t>> result;
    file.forEachSection(pid, [&](const std::vector<uint8_t>& s) {
        if (s[0] != tableId || (s[1] & 0x80) == 0) return true;
        if (extension >= 0 && ((s[3] << 8) | s[4]) != extension) return true;
        const int v = (s[5] >> 1) & 0x1F;
        if (v != version) {
            version = v;
            slots.assign(static_cast<std::size_t>(s[7]) + 1, {});
        }
        if (s[6] < slots.size()) slots[s[6]] = s;
        for (const auto& slot : slots) {
            if (slot.empty()) return true;
        }
        result = slots;
        return false;
    });
    return result;
}

// The first complete short section (section_syntax_indicator 0) with table_id; empty when none.
inline std::vector<uint8_t> firstShortSection(const CaptureFile& file, uint16_t pid, uint8_t tableId) {
    std::vector<uint8_t> result;
    file.forEachSection(pid, [&](const std::vector<uint8_t>& s) {
        if (s[0] != tableId || (s[1] & 0x80) != 0) return true;
        result = s;
        return false;
    });
    return result;
}

}  // namespace orv::testing
