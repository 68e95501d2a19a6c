/*
 * Keeps the running results of one audio stream and writes its log within a shared byte budget.
 * beginLogEntry takes room for a whole entry, the caller writes into the document, and endLogEntry
 * settles that room against the growth of logClaim. logBytesTaken_ carries the last claim from one
 * entry to the next. A refusal sets logEnded_, after which getLogDoc gives null while the counters
 * go on counting.
 */
#include "engine/handlers/audio/AudioStreamInfo.h"

#include "engine/core/common/BoundedText.h"
#include "engine/core/common/OutputBudget.h"
#include "engine/core/common/OutputFile.h"
#include "engine/model/violations/ViolationSink.h"
#include "engine/reports/tree/TextTreeDoc.h"

namespace orv {

AudioStreamInfo::AudioStreamInfo(const std::string& outputFolder, ViolationSink* sink, uint16_t programNumber,
                                 const char* language, OutputBudget* budget)
    : sink_(sink), budget_(budget), programNumber_(programNumber)
{
    if (language != nullptr)
        for (int i = 0; i < 3; ++i)
            language_[i] = language[i] != '\0' ? language[i] : ' ';

    const std::string path = outputFolder + "/" + kLogFileName;
    if (path.size() > kMaxPathChars) {
        reportFileNotWritten(path, "path too long");
        return;
    }
    log_ = newTextTreeDoc(path.c_str());
    if (log_ == nullptr)
        return;
    log_->startElement(0, 0, "AudioStream");
    // The log's frame (its root's two lines) first: without room for it the log is not kept.
    logBytesTaken_ = logClaim();
    if (budget_ != nullptr && !budget_->take(logBytesTaken_, 0)) {
        logEnded_ = true;
        logDropped_ = true;
    }
}

uint64_t AudioStreamInfo::logClaim() const
{
    return log_->size() + log_->closingBytes();
}

AudioStreamInfo::~AudioStreamInfo()
{
    closeLog();
}

void AudioStreamInfo::closeLog()
{
    if (log_ == nullptr)
        return;
    if (logDropped_) {
        log_->discard();
    } else {
        // This one call ends the root only if the elements opened in entries have been closed
        // before.
        log_->endElement();
        log_->release();
    }
    log_ = nullptr;
}

void AudioStreamInfo::discardLog()
{
    if (log_ == nullptr)
        return;
    // A log dropped at construction has logBytesTaken_ set although the budget refused it; giving
    // that back would credit bytes that were never taken.
    if (!logDropped_ && budget_ != nullptr)
        budget_->give(logBytesTaken_);
    // Set before closeLog, which would otherwise release the document instead of discarding it.
    logDropped_ = true;
    logEnded_ = true;
    closeLog();
}

TreeDoc* AudioStreamInfo::getLogDoc() const
{
    return logEnded_ ? nullptr : log_;
}

bool AudioStreamInfo::beginLogEntry()
{
    if (log_ == nullptr || logEnded_)
        return false;
    if (budget_ != nullptr && !budget_->take(kLogEntryBytes, 0)) {
        logEnded_ = true;
        return false;
    }
    inEntry_ = true;
    return true;
}

void AudioStreamInfo::endLogEntry()
{
    if (!inEntry_)
        return;
    inEntry_ = false;
    if (budget_ == nullptr)
        return;
    // What the log claims since the last entry was settled: this entry, with the closing lines of
    // the elements it left open (the end tags written since were claimed before).
    const uint64_t claim = logClaim();
    // For example, with 120 bytes settled before, a log of 900 bytes with 20 closing bytes to come
    // claims 920, so 800 is settled against the 4096 taken.
    const uint64_t written = claim - logBytesTaken_;
    logBytesTaken_ = claim;
    // The entry just written stays in the log even when this fails; it is the next one that
    // beginLogEntry refuses.
    if (!budget_->settle(kLogEntryBytes, written))
        logEnded_ = true;
}

void AudioStreamInfo::addPesPacket(uint32_t amount)
{
    ++pesPackets_;
    pesTotal_ += amount;
}

void AudioStreamInfo::reportMpegAudioFrame(uint16_t version, uint16_t layer, uint32_t sampleRate, uint32_t bitRate,
                                           uint32_t channels)
{
    ++headers_;
    format_ = AudioFormat::MpegAudio;
    profile_ = version;
    layer_ = layer;
    sampleRate_ = sampleRate;
    bitRate_ = bitRate;
    channels_ = channels;
    mpegFrameSeen_ = true;
}

void AudioStreamInfo::reportAacFrame(uint16_t profile, uint32_t sampleRate, uint32_t bitRate)
{
    ++headers_;
    format_ = AudioFormat::Aac;
    profile_ = profile;
    sampleRate_ = sampleRate;
    bitRate_ = bitRate;
}

void AudioStreamInfo::reportDtsFrame(uint32_t sampleRate, uint32_t bitRate)
{
    ++headers_;
    format_ = AudioFormat::Dts;
    // A DTS frame reports no profile, so the value of an earlier frame in another coding is
    // cleared rather than kept.
    profile_ = 0;
    sampleRate_ = sampleRate;
    bitRate_ = bitRate;
}

void AudioStreamInfo::reportAc3Frame(uint16_t variant, uint32_t sampleRate, uint32_t bitRate)
{
    ++headers_;
    format_ = variant == kEnhancedAc3Variant ? AudioFormat::EnhancedAc3 : AudioFormat::Ac3;
    profile_ = variant;
    sampleRate_ = sampleRate;
    bitRate_ = bitRate;
}

void AudioStreamInfo::notePtsError(uint32_t)
{
    // Tested before the increment below; after it the count is no longer 0 and the first error
    // would go unreported.
    if (ptsErrors_ == 0 && sink_ != nullptr)
        sink_->report("Audio.PTS_Error", 0,
                      "Program %d (%c%c%c) pid 0x%x audio has PTS repetition period exceeding 700 ms",
                      programNumber_, language_[0], language_[1], language_[2], pid_);
    ++ptsErrors_;
    if (ptsErrorCounter_)
        ptsErrorCounter_();
}

const char* AudioStreamInfo::getCodecName() const
{
    switch (format_) {
    case AudioFormat::MpegAudio:
        switch (layer_) {
        case 1:
            return "layer I";
        case 2:
            return "layer II";
        case 3:
            return "layer III";
        // format_ starts as MpegAudio and layer_ as 0, so a stream without frames ends up here and
        // gets the empty name.
        default:
            return "";
        }
    case AudioFormat::Aac:
        return "AAC";
    case AudioFormat::Dts:
        return "DTS";
    case AudioFormat::Ac3:
        return "AC-3";
    case AudioFormat::EnhancedAc3:
        return "EAC-3";
    }
    return "";
}

}  // namespace orv
