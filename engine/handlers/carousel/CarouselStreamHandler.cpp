#include "engine/handlers/carousel/CarouselStreamHandler.h"

#include "engine/model/violations/ViolationSink.h"

namespace orv {

CarouselStreamHandler::CarouselStreamHandler(ViolationSink* violationSink, uint32_t mode, FilterFacility* facility,
                                             std::string folder, uint16_t programNumber, const CarouselLimits& limits)
    : violationSink_(violationSink),
      sink_(programNumber, violationSink, folder, makeCarouselHooks(mode, folder)),
      mode_(mode),
      worker_(facility),
      requester_(&tags_, &worker_, &sink_),
      monitor_(&sink_),
      processor_(&requester_, &sink_, mode_, limits),
      controller_(processor_, &requester_, mode_, &sink_, limits)
{
    // Every section goes to the stream descriptor monitor, then to the download side.
    worker_.addSectionListener([this](const DsmccSectionView& section) { monitor_.onSection(section); });
    worker_.addSectionListener([this](const DsmccSectionView& section) { processor_.onSection(section); });
}

CarouselStreamHandler::~CarouselStreamHandler()
{
    // The worker calls into every other part: it ends before any of them goes.
    worker_.release();
}

int CarouselStreamHandler::setPid(uint16_t pid)
{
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
    processor_.start();
    if (violationSink_ != nullptr)
        violationSink_->countItem();
    running_ = true;
    return 0;
}

int CarouselStreamHandler::stop()
{
    if (!running_)
        return 0;
    worker_.stop();
    processor_.stop();
    controller_.exportTree();
    sink_.close();
    running_ = false;
    return 0;
}

std::unique_ptr<CarouselStreamHandler> newCarouselStreamHandler(ViolationSink* violationSink, uint32_t mode,
                                                                FilterFacility* facility, const std::string& folder,
                                                                uint16_t programNumber)
{
    if (facility == nullptr)
        return nullptr;
    return std::make_unique<CarouselStreamHandler>(violationSink, mode, facility, folder, programNumber);
}

}  // namespace orv
