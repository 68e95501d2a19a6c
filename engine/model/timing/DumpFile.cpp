#include "engine/model/timing/DumpFile.h"

namespace orv {

bool DumpFile::open(const std::string& path, bool append)
{
    close();
    if (path.empty())
        return false;
    file_ = std::fopen(path.c_str(), append ? "ab" : "wb");
    if (file_ == nullptr)
        return false;
    if (!buffer_)
        buffer_ = std::make_unique<char[]>(kBufferSize);
    std::setvbuf(file_, buffer_.get(), _IOFBF, kBufferSize);
    return true;
}

bool DumpFile::write(const char* data, std::size_t size)
{
    if (file_ == nullptr)
        return false;
    if (std::fwrite(data, 1, size, file_) == size)
        return true;
    close();
    return false;
}

bool DumpFile::close()
{
    if (file_ == nullptr)
        return true;
    const bool ok = std::fclose(file_) == 0;
    file_ = nullptr;
    return ok;
}

} // namespace orv
