/*
 * Decodes a written carousel file into further files in a separate tree under the carousel folder.
 * The factory chooses a dumper from the mode and the file name. The dumper builds its output
 * folder, checks each full path against the path limit and returns what it could not write as
 * counts. The MHEG-5 dumper prints first and charges the budget afterwards, while the fragment
 * dumper charges before it creates a file.
 */
#include "engine/handlers/carousel/CarouselFileHooks.h"

#include <cstdio>

#include "engine/core/common/OutputBudget.h"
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
    // A path of exactly kMaxPathChars still fits. Callers take the empty result as a refusal and
    // count it.
    if (folder.size() + fileName.size() + suffix.size() > CarouselOutputSink::kMaxPathChars)
        return {};
    std::string path;
    path.reserve(folder.size() + fileName.size() + suffix.size());
    path.append(folder).append(fileName).append(suffix);
    return path;
}

// Lets unique_ptr end the decoder through its own release() instead of delete, on every return
// path.
struct MhegDecoderRelease {
    void operator()(MhegDecoder* decoder) const { decoder->release(); }
};

}  // namespace

bool isMhegFileName(std::string_view name)
{
    // Only the last full stop counts: "a.b.mhg5" gives "mhg5" and matches, "mheg.txt" gives "txt"
    // and does not, and "logo." gives an empty extension, which does not match either.
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return true;
    const std::string_view extension = name.substr(dot + 1);
    return extension.starts_with("mheg") || extension.starts_with("mhg") || extension.starts_with("asn");
}

std::string tvaFragmentFileName(uint32_t id, uint8_t version)
{
    // The longest name, "FFFFFFFF(ver255).xml", has 20 characters, so nothing is cut.
    char name[128];
    if (id == 0)
        std::snprintf(name, sizeof name, "tvamain(ver%d).xml", int(version));
    else
        std::snprintf(name, sizeof name, "%X(ver%d).xml", unsigned(id), int(version));
    return name;
}

namespace {

// "<carousel folder>/<tree>/<relative folder>/": the decoded forms' folder of a file's folder.
std::string decodedFolder(const std::string& carouselFolder, const char* tree, std::string_view relativeFolder)
{
    std::string folder;
    // The 16 spare bytes cover the three slashes and the longer tree name, "fragments": 12 in all.
    folder.reserve(carouselFolder.size() + relativeFolder.size() + 16);
    folder.append(carouselFolder).append("/").append(tree).append("/").append(relativeFolder).append("/");
    return folder;
}

}  // namespace

CarouselDumpLosses MhegFileDumper::process(const std::string& carouselFolder, std::string_view relativeFolder,
                                           std::string_view name, dsmcc::ByteSpan data, OutputBudget* budget)
{
    CarouselDumpLosses losses;
    // Without a decoder nothing is counted as lost and no folder is made.
    const std::unique_ptr<MhegDecoder, MhegDecoderRelease> decoder(newMhegDecoder(data.data(), uint32_t(data.size())));
    if (!decoder)
        return losses;
    const std::string outputFolder = decodedFolder(carouselFolder, kFolderName, relativeFolder);
    const std::string path = fittingPath(outputFolder, name, ".txt");
    if (path.empty()) {
        ++losses.refusedPaths;
        return losses;
    }
    // Made only once the path is known to fit, so a refused path leaves no empty folder behind.
    makeDirectoryPath(outputFolder);
    // The decoder's outcome is not looked at: a file that is not MHEG-5 gives what it prints.
    std::unique_ptr<TextTreeDoc, TreeDocRelease> doc(newTextTreeDoc(path.c_str()));
    if (!doc) {
        ++losses.refusedPaths;
        return losses;
    }
    // Printed no further than the budget has room for, kept only when the budget takes it whole.
    if (budget != nullptr)
        doc->setByteLimit(budget->bytesLeft());
    decoder->decode(doc.get());
    // The order matters: text that overran its limit never reaches take(), so it uses up no
    // budget. release() gives up ownership before discard(), which keeps TreeDocRelease from
    // running on the same document.
    if (budget != nullptr && (!doc->withinLimit() || !budget->take(doc->size()))) {
        doc.release()->discard();
        ++losses.filesNotWritten;
    }
    return losses;
}

CarouselDumpLosses TvaFileDumper::process(const std::string& carouselFolder, std::string_view relativeFolder,
                                          std::string_view, dsmcc::ByteSpan data, OutputBudget* budget)
{
    CarouselDumpLosses losses;
    // With an empty carousel folder the path would begin with "/fragments/", at the root of the
    // file system.
    if (carouselFolder.empty())
        return losses;
    const TvaFragmentReader reader(data);
    const std::string fragmentsFolder = decodedFolder(carouselFolder, kFolderName, relativeFolder);
    bool folderMade = false;
    for (const TvaFragment& fragment : reader.fragments()) {
        // The folder waits for the first fragment, so a container without any creates none.
        if (!folderMade) {
            makeDirectoryPath(fragmentsFolder);
            folderMade = true;
        }
        // A fragment without data is passed over and not counted as a loss.
        if (!fragment.data)
            continue;
        const std::string path = fittingPath(fragmentsFolder, tvaFragmentFileName(fragment.id, fragment.version));
        if (path.empty()) {
            ++losses.refusedPaths;
            continue;
        }
        // A refusal skips this fragment only; the loop goes on and still tries the later ones.
        if (budget != nullptr && !budget->take(fragment.data->size())) {
            ++losses.filesNotWritten;
            continue;
        }
        std::unique_ptr<OutputFile> file = OutputFile::create(path);
        if (!file) {
            ++losses.refusedPaths;
            continue;
        }
        file->write(fragment.data->data(), fragment.data->size());
        // A failed commit is counted like a failed create, so one fragment adds at most one loss.
        if (!file->commit())
            ++losses.refusedPaths;
    }
    return losses;
}

std::unique_ptr<CarouselFileDumper> CarouselFileHookFactory::create(std::string_view name)
{
    if (name.empty())
        return nullptr;
    // Mode 3 does not look at the name: "index.html" gets a dumper here but none in mode 4.
    if (mode_ == CarouselMode::kMetadataCarousel)
        return std::make_unique<TvaFileDumper>();
    if (mode_ == CarouselMode::kMheg5Carousel && isMhegFileName(name))
        return std::make_unique<MhegFileDumper>();
    return nullptr;
}

}  // namespace orv
