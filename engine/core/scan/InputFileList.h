#pragma once

#include "orvane/InputFiles.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "engine/core/scan/FileSource.h"
#include "engine/core/scan/StopCut.h"

namespace orv {

class PacketRingBuffer;
class ScanProgress;
class TableRepetitionMonitorPort;

// The PCR analyser's dump switch as the input file list drives it: the dump files begin with each
// selected file and end when the input stops.
class PcrDumpControl {
public:
    virtual ~PcrDumpControl() = default;
    virtual int beginDump(const char* name) = 0;
    virtual int endDump() = 0;
};

// Maps tuning frequencies (kHz) to input files. The scan driver registers the engine's input under
// a frequency, the virtual tuner selects the entry of the frequency it is tuned to, and the list's
// file source reads the selected file into the packet ring. The file source's reports (progress,
// end of input) are relayed to the progress callback, the virtual tuner.
class InputFileList {
public:
    static constexpr int kMaxEntries = 69;
    // The engine's one limit on input paths: addInputFile refuses what this list cannot hold.
    static constexpr size_t kMaxPath = kMaxInputPathBytes;
    using ProgressCallback = FileSource::Callback;

    // Every argument may be null.
    InputFileList(ScanProgress* progress, PcrDumpControl* pcrDumps, TableRepetitionMonitorPort* monitor);
    ~InputFileList();
    InputFileList(const InputFileList&) = delete;
    InputFileList& operator=(const InputFileList&) = delete;

    // Makes the file source over the ring (nothing for a null ring); 0.
    int open(PacketRingBuffer* sink);
    int setLoop(uint8_t on);
    // Frees every entry, and ends an abort of the previous scan; 0.
    int clear();
    // Registers path under id, replacing an entry with the same id: 0, or -1 when the path is null
    // or longer than 255 characters, or all 69 entries are used.
    int add(int32_t id, const char* path);
    // Closes the current input and opens the file registered under id: 0, or -1 without a file
    // source, when nothing is registered under id (the PCR dumps end) or the file does not open.
    int select(int32_t id);
    // Starts reading the selected file: 0, or -1.
    int start();
    // Stops the reader (joining it) and ends the PCR dumps; 0, or -1 without a file source.
    int stop();
    // As stop, for good: an abort. A start that comes later in the same scan refuses to read.
    int stopAndForget();
    int setProgressCallback(ProgressCallback callback);
    // The selected entry's path, or "" when nothing is selected.
    const char* currentPath() const;
    // Where the input stands when a Stop ends it before its end (see StopCut): asked of `source`
    // as the stop is reported, once per input. Set before the scans.
    void setStopCutSource(std::function<StopCut()> source) { cutSource_ = std::move(source); }
    // Where a Stop cut the selected input (also one that kept it from starting); none while it is
    // read, and once it was read to its end: what the scan covered is then the whole capture.
    // Any thread.
    std::optional<StopCut> stopCut() const;

    FileSource* fileSource() { return fileSource_.get(); }

private:
    struct Entry {
        bool used = false;
        int32_t id = 0;
        std::string path;
    };
    void relay(int32_t code, int32_t value);
    void endDumps();

    PcrDumpControl* pcrDumps_;
    TableRepetitionMonitorPort* monitor_;
    ScanProgress* progress_;
    std::unique_ptr<FileSource> fileSource_;
    std::function<StopCut()> cutSource_;
    mutable std::mutex cutMutex_;
    std::optional<StopCut> cut_;  // under cutMutex_
    bool selected_ = false;
    int32_t currentId_ = 0;
    ProgressCallback callback_;
    std::array<Entry, kMaxEntries> entries_;
};

}  // namespace orv
