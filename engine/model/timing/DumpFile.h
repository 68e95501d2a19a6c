#pragma once

// One text file of the PCR dumps, written through a 64 KiB buffer of its own (never flushed per
// row), that can be closed and opened again for appending: the dump writer keeps only a bounded
// number of them open at once, so that a stream with PCRs on thousands of PIDs cannot use up the
// process's file descriptors. A write to a slow drive waits; nothing is dropped.

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

namespace orv {

class DumpFile {
public:
    static constexpr std::size_t kBufferSize = 64 * 1024;

    DumpFile() = default;
    ~DumpFile() { close(); }
    DumpFile(const DumpFile&) = delete;
    DumpFile& operator=(const DumpFile&) = delete;

    // Opens path, replacing an older file, or appending to it: true when open.
    bool open(const std::string& path, bool append);
    // Appends bytes; false (and the file closed) when they could not be written.
    bool write(const char* data, std::size_t size);
    // Writes out the buffer and closes; false when that failed.
    bool close();
    bool isOpen() const { return file_ != nullptr; }

private:
    bool flush();

    std::FILE* file_ = nullptr;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
};

} // namespace orv
