#pragma once

// The decoders of the files a carousel writes, run when its decode-files flag is set:
// - an MHEG-5 object carousel (mode 4) has each MHEG-5 file printed as an indented text tree by
//   the MHEG-5 decoder, into "<carousel folder>/(asn1)/<folder>/<name>.txt";
// - a metadata carousel (mode 3) has each TV-Anytime container split into its fragments, written
//   into "<carousel folder>/fragments/<folder>/" as "tvamain(ver<v>).xml" for fragment id 0 and
//   "<ID>(ver<v>).xml" otherwise (a later fragment of the same id and version replaces the file);
// where <folder> is the file's folder below the carousel's "ObjectCarousel" folder ("SRG/..."). The
// decoded forms lie in trees of their own beside the carousel's object tree, not inside it: no
// name of the carousel can reach them, so a carousel folder named "(asn1)" or "fragments" keeps
// its own files. Their paths are built from the carousel folder, the file's folder and name
// (already checked by the export: no '/', never "." nor "..") and numbers. A path longer than the
// engine's paths is refused, never cut; an output whose place the decoded tree already holds as
// something else (a text tree "x.txt" and a folder "x.txt" of the same folder) is not written;
// both are counted by the sink as refused paths. Each output counts against the scan's carousel
// output budget: a fragment is taken before it is written, a text tree (whose size is known only
// once printed) is printed no further than the budget's room and put in place only when the
// budget takes it; what it has no room for is counted as a file not written.
//
// Threads: run on the thread that stops the carousel's handler, one file at a time.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/handlers/carousel/CarouselHooks.h"

namespace orv {

// An MHEG-5 file name: no full stop at all, or an extension (what follows the last full stop)
// that begins with "mheg", "mhg" or "asn", case-sensitive.
bool isMhegFileName(std::string_view name);

// The fragment's file name: "tvamain(ver%d).xml" for id 0, else "%X(ver%d).xml".
std::string tvaFragmentFileName(uint32_t id, uint8_t version);

class MhegFileDumper final : public CarouselFileDumper {
public:
    static constexpr const char* kFolderName = "(asn1)";
    CarouselDumpLosses process(const std::string& carouselFolder, std::string_view relativeFolder,
                               std::string_view name, dsmcc::ByteSpan data, OutputBudget* budget) override;
};

class TvaFileDumper final : public CarouselFileDumper {
public:
    static constexpr const char* kFolderName = "fragments";
    CarouselDumpLosses process(const std::string& carouselFolder, std::string_view relativeFolder,
                               std::string_view name, dsmcc::ByteSpan data, OutputBudget* budget) override;
};

// Mode 3: a TV-Anytime dumper for any name; mode 4: an MHEG-5 dumper for an MHEG-5 file name; any
// other mode, or an empty name: none.
class CarouselFileHookFactory final : public CarouselFileDumperFactory {
public:
    explicit CarouselFileHookFactory(uint32_t mode) : mode_(mode) {}
    std::unique_ptr<CarouselFileDumper> create(std::string_view name) override;

private:
    uint32_t mode_;
};

}  // namespace orv
