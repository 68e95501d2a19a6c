#include "engine/core/engine/ScanInputs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "engine/core/common/BoundedText.h"
#include "orvane/InputFiles.h"

namespace orv {

namespace {

bool sameIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// A regular file that opens for reading and holds at least one byte. The type is checked first:
// opening a FIFO without a writer would block for ever; the open does not block either, in case
// the path has become something else in between.
bool isReadableNonEmptyFile(const char* path)
{
    struct stat before {};
    if (stat(path, &before) != 0 || !S_ISREG(before.st_mode))
        return false;
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    const bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
    close(fd);
    return ok;
}

} // namespace

ScanInputs::ScanInputs()
{
    // The extensions callers are told of: what the engine takes and what they offer never differ.
    for (const char* extension : kInputFileExtensions)
        addExtension(extension);
}

int32_t ScanInputs::clear()
{
    paths_.clear();
    return 0;
}

int32_t ScanInputs::addExtension(const char* extension)
{
    if (extension != nullptr && extensions_.size() < kMaxExtensions)
        extensions_.push_back(boundedString(extension, kMaxExtensionChars));
    return 0;
}

bool ScanInputs::isKnownExtension(const std::string& extension) const
{
    for (const std::string& known : extensions_)
        if (sameIgnoringCase(known, extension))
            return true;
    return false;
}

int32_t ScanInputs::add(const char* path)
{
    if (path != nullptr && (std::strcmp(path, ".") == 0 || std::strcmp(path, "..") == 0))
        return -1;
    if (!paths_.empty())
        return 0;  // one input per scan: the first one stays
    if (path == nullptr || std::strlen(path) > kMaxInputPathBytes)
        return -1;
    if (!isReadableNonEmptyFile(path))
        return -1;
    const std::string text(path);
    const std::size_t dot = text.rfind('.');
    const std::string extension = dot == std::string::npos ? text : text.substr(dot);
    if (!isKnownExtension(extension))
        return -1;
    paths_.push_back(text);
    return 0;
}

const char* ScanInputs::get(int32_t index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= paths_.size())
        return "";
    return paths_[static_cast<std::size_t>(index)].c_str();
}

} // namespace orv
