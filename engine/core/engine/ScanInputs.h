#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orv {

// The input of the next scan. It holds one input; the scan driver registers it
// with the input file list. A path is taken only when the file opens, is not
// empty and carries a transport stream extension.
class ScanInputs {
public:
    static constexpr int kMaxExtensions = 10;
    static constexpr std::size_t kMaxExtensionChars = 7;

    // Knows the seven of kInputFileExtensions: ".ts", ".mpg", ".trp", ".m2t", ".m2ts", ".mts" and ".tp"
    // (as any case compares equal, ".TS" needs no place of its own).
    ScanInputs();

    // Forgets the input; 0.
    int32_t clear();
    // 0 when the path is taken, or ignored because an input is already held; -1
    // when it is refused: null, "." or "..", longer than kMaxInputPathBytes (the scan
    // could not hold it), not a readable non-empty regular file, or an extension that
    // is not known. Extensions compare without regard to case (recorders and cameras
    // write ".TS", ".M2TS"). Returns at once for a FIFO, a device or a folder: the
    // type is checked before anything is opened, and nothing is opened blocking.
    int32_t add(const char* path);
    // Learns one more extension (at most 7 characters) while fewer than 10 are known; 0.
    int32_t addExtension(const char* extension);
    int32_t count() const { return static_cast<int32_t>(paths_.size()); }
    // The path at index, or "" when there is none.
    const char* get(int32_t index) const;

    const std::vector<std::string>& extensions() const { return extensions_; }

private:
    bool isKnownExtension(const std::string& extension) const;

    std::vector<std::string> paths_;
    std::vector<std::string> extensions_;
};

} // namespace orv
