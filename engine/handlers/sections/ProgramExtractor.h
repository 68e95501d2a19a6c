#pragma once

// Copies the transport packets of the video and audio streams of one chosen program into
// "<demultiplexed>/<input>/EXTRACT/Program<n>.mpeg". The program is the program_number chosen
// through EngineSettings::setPidFilter; nothing is extracted while none is chosen. A per-table
// consumer of the SI report coordinator: at the first PMT of the chosen program in an input it makes
// a PID-list handler over a file sink and taps the program's video and audio PIDs (at most 32, in
// loop order). The file holds every packet of those PIDs routed after the packet that completed
// that PMT, whole and in arrival order, and none before it: the demultiplexer waits while the PMT
// is handled, so the file is the same on every run. Later PMT versions change nothing.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/streams/PsiTableConsumer.h"
#include "engine/core/streams/StreamHandlers.h"
#include "engine/model/classify/ComponentClassifier.h"

namespace orv {

class EngineSettings;
class OutputFolders;
class StreamHandlerFactory;

// Makes the sinks the extracted programs are written into.
class PacketSinkMaker {
public:
    virtual ~PacketSinkMaker() = default;
    // A sink writing the file at path; null when it cannot be made.
    virtual std::unique_ptr<PacketSink> create(const std::string& path) = 0;
};

// A file written through the engine's output-file path: complete under its name once closed.
class FileSink final : public PacketSink {
public:
    static std::unique_ptr<FileSink> create(const std::string& path);
    ~FileSink() override;
    int write(const uint8_t* bytes, size_t length) override;
    int close() override;

private:
    explicit FileSink(std::unique_ptr<class OutputFile> file);
    std::unique_ptr<class OutputFile> file_;
};

class ProgramExtractor final : public PsiTableConsumer {
public:
    static constexpr int kMaxPids = 32;

    // sinks: where the files go (FileSink when null; not owned).
    ProgramExtractor(StreamHandlerFactory* factory, OutputFolders* outputFolders, EngineSettings* settings,
                     PacketSinkMaker* sinks = nullptr);
    ~ProgramExtractor() override;
    ProgramExtractor(const ProgramExtractor&) = delete;
    ProgramExtractor& operator=(const ProgramExtractor&) = delete;

    int32_t onInput(const char* name) override;
    int32_t onEnd() override;
    int32_t onPAT(PatTable*) override { return 0; }
    int32_t onCAT(CatTable*) override { return 0; }
    int32_t onPMT(PmtTable* pmt) override;

    // The handlers of the current input (tests).
    size_t handlerCount() const { return extractions_.size(); }

private:
    struct Extraction {
        std::unique_ptr<PacketSink> sink;
        std::unique_ptr<PidListHandlerPort> handler;
        bool stopped = false;
    };
    void stopAll();

    StreamHandlerFactory* factory_;
    OutputFolders* outputFolders_;
    EngineSettings* settings_;
    PacketSinkMaker* sinks_;
    ComponentClassifier classifier_;
    std::vector<Extraction> extractions_;
    std::string inputName_;
};

}  // namespace orv
