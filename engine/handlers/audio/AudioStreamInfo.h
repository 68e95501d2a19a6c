#pragma once

// What one audio track handler has found so far: PES packets, frames and the values of the last
// frame reported, PTS errors, and the log document "AudioStream.log" into which the PES analysis
// and the frame parsers write. Only the handler's worker changes it while the handler runs; the
// getters are read after the worker has been joined.
//
// The log takes its bytes from the audio output budget of the scan (shared by the log and the
// track file of every audio handler): its frame (the root's opening and closing lines) when it is
// made, then one entry at a time: the elements of a PES packet's header, of one frame, of one sync
// error. An entry is begun only while the budget has room for the most one entry writes
// (kLogEntryBytes), and takes what it really wrote when it ends, with the closing lines of what it
// left open (a PES packet's element), so that the lines that close the log are always taken
// before they are written. Once the budget refuses an entry the log takes none any more: the PES
// packet being logged is closed, and the log ends, complete and well-formed, with the packets
// before. A log whose frame the budget refuses is not kept.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace orv {

class OutputBudget;
class TextTreeDoc;
class TreeDoc;
class ViolationSink;

// The coding of the last frame reported.
enum class AudioFormat : uint32_t {
    MpegAudio = 0,
    Aac = 1,
    Dts = 2,
    Ac3 = 3,
    EnhancedAc3 = 4,
};

// Profile values an AC-3 family frame reports.
inline constexpr uint16_t kAc3Variant = 6;
inline constexpr uint16_t kEnhancedAc3Variant = 7;

class AudioStreamInfo {
public:
    static constexpr const char* kLogFileName = "AudioStream.log";
    // What one entry of the log writes at most: the header elements of a PES packet, or the
    // elements of one frame (an AC-3 frame's bit stream information is the longest, about 1.5 KiB).
    static constexpr uint64_t kLogEntryBytes = 4096;
    // Called once per PTS error counted (the scan's stream health count).
    using PtsErrorCounter = std::function<void()>;

    // Opens "<outputFolder>/AudioStream.log" and its root element "AudioStream"; without it (the
    // file cannot be made, the path is too long) the handler works without a log. When the budget
    // has no room for the log's frame, the log takes no entry and leaves no file. language holds
    // three bytes (null: none); a zero byte shows as a space. budget: the audio output budget of
    // the scan (borrowed; none: no limit).
    AudioStreamInfo(const std::string& outputFolder, ViolationSink* sink, uint16_t programNumber,
                    const char* language, OutputBudget* budget = nullptr);
    ~AudioStreamInfo();  // closes the log
    AudioStreamInfo(const AudioStreamInfo&) = delete;
    AudioStreamInfo& operator=(const AudioStreamInfo&) = delete;

    void setPid(uint16_t pid) { pid_ = pid; }
    void setPtsErrorCounter(PtsErrorCounter counter) { ptsErrorCounter_ = std::move(counter); }

    // One more PES packet; the running total grows by amount.
    void addPesPacket(uint32_t amount);
    // Of the PES packets, one an aborted scan dropped unread.
    void countNotDecoded() { ++notDecoded_; }

    // Each counts one frame and keeps the values its coding carries; the others keep theirs.
    void reportMpegAudioFrame(uint16_t version, uint16_t layer, uint32_t sampleRate, uint32_t bitRate,
                              uint32_t channels);
    void reportAacFrame(uint16_t profile, uint32_t sampleRate, uint32_t bitRate);
    void reportDtsFrame(uint32_t sampleRate, uint32_t bitRate);
    // variant kEnhancedAc3Variant for an Enhanced AC-3 frame, else AC-3.
    void reportAc3Frame(uint16_t variant, uint32_t sampleRate, uint32_t bitRate);

    // A PES packet whose PTS lies more than 700 ms from the previous one: the first of the stream is
    // reported as "Audio.PTS_Error"; every one is counted, here and by the PTS error counter.
    void notePtsError(uint32_t milliseconds);

    uint32_t getPesPacketCount() const { return pesPackets_; }
    uint32_t getPesPacketTotal() const { return pesTotal_; }
    uint32_t getNotDecodedCount() const { return notDecoded_; }
    uint32_t getHeaderCount() const { return headers_; }
    bool isMpegAudio() const { return format_ == AudioFormat::MpegAudio; }
    uint16_t getProfile() const { return profile_; }
    // "layer I" to "layer III", "AAC", "DTS", "AC-3", "EAC-3"; "" before any frame.
    const char* getCodecName() const;
    uint32_t getSampleRate() const { return sampleRate_; }
    uint32_t getBitRate() const { return bitRate_; }
    uint8_t hasMpegAudioFrame() const { return mpegFrameSeen_ ? 1 : 0; }
    uint32_t getChannels() const { return channels_; }
    uint32_t getPtsErrorCount() const { return ptsErrors_; }
    // Late-arrival frames are not counted: 0.
    uint8_t getLatePercent() const { return 0; }
    AudioFormat getFormat() const { return format_; }

    // The log was made (it may take no entry: the budget refused its frame or, since, an entry).
    bool hasLog() const { return log_ != nullptr; }
    // Null when there is no log, or once the budget has refused it an entry.
    TreeDoc* getLogDoc() const;
    // An entry of the log begins: true when the budget took room for it (the log may be written),
    // false when there is no log or it takes no entry any more. Each true is followed by
    // endLogEntry once the entry is written.
    bool beginLogEntry();
    void endLogEntry();
    // One PES packet whose header the log did not take.
    void notePesNotLogged() { ++pesNotLogged_; }
    uint32_t getPesNotLoggedCount() const { return pesNotLogged_; }
    // Ends the root element and puts the log file in place (a log whose frame the budget refused
    // leaves none); later calls do nothing.
    void closeLog();
    // Drops the log without a file, giving back to the budget what it took (a handler refused its
    // filter keeps nothing); later calls do nothing.
    void discardLog();

    uint16_t programNumber() const { return programNumber_; }
    // The three language characters as the texts show them.
    const char* language() const { return language_; }

private:
    // What the log holds once it is closed now: its bytes and the closing lines still to come.
    uint64_t logClaim() const;

    ViolationSink* sink_;
    TextTreeDoc* log_ = nullptr;
    OutputBudget* budget_;
    bool logEnded_ = false;      // the budget refused an entry
    bool logDropped_ = false;    // the budget refused the log's frame: no file
    bool inEntry_ = false;
    uint64_t logBytesTaken_ = 0;  // of the log's claim, what the budget has settled
    uint16_t programNumber_;
    char language_[4] = {' ', ' ', ' ', '\0'};
    uint16_t pid_ = 0;
    PtsErrorCounter ptsErrorCounter_;

    AudioFormat format_ = AudioFormat::MpegAudio;
    uint32_t pesPackets_ = 0;
    uint32_t pesTotal_ = 0;
    uint32_t notDecoded_ = 0;
    uint32_t headers_ = 0;
    uint16_t profile_ = 0;
    uint16_t layer_ = 0;
    uint32_t sampleRate_ = 0;
    uint32_t bitRate_ = 0;
    bool mpegFrameSeen_ = false;
    uint32_t channels_ = 0;
    uint32_t ptsErrors_ = 0;
    uint32_t pesNotLogged_ = 0;
};

}  // namespace orv
