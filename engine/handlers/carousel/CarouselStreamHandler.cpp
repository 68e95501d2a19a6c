/*
 * Wires the parts that decode one carousel and drives them through its life. PIDs are requested
 * through the requester, whether they come from setPid, from an association tag or from a tap.
 * Each section the worker hands on goes first to the monitor and then to the processor, and the
 * controller exports the object tree at the end. start must succeed before setListed, beginStop or
 * stop has any effect.
 */
#include "engine/handlers/carousel/CarouselStreamHandler.h"

#include "engine/core/filters/FilterFacility.h"
#include "engine/model/violations/ViolationSink.h"

namespace orv {

namespace {

std::shared_ptr<CarouselScanShare> shareOrOwn(std::shared_ptr<CarouselScanShare> share)
{
    return share ? std::move(share) : std::make_shared<CarouselScanShare>();
}

}  // namespace

// share_ is initialised first because memory_, sink_ and worker_ draw on it; the share argument is
// moved from by then and must not be used. Members are built in the order the class declares them,
// so the worker outlives the requester, monitor and processor on destruction, which is why the
// destructor has to release it explicitly.
CarouselStreamHandler::CarouselStreamHandler(ViolationSink* violationSink, uint32_t mode, FilterFacility* facility,
                                             std::string folder, uint16_t programNumber, const CarouselLimits& limits,
                                             std::shared_ptr<CarouselScanShare> share)
    : share_(shareOrOwn(std::move(share))),
      memory_(share_->memory),
      violationSink_(violationSink),
      programNumber_(programNumber),
      sink_(programNumber, violationSink, folder, makeCarouselHooks(mode, folder, &share_->documents)),
      mode_(mode),
      worker_(facility, share_->dispatch),
      requester_(&tags_, &worker_, &sink_),
      monitor_(&sink_),
      processor_(&requester_, &sink_, mode_, limits, &memory_),
      controller_(processor_, &requester_, mode_, &sink_, limits)
{
    sink_.setMemory(&memory_);
    sink_.setOutputBudget(&share_->output);
    sink_.setAborting([facility] { return facility != nullptr && facility->aborting(); });
    // Every section goes to the stream descriptor monitor, then to the download side.
    worker_.addSectionListener([this](const DsmccSectionView& section) { monitor_.onSection(section); });
    worker_.addSectionListener([this](const DsmccSectionView& section) { processor_.onSection(section); });
    // A section an aborted scan drops is counted, not decoded: Stop stays prompt.
    worker_.setDroppedListener([this](const DsmccSectionView& section) { processor_.countDropped(section); });
}

CarouselStreamHandler::~CarouselStreamHandler()
{
    // The dispatch calls into every other part: the worker leaves it before any of them goes.
    worker_.release();
}

int CarouselStreamHandler::setPid(uint16_t pid)
{
    // Only the first valid PID becomes the carousel's own: after setPid(0x0101), setPid(0x0102)
    // also requests 0x0102, but pid_ stays 0x0101. start and setListed go by pid_.
    if (pid_ == 0x1FFF && pid < 0x1FFF)
        pid_ = pid;
    requester_.requestPid(pid);
    return -1;
}

int CarouselStreamHandler::onPmt(PmtTable* pmt)
{
    tags_.onPmt(pmt);
    return -1;
}

int CarouselStreamHandler::requestAssociationTag(uint16_t tag)
{
    // lookup gives 0 for an unknown tag, so nothing is requested and the caller still gets 0; the
    // PMT must have come through onPmt first.
    if (const uint16_t pid = tags_.lookup(tag))
        requester_.requestPid(pid);
    return 0;
}

int CarouselStreamHandler::setDecodeFiles(uint8_t on)
{
    sink_.setDecodeFiles(on != 0);
    return 0;
}

int CarouselStreamHandler::start()
{
    // Refused its own PID (a filter taken since its owner asked), the carousel would read nothing:
    // it does not start, and its owner releases it.
    if (pid_ != 0x1FFF && !worker_.isOpen(pid_))
        return -1;
    processor_.start();
    if (violationSink_ != nullptr)
        violationSink_->countItem();
    running_ = true;
    return 0;
}

void CarouselStreamHandler::setListed(bool listed)
{
    if (!running_)
        return;
    if (!listed) {
        if (listed_)
            requester_.leaveAll();
    } else {
        if (!listed_)
            requester_.rejoinAll();
        // Runs at every PMT that lists the carousel, not just when it is listed again, so a
        // refused PID is tried anew each time.
        if (pid_ != 0x1FFF)
            requester_.requestPid(pid_);
    }
    listed_ = listed;
}

void CarouselStreamHandler::beginStop()
{
    if (running_)
        worker_.beginStop();
}

int CarouselStreamHandler::stop()
{
    if (!running_)
        return 0;
    // The order matters: the worker drains first, so the processor and the export see every
    // section handed on. Losses are read after exportTree because the export can add to them, and
    // reported before the sink closes.
    worker_.stop();
    processor_.stop();
    controller_.exportTree();
    const CarouselLosses losses = getLosses();
    if (losses.any() && violationSink_ != nullptr)
        violationSink_->report(kLossRuleId, 0, "Program %d carousel on PID 0x%04X: %s", int(programNumber_),
                               unsigned(pid_), carouselLossText(losses).c_str());
    sink_.close();
    running_ = false;
    return 0;
}

CarouselLosses CarouselStreamHandler::getLosses() const
{
    CarouselLosses losses;
    losses.objectsNotExported = sink_.getNotExportedCount();
    losses.modulesRefused = sink_.getRefusedModuleCount();
    losses.modulesNotInflated = sink_.getInflateFailureCount();
    losses.pathsRefused = sink_.getRefusedPathCount();
    losses.filesNotWritten = sink_.getFilesNotWrittenCount();
    losses.messagesNotWritten = sink_.getMessagesNotWrittenCount();
    return losses;
}

std::unique_ptr<CarouselStreamHandler> newCarouselStreamHandler(ViolationSink* violationSink, uint32_t mode,
                                                                FilterFacility* facility, const std::string& folder,
                                                                uint16_t programNumber,
                                                                std::shared_ptr<CarouselScanShare> share)
{
    if (facility == nullptr)
        return nullptr;
    return std::make_unique<CarouselStreamHandler>(violationSink, mode, facility, folder, programNumber,
                                                   CarouselLimits{}, std::move(share));
}

}  // namespace orv
