#pragma once

// Writes an object carousel's tree when its handler stops: from the root, depth first,
// directories as folders, files as files, streams as text files, through the sink, below
// "<carousel folder>/ObjectCarousel/SRG".
//
// Names come from the broadcast and become parts of file paths, so every name is checked on the
// exact bytes that go into the path (a single NUL that ends the name is its terminator, not part
// of it): an empty name, ".", "..", or one holding '/', '\', a NUL or another control byte is not
// written, nor anything below it. The root is always "SRG", whatever a binding calls it. The work
// is bounded: an object already being written further up the path is not entered again, and the
// export ends after a fixed number of entries, saying so on the console; what it leaves out is
// counted at the sink.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

class CarouselObject;
class CarouselObjectTree;
class CarouselOutputSink;

class CarouselExporter {
public:
    static constexpr std::string_view kRootPath = "SRG";

    CarouselExporter(CarouselOutputSink* sink, uint32_t maxEntries) : sink_(sink), maxEntries_(maxEntries) {}

    // Writes the tree from its root; nothing when it has none. 0.
    int exportTree(const CarouselObjectTree& tree);

    uint32_t writtenEntries() const { return entries_; }
    bool stoppedAtLimit() const { return stopped_; }

    // The name as it goes into a path (without its terminating NUL), or none when it may not.
    static std::optional<std::string_view> pathName(const std::string& name);

private:
    void exportObject(CarouselObject& object, const std::string& parentPath, std::string_view name);
    void exportChildren(CarouselObject& directory, const std::string& path);
    // One more entry written; false (and the export stops) when the limit is reached.
    bool takeEntry();

    CarouselOutputSink* sink_;
    uint32_t maxEntries_;
    uint32_t entries_ = 0;
    bool stopped_ = false;
    std::vector<const CarouselObject*> path_;
};

}  // namespace orv
