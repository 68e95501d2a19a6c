#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace orv {

class InputFileList;
class Platform;
class Thread;
class VirtualFrontend;

// Receives the tuner's events.
class FrontendListener {
public:
    // Tuner events.
    static constexpr int32_t kTuneBegins = 0;
    static constexpr int32_t kTuneEnded = 1;
    static constexpr int32_t kProgress = 2;     // value: percent of the file read, 10..100
    static constexpr int32_t kInputEnded = 3;

    virtual ~FrontendListener() = default;
    virtual int onInputEvent(int32_t event, VirtualFrontend* frontend, int32_t value) = 0;
};

// The frequency to tune (kHz) and a flag.
class TuneRequest {
public:
    int setFrequency(int32_t kHz) { frequency_ = kHz; return 0; }
    int32_t getFrequency() const { return frequency_; }
    int setFlag(uint8_t flag) { flag_ = flag; return 0; }
    uint8_t getFlag() const { return flag_; }
    // Where a tuner with physical layer pipes takes the pipe; a file has none.
    int setPlp(uint8_t) { return 0; }

private:
    int32_t frequency_ = 0;
    uint8_t flag_ = 0;
};

// What a tuner's status would answer; for a file only the pipe count and the name mean anything.
class TuningParameters {
public:
    explicit TuningParameters(const InputFileList* list) : list_(list) {}
    // A file is one physical layer pipe.
    int32_t getPlpCount() const { return 1; }
    // The selected input's path ("" before anything is selected), or "Unknown" without a list.
    const char* getName() const;

private:
    const InputFileList* list_;
};

// Plays the part of a tuner for files: tuning to a frequency selects the input file registered
// under it, starting it starts the file reader, and the listeners hear of tuning, read progress and
// the end of the input (the last two on the file reader thread).
class VirtualFrontend {
public:
    static constexpr size_t kMaxListeners = 8;

    // Null when either argument is missing. Starts the idle "DemodPoll" thread.
    static std::unique_ptr<VirtualFrontend> create(Platform* platform, InputFileList* list);
    VirtualFrontend(Platform* platform, InputFileList* list);
    ~VirtualFrontend();
    VirtualFrontend(const VirtualFrontend&) = delete;
    VirtualFrontend& operator=(const VirtualFrontend&) = delete;

    // Events 0 and 1 around selecting the input of the request's frequency: 0 when it opened
    // (locked), else -1. -1 for a null request.
    int tune(const TuneRequest* request);
    // Starts the file reader: 0 or -1.
    int start();
    // Retuning with another request changes nothing for a file.
    int retune(const TuneRequest*) { return 0; }
    int stop();
    TuningParameters* getTuningParameters() { return &parameters_; }
    // 0, or -1 when 8 listeners are registered already.
    int addListener(FrontendListener* listener);
    // 0, or -1 when it was not registered.
    int removeListener(FrontendListener* listener);
    bool isLocked() const { return locked_; }

private:
    void notify(int32_t event, int32_t value);
    void pollLoop();

    InputFileList* list_;
    bool locked_ = false;
    TuningParameters parameters_;
    std::mutex listenersMutex_;
    std::vector<FrontendListener*> listeners_;
    std::unique_ptr<Thread> pollThread_;
    std::mutex pollMutex_;
    std::condition_variable pollWake_;
    bool pollStop_ = false;
};

// Hands the virtual tuner out as the one tuner of the system.
class FrontendAdapter {
public:
    explicit FrontendAdapter(VirtualFrontend* frontend) : frontend_(frontend) {}
    int32_t count() const { return 1; }
    // Terrestrial kinds 3 and 4.
    bool supports(uint16_t kind) const { return kind == 3 || kind == 4; }
    VirtualFrontend* open(uint16_t index) const { return index == 0 ? frontend_ : nullptr; }
    VirtualFrontend* get(uint16_t index) const { return index == 0 ? frontend_ : nullptr; }

private:
    VirtualFrontend* frontend_;
};

}  // namespace orv
