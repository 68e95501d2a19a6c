#include "engine/handlers/carousel/CarouselFileHooks.h"

#include <cstdio>

#include "engine/core/common/OutputFile.h"
#include "engine/core/common/PathHelpers.h"
#include "engine/handlers/carousel/CarouselMode.h"
#include "engine/handlers/carousel/CarouselOutputSink.h"
#include "engine/handlers/carousel/TvaFragmentReader.h"
#include "engine/mheg5/MhegDecoder.h"
#include "engine/reports/tree/TextTreeDoc.h"
#include "engine/reports/tree/TreeDocPtr.h"

namespace orv {

namespace {

// The output path, or "" when it does not fit the engine's paths. (File names stay short: an
// object's name has at most 127 bytes.)
std::string fittingPath(const std::string& folder, std::string_view fileName, std::string_view suffix = {})
{
    if (folder.size() + fileName.size() + suffix.size() > CarouselOutputSink::kMaxPathChars)
        return {};
    std::string path;
    path.reserve(folder.size() + fileName.size() + suffix.size());
    path.append(folder).append(fileName).append(suffix);
    return path;
}

struct MhegDecoderRelease {
    void operator()(MhegDecoder* decoder) const { decoder->release(); }
};

}  // namespace

bool isMhegFileName(std::string_view name)
{
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return true;
    const std::string_view extension = name.substr(dot + 1);
    return extension.starts_with("mheg") || extension.starts_with("mhg") || extension.starts_with("asn");
}

std::string tvaFragmentFileName(uint32_t id, uint8_t version)
{
    char name[128];
    if (id == 0)
        std::snprintf(name, sizeof name, "tvamain(ver%d).xml", int(version));
    else
        std::snprintf(name, sizeof name, "%X(ver%d).xml", unsigned(id), int(version));
    return name;
}

uint32_t MhegFileDumper::process(const std::string& folder, std::string_view name, dsmcc::ByteSpan data)
{
    const std::unique_ptr<MhegDecoder, MhegDecoderRelease> decoder(newMhegDecoder(data.data(), uint32_t(data.size())));
    if (!decoder)
        return 0;
    const std::string outputFolder = folder + "/" + kFolderName + "/";
    const std::string path = fittingPath(outputFolder, name, ".txt");
    if (path.empty())
        return 1;
    makeDirectoryPath(outputFolder);
    // The decoder's outcome is not looked at: a file that is not MHEG-5 gives what it prints.
    if (TreeDocPtr doc{newTextTreeDoc(path.c_str())})
        decoder->decode(doc.get());
    return 0;
}

uint32_t TvaFileDumper::process(const std::string& folder, std::string_view, dsmcc::ByteSpan data)
{
    if (folder.empty())
        return 0;
    const TvaFragmentReader reader(data);
    // Appended to the folder as it is: a file in "epg" has its fragments in "epgfragments" beside it.
    const std::string fragmentsFolder = folder + kFolderSuffix;
    uint32_t refused = 0;
    bool folderMade = false;
    for (const TvaFragment& fragment : reader.fragments()) {
        if (!folderMade) {
            makeDirectoryPath(fragmentsFolder);
            folderMade = true;
        }
        if (!fragment.data)
            continue;
        const std::string path = fittingPath(fragmentsFolder, tvaFragmentFileName(fragment.id, fragment.version));
        if (path.empty()) {
            ++refused;
            continue;
        }
        if (std::unique_ptr<OutputFile> file = OutputFile::create(path)) {
            file->write(fragment.data->data(), fragment.data->size());
            file->commit();
        }
    }
    return refused;
}

std::unique_ptr<CarouselFileDumper> CarouselFileHookFactory::create(std::string_view name)
{
    if (name.empty())
        return nullptr;
    if (mode_ == CarouselMode::kMetadataCarousel)
        return std::make_unique<TvaFileDumper>();
    if (mode_ == CarouselMode::kMheg5Carousel && isMhegFileName(name))
        return std::make_unique<MhegFileDumper>();
    return nullptr;
}

}  // namespace orv
