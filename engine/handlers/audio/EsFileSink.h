#pragma once

// The track file of an audio handler: every PES payload of the stream's audio stream_ids,
// unchanged and in stream order. Written through the engine's OutputFile, so the file appears
// under its name, complete, when it is closed. Each write takes its bytes from the audio output
// budget of the scan first; the first write the budget refuses ends the file (it holds the stream
// up to there, never a later piece), and the bytes refused are counted.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace orv {

class OutputBudget;
class OutputFile;

class EsFileSink {
public:
    // Starts the file at path; without it (it cannot be made, the path is too long) every write
    // fails quietly. budget: the audio output budget of the scan (borrowed; none: no limit).
    explicit EsFileSink(const std::string& path, OutputBudget* budget = nullptr);
    ~EsFileSink();  // closes
    EsFileSink(const EsFileSink&) = delete;
    EsFileSink& operator=(const EsFileSink&) = delete;

    // 0 when every byte was taken, else -1 (also without a file, once closed, or once the budget
    // refused a write).
    int write(const uint8_t* data, size_t length);
    // Puts the complete file in place; later calls do nothing.
    void close();
    // Drops the file without putting it in place (nothing is left of it); later calls do nothing.
    void discard();
    bool isOpen() const { return file_ != nullptr; }
    // The bytes the budget refused, from its first refusal on.
    uint64_t getBytesNotWritten() const { return bytesNotWritten_; }

private:
    std::unique_ptr<OutputFile> file_;
    OutputBudget* budget_;
    bool limitReached_ = false;
    uint64_t bytesNotWritten_ = 0;
};

}  // namespace orv
