/*
 * Ties together the receiver, the packet decoders and the report of one PID. Units flow from the
 * receiver through a callback into dispatch, which writes to the report. The PID and page are set
 * first, start opens the filter, and stop joins the receiver before the dump is completed.
 */
#include "engine/handlers/teletext/TeletextHandler.h"

#include "engine/model/violations/HandlerRefusal.h"
#include "engine/model/violations/ViolationSink.h"

namespace orv {

// Kinds 2 and 4 to 6 are kept as given but decode like kind 0, since only kind 1 selects Subtitle
// mode.
TeletextHandler::TeletextHandler(const std::string& folder, FilterFacility* facility, uint32_t kind,
                                 ViolationSink* sink)
    : sink_(sink),
      kind_(kind <= 6 ? kind : kKindTeletext),
      report_(std::make_unique<TeletextReport>(folder)),
      decoders_(std::make_unique<TeletextPacketDecoders>(*report_)),
      receiver_(std::make_unique<TeletextPesReceiver>(facility, *report_))
{
    receiver_->setMode(kind_ == kKindSubtitles ? TeletextPesReceiver::Mode::Subtitle : TeletextPesReceiver::Mode::All);
    receiver_->setUnitCallback([this](const TeletextDataUnit& unit) { decoders_->dispatch(unit); });
}

TeletextHandler::~TeletextHandler()
{
    // The receiver ends before the decoders and the report it feeds.
    receiver_->stop();
    report_->closeDocument();
}

int TeletextHandler::setPid(uint16_t pid)
{
    pid_ = pid;
    return 0;
}

int TeletextHandler::setMagazineNumber(uint8_t magazine)
{
    magazine_ = magazine;
    // Both setters pass the whole pair, so they may be called in either order.
    if (kind_ == kKindSubtitles)
        receiver_->setSubtitlePage(magazine_, page_);
    return 0;
}

int TeletextHandler::setPageNumber(uint8_t page)
{
    page_ = page;
    if (kind_ == kKindSubtitles)
        receiver_->setSubtitlePage(magazine_, page_);
    return 0;
}

int TeletextHandler::start()
{
    if (receiver_->start(pid_) != 0) {
        refusal_ = sayFilterRefusal(
            sink_, kind_ == kKindVbi ? TeletextHandlerPort::kVbiFilterUse : TeletextHandlerPort::kFilterUse, pid_,
            receiver_->startError());
        // Without its filter it reads nothing: it leaves no dump.
        report_->discardDocument();
        return -1;
    }
    if (sink_ != nullptr)
        sink_->countItem();
    return 0;
}

int TeletextHandler::stop()
{
    // The result is held so that the document is closed even when the receiver was not running,
    // and after the join because units still arriving write to it.
    const int result = receiver_->stop();
    report_->closeDocument();
    return result;
}

void TeletextHandler::beginStop()
{
    receiver_->beginStop();
}

std::unique_ptr<TeletextHandler> newTeletextHandler(const std::string& folder, FilterFacility* facility,
                                                    uint32_t kind, ViolationSink* sink)
{
    if (facility == nullptr)
        return nullptr;
    return std::make_unique<TeletextHandler>(folder, facility, kind, sink);
}

}  // namespace orv
