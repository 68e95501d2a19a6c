#pragma once

// Follows one audio elementary stream of one program: receives the PES packets of its PID on a
// worker of its own, writes their audio payload unchanged into the track file
// "audiotrack.<mpa|aac|dts|ac3>", logs every packet and frame into "AudioStream.log" (both in the
// handler's folder) and keeps what the AUDIOLIST list shows. Made by the stream handler factory
// for the audio component, which sets the PIDs, starts it when the component starts, stops it at
// the end of the input and reads the getters after the stop.
//
// Audio kinds: 1 MPEG-1/2 audio, 3 AAC in LATM/LOAS, 4 AAC in ADTS, 5 DTS, 6 AC-3 and Enhanced
// AC-3; any other kind (0) is a coding the PMT does not name, whose frames are searched for by
// the sync words of every coding the parsers know (AudioFrameParserSelector).
//
// The log and the track file of every audio handler of a scan take their bytes from one audio
// output budget (the engine's: kOutputBytes a scan). What the budget refuses is not written, and
// counted: when the handler stops, one "Audio.OutputLimit" row says how many PES packets its log
// and how many bytes its track file did not take.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/handlers/audio/AudioStreamInfo.h"

namespace orv {

class AudioEsBuffer;
class AudioFrameParserSelector;
class AudioPesAnalyser;
class EsFileSink;
class FilterFacility;
class OutputBudget;
class ViolationSink;

class AudioTrackHandler {
public:
    static constexpr const char* kTrackFileStem = "audiotrack";
    // What the logs and track files of every audio handler of a scan write at most together, as
    // much as the carousels' files may. A log writes a quarter to a half as many bytes as its
    // track file; the two take 0.29 of the bytes of a low-rate service whose audio is a quarter of
    // its bytes (the developers' test-064.ts), some hundredths of those of a whole multiplex: a
    // real capture of a few gigabytes stays within it, while a stream whose every PES packet is
    // logged with an error (1.2 bytes of output per byte of input) stops at it.
    static constexpr uint64_t kOutputBytes = uint64_t(1) << 30;
    static constexpr const char* kLimitRuleId = "Audio.OutputLimit";

    // Use newAudioTrackHandler.
    AudioTrackHandler(ViolationSink* sink, const std::string& outputFolder, FilterFacility* facility, uint32_t kind,
                      uint16_t programNumber, const char* language, OutputBudget* budget = nullptr);
    ~AudioTrackHandler();  // stops first
    AudioTrackHandler(const AudioTrackHandler&) = delete;
    AudioTrackHandler& operator=(const AudioTrackHandler&) = delete;

    int setPid(uint16_t pid);
    int setPcrPid(uint16_t pid);
    // Every PTS error the handler counts is also counted here (the scan's stream health count).
    int setPtsErrorCounter(AudioStreamInfo::PtsErrorCounter counter);

    // Opens the PES filter and starts the worker; counts one scanned item. 0, or -1 (nothing
    // counted) when it cannot start or is running already; refused its filter, it drops its log and
    // track file, leaving nothing in its folder.
    int start();
    // Ends the worker once it has analysed every packet the filter holds, then closes the log and
    // the track file (they appear, complete, under their names) and reports what the output budget
    // refused. 0; a second stop only repeats the harmless closes.
    int stop();
    // Tells the worker to end, without waiting for it; stop then joins it and closes the files.
    void beginStop();
    // Why the last start found no PES filter on the PID, naming the limit ("PID 0x0300 carries
    // sections"); "" when it had one. Said once as an "Audio.FilterRefused" warning.
    const std::string& getFilterRefusal() const { return refusal_; }
    bool isRunning() const { return running_; }

    // Read after stop; they keep the values of the whole scan.
    uint32_t getPesPacketCount() const { return info_->getPesPacketCount(); }
    uint32_t getPesPacketTotal() const { return info_->getPesPacketTotal(); }
    // Of the PES packets, those an aborted scan dropped unread.
    uint32_t getNotDecodedCount() const { return info_->getNotDecodedCount(); }
    // Audio frames found.
    uint32_t getHeaderCount() const { return info_->getHeaderCount(); }
    bool isMpegAudio() const { return info_->isMpegAudio(); }
    uint16_t getProfile() const { return info_->getProfile(); }
    const char* getCodecName() const { return info_->getCodecName(); }
    uint32_t getSampleRate() const { return info_->getSampleRate(); }
    uint32_t getBitRate() const { return info_->getBitRate(); }
    bool returnFalse() const { return false; }
    uint8_t hasMpegAudioFrame() const { return info_->hasMpegAudioFrame(); }
    uint32_t getChannels() const { return info_->getChannels(); }
    uint32_t getPtsErrorCount() const { return info_->getPtsErrorCount(); }
    uint8_t getLatePercent() const { return info_->getLatePercent(); }
    // What the output budget refused: PES packets not logged, bytes not written to the track.
    uint32_t getPesNotLoggedCount() const { return info_->getPesNotLoggedCount(); }
    uint64_t getTrackBytesNotWritten() const;

    uint16_t pid() const { return pid_; }
    uint16_t pcrPid() const { return pcrPid_; }
    uint32_t kind() const { return kind_; }
    const std::string& trackPath() const { return trackPath_; }

private:
    // The "Audio.OutputLimit" row, once, when the budget refused anything.
    void reportRefusals();

    ViolationSink* sink_;
    OutputBudget* budget_;
    bool refusalsReported_ = false;
    uint32_t kind_;
    uint16_t pid_ = 0;
    uint16_t pcrPid_ = 0;
    bool running_ = false;
    std::string refusal_;  // set by start
    std::string trackPath_;
    std::unique_ptr<AudioStreamInfo> info_;
    std::unique_ptr<AudioFrameParserSelector> selector_;
    std::unique_ptr<EsFileSink> fileSink_;
    std::unique_ptr<AudioEsBuffer> buffer_;
    std::unique_ptr<AudioPesAnalyser> analyser_;
};

// The handler of one audio stream, its log and track file made in outputFolder; null without a
// filter facility. language holds three bytes (null: none). A kind outside 1 to 6 is taken as 0.
// budget: the audio output budget of the scan (borrowed; none: no limit).
std::unique_ptr<AudioTrackHandler> newAudioTrackHandler(ViolationSink* sink, const std::string& outputFolder,
                                                        FilterFacility* facility, uint32_t kind,
                                                        uint16_t programNumber, const char* language,
                                                        OutputBudget* budget = nullptr);

}  // namespace orv
