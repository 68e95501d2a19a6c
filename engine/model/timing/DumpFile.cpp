/*
 * Gathers written rows in a buffer of its own and passes them to the file in large blocks. Write
 * errors can surface late, so the result of close() matters too.
 */
#include "engine/model/timing/DumpFile.h"

#include <algorithm>
#include <cstring>

namespace orv {

bool DumpFile::open(const std::string& path, bool append)
{
    close();
    if (path.empty())
        return false;
    file_ = std::fopen(path.c_str(), append ? "ab" : "wb");
    if (file_ == nullptr)
        return false;
    // The rows are gathered here, not in the C library's buffer: one copy per row, one write per
    // 64 KiB.
    std::setvbuf(file_, nullptr, _IONBF, 0);
    if (!buffer_)
        buffer_ = std::make_unique<char[]>(kBufferSize);
    used_ = 0;
    return true;
}

bool DumpFile::flush()
{
    // The buffer counts as empty even after a failed write, so the close() that follows does not
    // try the same bytes again.
    const bool ok = used_ == 0 || std::fwrite(buffer_.get(), 1, used_, file_) == used_;
    used_ = 0;
    return ok;
}

bool DumpFile::write(const char* data, std::size_t size)
{
    if (file_ == nullptr)
        return false;
    while (size > 0) {
        if (used_ == kBufferSize && !flush()) {
            close();
            return false;
        }
        // With 65000 of 65536 bytes used, a 1000-byte row puts 536 here and 464 after the flush.
        const std::size_t take = std::min(size, kBufferSize - used_);
        std::memcpy(buffer_.get() + used_, data, take);
        used_ += take;
        data += take;
        size -= take;
    }
    return true;
}

bool DumpFile::close()
{
    if (file_ == nullptr)
        return true;
    const bool flushed = flush();
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    return flushed && closed;
}

} // namespace orv
