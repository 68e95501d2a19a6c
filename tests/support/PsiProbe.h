#pragma once

// A reading of the PAT and the PMTs of a transport stream file, written apart from the engine, for
// checks that compare what a scan delivered with what the file holds. It reads the file the way a
// receiver tuned to it would: PID 0 from the first packet, and each PMT PID only from the packet
// after the one that completed the PAT listing it (a receiver opens that filter only once it has
// read the PAT). Strides 188, 192 and 204, lost and regained sync, continuity breaks (which drop
// the section being rebuilt), one repeated packet (ignored) and CRC_32 are handled.
//
// Like the engine, it also keeps the last whole PMT section of every PID before the first PAT (on
// the PIDs other than the fixed SI ones, for the first 65536 of their packets): a program of that
// PAT whose PMT came there, on the PID the PAT maps it to, is delivered at that PAT, as a receiver
// tuned a moment earlier would have held it.

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace orv::test {

struct ProbedPatEntry {
    uint16_t programNumber = 0;
    uint16_t pid = 0;  // network_PID for program 0, else program_map_PID
    bool operator==(const ProbedPatEntry&) const = default;
};

// One PAT as a receiver is handed it: its first complete sub-table, then each new version.
struct ProbedPat {
    uint16_t transportStreamId = 0;
    uint8_t version = 0;
    std::vector<ProbedPatEntry> entries;  // every section's loop, in section order
    size_t packetIndex = 0;               // the packet that completed it (0 = the first packet)
};

struct PsiProbe {
    size_t stride = 0;  // 0: no packet found
    size_t packets = 0;
    size_t syncLosses = 0;
    std::vector<ProbedPat> pats;
    // Programs for which a complete, CRC-valid, current PMT section starts on the program's PMT PID
    // after the packet that completed the PAT pointing there, or came before the first PAT
    // (above): a scan must deliver their PMT.
    std::set<uint16_t> pmtsRequired;
    // Every program whose PMT a scan can deliver, with the most deliveries it can make: one per
    // time the program is requested (it joins the PAT) and one per version change, counting PMT
    // sections that complete on the program's PMT PID after the PAT pointing there (and the one
    // from before the first PAT).
    std::map<uint16_t, int> pmtsAllowed;
};

PsiProbe probePsi(std::span<const uint8_t> stream);
// Reads the whole file; an unreadable file gives an empty probe.
PsiProbe probePsiFile(const std::string& path);

}  // namespace orv::test
