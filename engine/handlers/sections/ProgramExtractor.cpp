/*
 * Extracts the audio and video streams of selected programs into one file per program. Each
 * accepted PMT creates a sink and a PID list handler that is given it; both are kept in
 * extractions_ until the next input. That list also tells which programs are already taken, and
 * the end of the input or the destructor stops its handlers.
 */
#include "engine/handlers/sections/ProgramExtractor.h"

#include <cstdio>

#include "engine/core/common/BoundedText.h"
#include "engine/core/common/EngineSettings.h"
#include "engine/core/common/OutputFile.h"
#include "engine/core/common/OutputFolders.h"
#include "engine/core/streams/StreamHandlerFactory.h"
#include "engine/si/tables/PmtTable.h"

namespace orv {

std::unique_ptr<FileSink> FileSink::create(const std::string& path)
{
    std::unique_ptr<OutputFile> file = OutputFile::create(path);
    if (!file)
        return nullptr;
    return std::unique_ptr<FileSink>(new FileSink(std::move(file)));
}

FileSink::FileSink(std::unique_ptr<OutputFile> file) : file_(std::move(file)) {}

FileSink::~FileSink() = default;

int FileSink::write(const uint8_t* bytes, size_t length)
{
    return file_ && file_->write(bytes, length) ? 0 : -1;
}

int FileSink::close()
{
    if (!file_)
        return -1;
    // The file is let go whether or not the commit succeeds, so a second close, or a write after
    // it, returns -1.
    const bool complete = file_->commit();
    file_.reset();
    return complete ? 0 : -1;
}

ProgramExtractor::ProgramExtractor(StreamHandlerFactory* factory, OutputFolders* outputFolders,
                                   EngineSettings* settings, PacketSinkMaker* sinks)
    : factory_(factory), outputFolders_(outputFolders), settings_(settings), sinks_(sinks)
{
}

ProgramExtractor::~ProgramExtractor()
{
    stopAll();
}

void ProgramExtractor::stopAll()
{
    for (Extraction& extraction : extractions_) {
        if (!extraction.stopped && extraction.handler)
            extraction.handler->stop();
        // Marks the entry so that a later call, from the next input or the destructor, does not
        // stop its handler again.
        extraction.stopped = true;
    }
}

int32_t ProgramExtractor::onInput(const char* name)
{
    // The previous input's handlers are stopped at its end; stopping again does nothing.
    stopAll();
    // Emptying the list also lets a program number seen in the last input be extracted again.
    extractions_.clear();
    inputName_ = boundedString(name, kMaxPathChars);
    return 0;
}

int32_t ProgramExtractor::onEnd()
{
    stopAll();
    return 0;
}

int32_t ProgramExtractor::onPMT(PmtTable* pmt)
{
    // Every way out returns 0, so a program that is not extracted is not reported as an error.
    if (pmt == nullptr || settings_ == nullptr || factory_ == nullptr || outputFolders_ == nullptr)
        return 0;
    const uint16_t programNumber = pmt->getProgramNumber();
    if (!settings_->isPidFilter(programNumber))
        return 0;
    // Each program once per input, whatever later versions say.
    for (const Extraction& extraction : extractions_)
        if (extraction.handler && extraction.handler->getPid() == programNumber)
            return 0;

    const std::string folder = outputFolders_->extractPath(inputName_);
    if (folder.empty())
        return 0;
    char name[32];
    std::snprintf(name, sizeof name, "Program%d.mpeg", programNumber);
    // The name is appended as it is, so the folder text must bring its own separator: program 5
    // adds "Program5.mpeg". A path over the limit is skipped, not shortened.
    std::string path = folder + name;
    if (path.size() > kMaxPathChars)
        return 0;

    Extraction extraction;
    extraction.sink = sinks_ != nullptr ? sinks_->create(path) : FileSink::create(path);
    extraction.handler = factory_->newPidListHandler(extraction.sink.get(), programNumber, pmt->getVersionNumber());
    if (!extraction.handler)
        return 0;

    std::vector<uint16_t> pids;
    EntryIterator<PmtStream>* streams = pmt->getStreamLoop();
    // Streams after the first kMaxPids audio or video PIDs are left out; other stream types do not
    // use up the limit.
    while (streams != nullptr && streams->hasNext() && static_cast<int>(pids.size()) < kMaxPids) {
        PmtStream* stream = streams->next();
        if (stream == nullptr)
            continue;
        classifier_.setEntry(stream);
        if (classifier_.isVideo() || classifier_.isAudio())
            pids.push_back(stream->getElementaryPid());
    }
    // The classifier is a member and outlives this call, so it must not keep pointing at an entry
    // of this PMT.
    classifier_.setEntry(nullptr);
    extraction.handler->setPids(pids.data(), static_cast<int>(pids.size()));
    extraction.handler->start();
    // Moving the entry leaves the sink object where it is, so the pointer given to the handler
    // stays valid.
    extractions_.push_back(std::move(extraction));
    return 0;
}

}  // namespace orv
