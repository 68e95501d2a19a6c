#pragma once

// Decodes one DSM-CC carousel of one program: a system software update or over-air download data
// carousel, an object carousel (MHP, HbbTV, GUIDE Plus+), a metadata carousel or an MHEG-5 object
// carousel. The carousel components make it through the stream handler factory, hand it the
// program's PMT and the carousel's PID, start it, stop it at the end of the input and read its
// counters for the carousel lists.
//
// It owns the whole pipeline, wired once when it is made:
// - CarouselSectionWorker: the carousel's PIDs, each read through the one section filter the
//   scan's carousels have on it, whose sections the carousel dispatch thread hands to the listeners
//   below (and to those of every other carousel on the PID), in stream order;
// - AssociationTagMap and CarouselPidRequester: the carousel's PID and every PID a tap points to
//   (through the PMT's stream_identifier descriptors) are opened once; a tap that leads nowhere is
//   reported as "Carousel.TapError";
// - StreamDescriptorMonitor: stream descriptor sections (table_id 0x3D), once per new version;
// - DownloadProcessor: DSI, DII and DDB messages, module assembly and inflation;
// - ObjectCarouselController: BIOP messages of completed modules into the object tree, written
//   below the carousel folder when the handler stops;
// - CarouselOutputSink: counts, files, folders and violations.
// Everything it keeps of the stream is taken from the memory budget of the scan's carousels, and
// every file it writes from their output budget (CarouselScanShare); what a limit or a budget
// refuses, and what the export cannot write, is counted, shown in the carousel's list row and
// reported once, when the handler stops, as one "Carousel.NotExported" row.
//
// Threads: the thread that delivers the PMT makes the handler and calls setPid, onPmt,
// requestAssociationTag, setDecodeFiles, start and setListed; the thread that ends the input calls
// beginStop, stop, the getters and releases it. Sections are processed on the dispatch thread; stop waits
// until it has handed on every section of the carousel before the object tree is written, so the
// export and the counters see the finished state.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/streams/CarouselLosses.h"
#include "engine/handlers/carousel/CarouselLimits.h"
#include "engine/handlers/carousel/CarouselMode.h"
#include "engine/handlers/carousel/CarouselOutputSink.h"
#include "engine/handlers/carousel/CarouselPidRequester.h"
#include "engine/handlers/carousel/CarouselScanShare.h"
#include "engine/handlers/carousel/CarouselSectionWorker.h"
#include "engine/handlers/carousel/DownloadProcessor.h"
#include "engine/handlers/carousel/ObjectCarouselController.h"
#include "engine/handlers/carousel/StreamDescriptorMonitor.h"

namespace orv {

class FilterFacility;
class PmtTable;
class ViolationSink;

class CarouselStreamHandler {
public:
    // share: what the scan's carousels share; null: the handler has a dispatch and a budget of its own.
    CarouselStreamHandler(ViolationSink* violationSink, uint32_t mode, FilterFacility* facility, std::string folder,
                          uint16_t programNumber, const CarouselLimits& limits = {},
                          std::shared_ptr<CarouselScanShare> share = nullptr);
    // Closes the filters (also without stop) and ends the worker.
    ~CarouselStreamHandler();
    CarouselStreamHandler(const CarouselStreamHandler&) = delete;
    CarouselStreamHandler& operator=(const CarouselStreamHandler&) = delete;

    // Has the carousel's PID opened (not 0x1FFF). -1.
    int setPid(uint16_t pid);
    // Maps the PMT's component_tags to their PIDs (the PMT is lent for the call). -1.
    int onPmt(PmtTable* pmt);
    // Has the PID of an association tag opened as well (an MHEG-5 boot tag). 0.
    int requestAssociationTag(uint16_t tag);
    // Written object files go to the file decoders (MHEG-5 text trees, TV-Anytime). 0.
    int setDecodeFiles(uint8_t on);
    // Counts one scanned item. 0; -1, doing nothing, when the carousel was refused its own PID
    // (its owner then releases it: it never runs).
    int start();
    // Whether the latest PMT of the program lists the carousel (told at every PMT of the program
    // while the handler runs). Unlisted, the carousel leaves its PIDs, after the sections delivered
    // so far were handed on, so that their places go to other programs' carousels; listed again,
    // it takes them again from the next section on, and asks once more for its PID when it was
    // refused it. Its decoding state stays as it was.
    void setListed(bool listed);
    // When started: leaves its PIDs and has every section delivered handed on, without waiting
    // for it (stop then waits), so that the carousels that stop together are all on their way out
    // before the first is waited for. Nothing otherwise.
    void beginStop();
    // When started: closes the filters (after every section delivered was handed on), writes the
    // object tree, reports what the carousel could not keep and completes the documents. A second
    // stop, or a stop without start, does nothing. 0.
    int stop();

    // Sections handed to the download side, and those a Stop dropped.
    uint32_t getSectionCount() const { return sink_.getSectionCount(); }
    // Of those, the sections a Stop kept from decoding or whose decoding it cut short.
    uint32_t getNotDecodedCount() const { return sink_.getNotDecodedCount(); }
    uint32_t getModuleFileCount() const { return sink_.getModuleFileCount(); }
    // Folders, files and stream objects written by the export.
    uint32_t getObjectCount() const { return sink_.getObjectCount(); }
    int returnZero() const { return 0; }
    bool isSoftwareUpdate() const { return mode_.isNone(); }
    bool isCarousel() const { return mode_.isCarousel(); }
    int returnOne() const { return 1; }
    uint32_t getLastEventCount() const { return sink_.getLastEventCount(); }
    // The number of groups of the last GroupInfoIndication.
    uint32_t getStreamEventCount() const { return sink_.getStreamEventCount(); }
    uint32_t getDsiCount() const { return sink_.getDsiCount(); }
    // DIIs and GroupInfoIndications.
    uint32_t getDiiCount() const { return sink_.getDiiCount(); }
    uint32_t getBlockCount() const { return sink_.getBlockCount(); }
    CarouselLosses getLosses() const;
    // Why the carousel was first refused a PID's sections ("more than 16 carousels on PID
    // 0x0101"); "" when it never was.
    std::string getFilterRefusal() const { return requester_.refusal(); }

    // The pipeline's parts, for tools and tests.
    CarouselSectionWorker& sectionWorker() { return worker_; }
    const CarouselOutputSink& outputSink() const { return sink_; }
    const DownloadProcessor& downloadProcessor() const { return processor_; }
    const ObjectCarouselController& objectCarousel() const { return controller_; }
    const AssociationTagMap& associationTags() const { return tags_; }

    static constexpr const char* kLossRuleId = "Carousel.NotExported";

private:
    std::shared_ptr<CarouselScanShare> share_;
    CarouselMemoryAccount memory_;
    ViolationSink* violationSink_;
    uint16_t programNumber_;
    uint16_t pid_ = 0x1FFF;
    CarouselOutputSink sink_;
    CarouselMode mode_;
    CarouselSectionWorker worker_;
    AssociationTagMap tags_;
    CarouselPidRequester requester_;
    StreamDescriptorMonitor monitor_;
    DownloadProcessor processor_;
    ObjectCarouselController controller_;
    bool running_ = false;
    bool listed_ = true;
};

// The handler, or null without a filter facility. mode: 0 software update, 1 over-air download,
// 2 object carousel, 3 metadata carousel, 4 MHEG-5 object carousel. folder: the carousel's output
// folder, made safe and distinct by its component. share: what the scan's carousels share (null:
// the handler has its own).
std::unique_ptr<CarouselStreamHandler> newCarouselStreamHandler(ViolationSink* violationSink, uint32_t mode,
                                                                FilterFacility* facility, const std::string& folder,
                                                                uint16_t programNumber,
                                                                std::shared_ptr<CarouselScanShare> share = nullptr);

}  // namespace orv
