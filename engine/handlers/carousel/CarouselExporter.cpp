/*
 * Walks a carousel's object tree and passes each object to the sink under a path built from
 * checked names. exportTree starts at the root; exportObject writes one object and, for a folder,
 * calls exportChildren, which calls exportObject for each child it accepts. The entry count and
 * the stop flag belong to the exporter and are not reset, so a second exportTree goes on under the
 * same limit.
 */
#include "engine/handlers/carousel/CarouselExporter.h"

#include <algorithm>
#include <cstdio>

#include "engine/handlers/carousel/CarouselObjectTree.h"
#include "engine/handlers/carousel/CarouselOutputSink.h"

namespace orv {

std::optional<std::string_view> CarouselExporter::pathName(const std::string& name)
{
    // The result is a view into name and is valid only as long as that string. One final NUL is
    // cut: "a\0" gives "a", while "a\0\0" keeps a NUL and is refused below.
    std::string_view text(name);
    if (!text.empty() && text.back() == '\0')
        text.remove_suffix(1);
    if (text.empty() || text == "." || text == "..")
        return std::nullopt;
    for (const char c : text) {
        // Where char is signed, a byte such as 0xC3 would be negative and fail the test against
        // 0x20; the cast lets it pass.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F)
            return std::nullopt;
    }
    return text;
}

int CarouselExporter::exportTree(const CarouselObjectTree& tree)
{
    CarouselObject* root = tree.getRoot();
    if (root == nullptr || sink_ == nullptr || !(root->isDirectory() || root->isServiceGateway()))
        return 0;
    // The root's folder is "SRG" followed by the empty name: "SRG/", and its children's folders
    // follow with a second slash ("SRG//fonts").
    exportObject(*root, std::string(kRootPath), {});
    return 0;
}

bool CarouselExporter::takeEntry()
{
    // With a limit of 3 the fourth request sets stopped_, so a tree of exactly 3 entries does not
    // count as stopped.
    if (entries_ >= maxEntries_) {
        if (!stopped_)
            std::printf("orvane: Carousel export stopped after %u entries: %s\n", unsigned(entries_),
                        sink_->folder().c_str());
        stopped_ = true;
        return false;
    }
    ++entries_;
    return true;
}

void CarouselExporter::exportObject(CarouselObject& object, const std::string& parentPath, std::string_view name)
{
    if (object.isFile() || object.isStream() || object.isDirectory() || object.isServiceGateway()) {
        if (!takeEntry()) {
            sink_->countNotExported();
            return;
        }
    }
    if (object.isFile()) {
        sink_->writeFile(parentPath, name, object.getContent());
    } else if (object.isStream()) {
        sink_->writeStreamObject(parentPath, name, object.getEventNames(), object.getTaps());
    } else if (object.isDirectory() || object.isServiceGateway()) {
        std::string path;
        path.reserve(parentPath.size() + 1 + name.size());
        path.append(parentPath).append("/").append(name);
        // A folder whose path is refused holds nothing: what is below it is not walked. A Stop
        // ends the walk too, but that is the user's, not a loss of the carousel's.
        if (sink_->makeDirectory(path))
            exportChildren(object, path);
        else if (!sink_->aborting())
            sink_->countNotExported();
    }
}

void CarouselExporter::exportChildren(CarouselObject& directory, const std::string& path)
{
    // path_ holds only the folders from the root down to this one, so a child that is its own
    // ancestor is skipped, while an object bound in two separate folders is written in both.
    path_.push_back(&directory);
    for (size_t i = 0; i < directory.getChildCount(); ++i) {
        CarouselObject* child = directory.getChild(i);
        const std::optional<std::string_view> name = pathName(child->getName());
        const bool onPath = std::find(path_.begin(), path_.end(), child) != path_.end();
        // The loop goes on after a stop so that each remaining child is counted; a skipped folder
        // counts once, whatever it holds.
        if (!name || onPath || stopped_) {
            sink_->countNotExported();
            continue;
        }
        exportObject(*child, path, *name);
    }
    path_.pop_back();
}

}  // namespace orv
