#pragma once

// Writes every PCR after the first of each PID into "pcrs.txt" in the PID's PCR folder of the
// input ("<demultiplexed>/<input>/PCR/pid0x<pid>/pcrs.txt"), so that a user can plot PCR values
// against the stream position. The file starts with three header lines; each row is the byte
// position, the whole 33-bit PCR base and the 9-bit extension, in decimal, tab-separated.
//
// Each file is an output file of the engine (written under a temporary name, named when the dumps
// end, a failure reported once): at most kMaxOpenFiles are open at once, the least recently
// written being suspended when another PID needs its file and taken up again when its PID writes
// next, so that a stream with PCRs on thousands of PIDs cannot use up the process's file
// descriptors. A file that cannot be made is not tried again until the dumps end; its rows are
// dropped.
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


namespace orv {

class OutputFile;
class OutputFolders;

class PcrDumpWriter {
public:
    static constexpr std::size_t kMaxOpenFiles = 32;
    static constexpr const char* kFileName = "pcrs.txt";

    // Folders borrowed; without them, or without a demultiplexed folder, nothing is ever opened.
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
    struct Entry {
        std::unique_ptr<OutputFile> file;  // made on the PID's first row
        bool tried = false;
        uint64_t lastUse = 0;
    };

    // The PID's file, made on its first row and taken up again when suspended; null when it
    // cannot be written.
    OutputFile* fileOf(uint16_t pid);
    // Keeps the number of open files below the bound, suspending the least recently written.
    void makeRoomForOneMore();
    void fail(uint16_t pid);

    OutputFolders* folders_;
    mutable std::mutex mutex_;
    bool enabled_ = false;
    std::string name_;
    uint64_t useCounter_ = 0;
    std::array<Entry, 8192> entries_;
    std::vector<uint16_t> open_;  // PIDs whose file is open
};

} // namespace orv
