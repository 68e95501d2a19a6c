/*
 * Loads a whole capture in the constructor and answers queries from what it kept. read() joins the
 * payloads of one PID in a byte buffer, its drain step cuts complete sections off the front, and
 * take() files or drops them. The query methods look in the two maps filled this way, so a file
 * that cannot be opened looks like one without sections.
 */
#pragma once

// The sub-tables of one PID of a 188-byte-packet capture, gathered the plain way (payload unit
// start and pointer_field, CRC_32 checked with the test support's own CRC): the first version of
// each sub-table seen, its sections by section_number. Enough to hand real sub-tables to the table
// classes without the engine's demultiplexer.

#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "TestSectionSet.h"
#include "support/SectionBuilder.h"

namespace orv::test {

class CaptureSubTables {
public:
    CaptureSubTables(const std::string& path, uint16_t pid) : pid_(pid) { read(path); }

    // The sub-table (table_id, table_id_extension) in slot order, or an empty set when none of its
    // sections was seen. Only sub-tables with every section present are complete.
    TestSectionSet subTable(uint8_t tableId, uint16_t extension) const
    {
        auto it = tables_.find({tableId, extension});
        if (it == tables_.end())
            return TestSectionSet(pid_, {});
        return TestSectionSet(pid_, it->second.sections);
    }
    bool isComplete(uint8_t tableId, uint16_t extension) const
    {
        auto it = tables_.find({tableId, extension});
        if (it == tables_.end())
            return false;
        // An empty vector marks a slot whose section has not been seen.
        for (const Bytes& s : it->second.sections)
            if (s.empty())
                return false;
        return true;
    }
    // The table_id_extensions seen with table_id.
    std::vector<uint16_t> extensions(uint8_t tableId) const
    {
        std::vector<uint16_t> out;
        // The map is ordered by table_id, then extension, so the result comes out in ascending
        // order.
        for (const auto& [key, table] : tables_)
            if (key.first == tableId)
                out.push_back(key.second);
        return out;
    }
    // Short-form sections (TDT, TOT) with that table_id, in stream order.
    const std::vector<Bytes>& shortSections(uint8_t tableId) const
    {
        static const std::vector<Bytes> none;
        auto it = short_.find(tableId);
        return it != short_.end() ? it->second : none;
    }

private:
    struct Table {
        uint8_t version = 0;
        std::vector<Bytes> sections;
    };

    static bool crcHolds(const Bytes& section)
    {
        if (section.size() < 4)
            return false;
        // The CRC is stored big-endian in the last four bytes and covers what comes before them.
        uint32_t stored = uint32_t{section[section.size() - 4]} << 24 | uint32_t{section[section.size() - 3]} << 16 |
                          uint32_t{section[section.size() - 2]} << 8 | section[section.size() - 1];
        return referenceCrc32(std::span<const uint8_t>(section).first(section.size() - 4)) == stored;
    }

    void take(Bytes section)
    {
        uint8_t tableId = section[0];
        // Catches the short form and anything under 8 header bytes plus 4 of CRC. TDT (0x70) has
        // no CRC to check, TOT (0x73) has one, and other ids are dropped here.
        if ((section[1] & 0x80) == 0 || section.size() < 12) {
            if (tableId == 0x70 || (tableId == 0x73 && crcHolds(section)))
                short_[tableId].push_back(std::move(section));
            return;
        }
        if (!crcHolds(section))
            return;
        uint16_t extension = static_cast<uint16_t>(section[3] << 8 | section[4]);
        uint8_t version = (section[5] >> 1) & 0x1F;
        uint8_t number = section[6];
        uint8_t last = section[7];
        // The first section seen fixes the version and the slot count, so last = 3 makes slots 0
        // to 3. Later ones with another version, a number past the end or a filled slot are
        // dropped.
        auto [it, added] = tables_.try_emplace({tableId, extension});
        Table& table = it->second;
        if (added) {
            table.version = version;
            table.sections.resize(size_t{last} + 1);
        }
        if (version != table.version || number >= table.sections.size() || !table.sections[number].empty())
            return;
        table.sections[number] = std::move(section);
    }

    void read(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        Bytes pending;
        bool synced = false;
        uint8_t packet[188];
        auto drain = [&] {
            while (pending.size() >= 3 && pending[0] != 0xFF) {
                // The low 12 bits of bytes 1 and 2 count what follows them: 0xB0 0x1D is 29, so
                // the section has 32 bytes. If fewer are there, it waits for the next packet.
                size_t length = 3 + (size_t{pending[1] & 0x0Fu} << 8 | pending[2]);
                if (pending.size() < length)
                    return;
                take(Bytes(pending.begin(), pending.begin() + static_cast<long>(length)));
                pending.erase(pending.begin(), pending.begin() + static_cast<long>(length));
            }
            // 0xFF in place of a table_id starts stuffing, so the rest is thrown away.
            if (!pending.empty() && pending[0] == 0xFF)
                pending.clear();
        };
        while (file.read(reinterpret_cast<char*>(packet), sizeof packet)) {
            if (packet[0] != 0x47 || (((packet[1] & 0x1F) << 8) | packet[2]) != pid_ || (packet[1] & 0x80) != 0)
                continue;
            uint8_t control = (packet[3] >> 4) & 3;
            if ((control & 1) == 0)
                continue;
            // The header is 4 bytes; an adaptation field adds its length byte and that many more,
            // so packet[4] = 7 puts the payload at 12.
            size_t offset = control == 3 ? 5 + size_t{packet[4]} : 4;
            if (offset >= 188)
                continue;
            if ((packet[1] & 0x40) != 0) {
                size_t pointer = packet[offset++];
                if (offset + pointer > 188) {
                    pending.clear();
                    synced = false;
                    continue;
                }
                // The bytes before the pointer's target finish the section begun earlier; without
                // a known start they are skipped. Clearing afterwards drops a section left
                // unfinished, so the buffer begins at a section boundary.
                if (synced) {
                    pending.insert(pending.end(), packet + offset, packet + offset + pointer);
                    drain();
                }
                pending.clear();
                offset += pointer;
                synced = true;
            }
            if (synced) {
                pending.insert(pending.end(), packet + offset, packet + 188);
                drain();
            }
        }
    }

    uint16_t pid_;
    std::map<std::pair<uint8_t, uint16_t>, Table> tables_;
    std::map<uint8_t, std::vector<Bytes>> short_;
};

}  // namespace orv::test
