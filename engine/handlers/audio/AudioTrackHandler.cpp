/*
 * Builds the parts of one audio handler and runs them from start to stop. Packets go from
 * analyser_ to buffer_, which is given selector_ for its parsers and fileSink_ for the track,
 * while info_ collects the results and the log. The constructor creates each part after those it
 * is handed. The PIDs must be set before start, which passes them on by value. stop ends the
 * worker, closes both outputs and then reports what the budget kept out.
 */
#include "engine/handlers/audio/AudioTrackHandler.h"

#include "engine/core/common/OutputBudget.h"
#include "engine/handlers/audio/AudioEsBuffer.h"
#include "engine/handlers/audio/AudioFrameParserSelector.h"
#include "engine/handlers/audio/AudioPesAnalyser.h"
#include "engine/handlers/audio/EsFileSink.h"
#include "engine/model/violations/HandlerRefusal.h"
#include "engine/model/violations/ViolationSink.h"

namespace orv {

AudioTrackHandler::AudioTrackHandler(ViolationSink* sink, const std::string& outputFolder, FilterFacility* facility,
                                     uint32_t kind, uint16_t programNumber, const char* language,
                                     OutputBudget* budget)
    : sink_(sink), budget_(budget), kind_(kind >= 1 && kind <= 6 ? kind : 0)
{
    info_ = std::make_unique<AudioStreamInfo>(outputFolder, sink, programNumber, language, budget);
    // kind_ is already narrowed to 0 to 6 here, so a kind of 9 selects the parser and the file
    // extension of 0.
    selector_ = std::make_unique<AudioFrameParserSelector>(audioParserCode(kind_), *info_);
    trackPath_ = outputFolder + "/" + kTrackFileStem + "." + audioTrackExtension(kind_);
    fileSink_ = std::make_unique<EsFileSink>(trackPath_, budget);
    buffer_ = std::make_unique<AudioEsBuffer>(*selector_, fileSink_.get());
    analyser_ = std::make_unique<AudioPesAnalyser>(facility, *buffer_, *info_);
}

AudioTrackHandler::~AudioTrackHandler()
{
    // Done while the parts still exist, because the worker uses the buffer and the stream
    // information until it has ended.
    stop();
}

int AudioTrackHandler::setPid(uint16_t pid)
{
    pid_ = pid;
    info_->setPid(pid);
    return 0;
}

int AudioTrackHandler::setPcrPid(uint16_t pid)
{
    pcrPid_ = pid;
    return 0;
}

int AudioTrackHandler::setPtsErrorCounter(AudioStreamInfo::PtsErrorCounter counter)
{
    info_->setPtsErrorCounter(std::move(counter));
    return 0;
}

int AudioTrackHandler::start()
{
    if (running_)
        return -1;
    if (analyser_->start(pid_, pcrPid_) != 0) {
        refusal_ = sayFilterRefusal(sink_, AudioHandlerPort::kFilterUse, pid_, analyser_->startError());
        // Without its filter it reads nothing: it leaves no log and no track file.
        info_->discardLog();
        fileSink_->discard();
        return -1;
    }
    if (sink_ != nullptr)
        sink_->countItem();
    running_ = true;
    return 0;
}

int AudioTrackHandler::stop()
{
    const int result = analyser_->stop();
    if (result == 0)
        running_ = false;
    // Both outputs are closed only after the worker has ended, since its analysis writes to them;
    // the report comes last, when the counts no longer change.
    info_->closeLog();
    fileSink_->close();
    reportRefusals();
    return result;
}

void AudioTrackHandler::beginStop()
{
    analyser_->beginStop();
}

uint64_t AudioTrackHandler::getTrackBytesNotWritten() const
{
    return fileSink_->getBytesNotWritten();
}

void AudioTrackHandler::reportRefusals()
{
    const uint32_t pesNotLogged = info_->getPesNotLoggedCount();
    const uint64_t bytesNotWritten = fileSink_->getBytesNotWritten();
    // refusalsReported_ keeps a second stop, such as the destructor's after an explicit one, from
    // reporting the same loss again.
    if (refusalsReported_ || budget_ == nullptr || sink_ == nullptr || (pesNotLogged == 0 && bytesNotWritten == 0))
        return;
    refusalsReported_ = true;
    const char* language = info_->language();
    // The shift by 10 turns the limit into whole KiB: 1048576 bytes show as 1024, and a remainder
    // below 1024 bytes is cut off.
    sink_->report(kLimitRuleId, 1,
                  "Program %d (%c%c%c) pid 0x%x audio: %u PES packets not logged and %llu bytes not written to the "
                  "track file, the scan's audio output limit (%llu KiB) was reached",
                  int(info_->programNumber()), language[0], language[1], language[2], unsigned(pid_),
                  unsigned(pesNotLogged), static_cast<unsigned long long>(bytesNotWritten),
                  static_cast<unsigned long long>(budget_->limits().bytes >> 10));
}

std::unique_ptr<AudioTrackHandler> newAudioTrackHandler(ViolationSink* sink, const std::string& outputFolder,
                                                        FilterFacility* facility, uint32_t kind,
                                                        uint16_t programNumber, const char* language,
                                                        OutputBudget* budget)
{
    // Null is returned before anything is built, so no log is opened in outputFolder; the caller
    // has to check for it.
    if (facility == nullptr)
        return nullptr;
    return std::make_unique<AudioTrackHandler>(sink, outputFolder, facility, kind, programNumber, language, budget);
}

}  // namespace orv
