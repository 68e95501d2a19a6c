#pragma once

// Writes every PCR after the first of each PID into "pcrs.txt" in the PID's PCR folder of the
// input ("<demultiplexed>/<input>/PCR/pid0x<pid>/pcrs.txt"), so that a user can plot PCR values
// against the stream position. The file starts with three header lines; each row is the byte
// position, the whole 33-bit PCR base and the 9-bit extension, in decimal, tab-separated.
//
// At most kMaxOpenFiles files are open at once: the least recently written is closed when another
// PID needs its file, and opened again for appending when its PID writes next. A file that cannot
// be opened is not tried again until the dumps end; its rows are dropped.
//
// Rows come from the demux read thread; begin and closeAll from the input's thread or, on an
// abort, from the caller's: one mutex guards the writer.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/model/timing/DumpFile.h"

namespace orv {

class OutputFolders;

class PcrDumpWriter {
public:
    static constexpr std::size_t kMaxOpenFiles = 32;
    static constexpr const char* kFileName = "pcrs.txt";

    // Folders borrowed; without them nothing is ever opened.
    explicit PcrDumpWriter(OutputFolders* folders);
    ~PcrDumpWriter();
    PcrDumpWriter(const PcrDumpWriter&) = delete;
    PcrDumpWriter& operator=(const PcrDumpWriter&) = delete;

    // Keeps the input's path (at most 511 characters) and enables writing.
    void begin(const char* name);
    // One row into the PID's file when enabled, the file opened first when needed; 0.
    int write(uint16_t pid, uint64_t position, uint32_t baseHigh, uint8_t baseLowBit, uint16_t extension);
    // Disables writing, closes every file and forgets which were made or tried.
    void closeAll();

    bool isEnabled() const;
    std::size_t openFileCount() const;

private:
    enum class State : uint8_t { Untried, Written, Failed };
    struct Entry {
        State state = State::Untried;
        int8_t slot = -1;  // index in slots_ while its file is open
    };
    struct Slot {
        uint16_t pid = 0;
        uint64_t lastUse = 0;
        DumpFile file;
    };

    // The open file of the PID, opening (or reopening) it; null when it cannot be.
    DumpFile* fileOf(uint16_t pid);
    // A free slot, closing the least recently used file when all are taken.
    std::size_t takeSlot();
    void fail(uint16_t pid);

    OutputFolders* folders_;
    mutable std::mutex mutex_;
    bool enabled_ = false;
    std::string name_;
    uint64_t useCounter_ = 0;
    std::array<Entry, 8192> entries_{};
    std::array<std::string, 8192> paths_;  // set for the PIDs whose file was made
    std::vector<std::unique_ptr<Slot>> slots_;
};

} // namespace orv
