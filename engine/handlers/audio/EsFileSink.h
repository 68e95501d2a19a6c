#pragma once

// The track file of an audio handler: every PES payload of the stream's audio stream_ids,
// unchanged and in stream order. Written through the engine's OutputFile, so the file appears
// under its name, complete, when it is closed.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace orv {

class OutputFile;

class EsFileSink {
public:
    // Starts the file at path; without it (it cannot be made, the path is too long) every write
    // fails quietly.
    explicit EsFileSink(const std::string& path);
    ~EsFileSink();  // closes
    EsFileSink(const EsFileSink&) = delete;
    EsFileSink& operator=(const EsFileSink&) = delete;

    // 0 when every byte was taken, else -1 (also without a file or once closed).
    int write(const uint8_t* data, size_t length);
    // Puts the complete file in place; later calls do nothing.
    void close();
    bool isOpen() const { return file_ != nullptr; }

private:
    std::unique_ptr<OutputFile> file_;
};

}  // namespace orv
