/*
 * Holds the options that outlast a scan and builds a fresh plan, searcher and runner from them in
 * startScan. The three are tied by plain pointers, so the runner, whose thread uses the other two,
 * is always destroyed first. They stay alive after the scan ends, until the next start or the
 * destructor.
 */
#include "engine/core/scan/Scanner.h"

#include "engine/core/common/EngineSettings.h"
#include "engine/core/scan/ScanRunner.h"
#include "engine/core/scan/Searcher.h"

namespace orv {

Scanner::Scanner(FrontendAdapter* adapter, Platform* platform, SIDatabase* database, EngineSettings* settings,
                 std::span<SITableListener* const> listeners)
    : adapter_(adapter), platform_(platform), database_(database), settings_(settings)
{
    // Null entries take up no place: a, null, b, c, d keeps a, b and c.
    for (SITableListener* listener : listeners)
        if (listener != nullptr && listeners_.size() < kMaxListeners)
            listeners_.push_back(listener);
}

Scanner::~Scanner()
{
    // The runner's thread uses the searcher: it goes first.
    runner_.reset();
    searcher_.reset();
}

int Scanner::disableTableId(uint8_t tableId)
{
    return settings_ != nullptr ? settings_->disableTableId(tableId) : -1;
}

int Scanner::enableTableId(uint8_t tableId)
{
    return settings_ != nullptr ? settings_->enableTableId(tableId) : -1;
}

int Scanner::setCrossCarried(uint8_t on)
{
    if (settings_ != nullptr)
        settings_->setCrossCarried(on);
    return 0;
}

int Scanner::setFlagA(uint8_t value)
{
    // Copied into the searcher by startScan, so a change reaches only the next scan.
    optionA_ = value;
    return 0;
}

int Scanner::setFlagB(uint8_t value)
{
    optionB_ = value;
    return 0;
}

int Scanner::setServiceFilter(uint16_t serviceId)
{
    serviceFilter_.set(serviceId);
    return 0;
}

int Scanner::startScan(ScanEventQueue* eventQueue, ScanProgress* progress)
{
    // The previous scan's runner has posted its end; joining it is immediate.
    runner_.reset();
    searcher_.reset();
    plan_ = std::make_unique<ScanPlan>();
    // The filter goes in by address, so the searcher consults this object's own filter, not a
    // copy.
    searcher_ = std::make_unique<Searcher>(settings_, database_, platform_, optionA_, optionB_, &serviceFilter_,
                                           progress, listeners_);
    // Both are set before the runner starts, as its thread enters the searcher at once.
    searcher_->tableQueue().setWorkGate(tableWork_);
    searcher_->setStopAllowance(stopAllowance_);
    runner_ = std::make_unique<ScanRunner>(plan_.get(), searcher_.get(), adapter_, platform_);
    return runner_->start(0, eventQueue);
}

void Scanner::endScan()
{
    // Called before the scan has ended, this blocks until it has.
    if (runner_)
        runner_->join();
}

}  // namespace orv
