/*
 * Ties the report, the page and the worker of one subtitling service together and passes settings
 * and control to them. The setters keep values that start hands to the worker, which from then on
 * feeds the page and the report from its thread. At the end stop joins the worker, flushes the
 * page and closes the report, in that order.
 */
#include "engine/handlers/subtitles/SubtitleHandler.h"

#include "engine/model/violations/HandlerRefusal.h"
#include "engine/model/violations/ViolationSink.h"

namespace orv {

// Members are built in the order of their declaration: the budget first, because the report and
// the page keep a pointer to it, then the page with a pointer to the report, and last the worker
// with references to both.
SubtitleHandler::SubtitleHandler(ViolationSink* sink, const std::string& folder, FilterFacility* facility,
                                 uint16_t programNumber, const char* language, SubtitleBudget* budget)
    : sink_(sink),
      ownBudget_(budget == nullptr ? std::make_unique<SubtitleBudget>() : nullptr),
      report_(std::make_unique<SubtitleReport>(folder, sink, programNumber, language,
                                               budget != nullptr ? budget : ownBudget_.get())),
      page_(std::make_unique<SubtitlePage>(report_.get(), folder, budget != nullptr ? budget : ownBudget_.get())),
      worker_(std::make_unique<SubtitlePesWorker>(facility, *report_, *page_))
{
}

// Does not flush the page: bitmaps still waiting are written only if stop ran before.
SubtitleHandler::~SubtitleHandler()
{
    // The worker ends before the page and the report it feeds.
    worker_->stop();
    report_->closeDocument();
}

int SubtitleHandler::setPid(uint16_t pid)
{
    pid_ = pid;
    report_->setPid(pid);
    return 0;
}

int SubtitleHandler::setCompositionPageId(uint16_t id)
{
    compositionPageId_ = id;
    worker_->setPages(compositionPageId_, ancillaryPageId_);
    return 0;
}

int SubtitleHandler::setAncillaryPageId(uint16_t id)
{
    ancillaryPageId_ = id;
    worker_->setPages(compositionPageId_, ancillaryPageId_);
    return 0;
}

int SubtitleHandler::setSpareValue(uint16_t value)
{
    spareValue_ = value;
    return 0;
}

int SubtitleHandler::setLanguage(const char* code)
{
    // Reads three characters and looks for no terminator, so a code that is not null must have
    // three readable bytes.
    for (int i = 0; i < 3; ++i)
        language_[i] = code != nullptr ? code[i] : '\0';
    return 0;
}

int SubtitleHandler::setPcrPid(uint16_t pid)
{
    pcrPid_ = pid;
    return 0;
}

int SubtitleHandler::start()
{
    if (worker_->start(pid_, compositionPageId_, ancillaryPageId_, pcrPid_) != 0) {
        refusal_ = sayFilterRefusal(sink_, SubtitleHandlerPort::kFilterUse, pid_, worker_->startError());
        // Without its filter it reads nothing: it leaves no dump.
        report_->discardDocument();
        return -1;
    }
    if (sink_ != nullptr)
        sink_->countItem();
    return 0;
}

int SubtitleHandler::stop()
{
    // Joined first, so that flush does not touch the page while the worker still draws into it. A
    // worker that was not running changes only the result; the steps below run all the same.
    const int result = worker_->stop();
    // The last display set of the input ends with it (an aborted scan's page drops it).
    page_->flush();
    // Closed after the flush, which can still report refused bitmaps.
    report_->closeDocument();
    return result;
}

void SubtitleHandler::beginStop()
{
    worker_->beginStop();
}

std::unique_ptr<SubtitleHandler> newSubtitleHandler(ViolationSink* sink, const std::string& folder,
                                                    FilterFacility* facility, uint16_t programNumber,
                                                    const char* language, SubtitleBudget* budget)
{
    if (facility == nullptr)
        return nullptr;
    return std::make_unique<SubtitleHandler>(sink, folder, facility, programNumber, language, budget);
}

}  // namespace orv
