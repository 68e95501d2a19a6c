#pragma once

// Finds the PIDs that carry packets although no PSI table references them, and dumps their
// sections. While the setting "hidden PIDs" is on, the tracker counts every PID that the PAT, the
// CAT and the PMTs reference; once every program of the PAT has had its PMT, it gives the PID
// statistics the list of expected PIDs, and from then on the statistics tell it, on the
// demultiplexer's thread, of the packets of each PID outside that list until the first payload
// unit that starts in one of them shows what the PID carries (PayloadStart). A PID of PES packets
// is recorded as such: read as sections, its PES headers would make up tables. For a PID of
// sections its worker makes a private section dumper (at most 511), in "<demultiplexed>/<input>/
// HIDDEN/pid0x<pid>/". The demultiplexer waits until that dumper listens before it routes the
// next packet (the tracker's hold-back gate), so a hidden PID's dump starts at the packet after
// the one that showed its kind on every run. A dumper that can have no section filter (the
// demultiplexer's filter ids are all in use) leaves no folder: the PID is named, with why, in the
// dumper's warning ("Hidden.FilterRefused") and in its record. A PID whose packets never start a unit that tells
// (scrambled, or bytes of neither kind) gets nothing. The expected PIDs are registered once per
// input and not updated; a program of the PAT whose PMT never comes keeps them unregistered, so
// nothing is dumped then. Until they are registered every PID is watched for its kind alone, so
// that a PID of PES packets is known as such also in an input whose PSI never completes (or that
// has none); a PID that the PSI names is never a hidden one. The PMT PIDs of every PAT version the
// SI cache takes whole are expected from the packet after that version on, whatever the registered
// list holds: a PAT version that moves a program to a new PMT PID does not make its PMT a hidden
// PID. So are the PIDs a PMT or CAT version taken after the registration names (a new PMT
// version's component, a new CAT version's EMM PID): the tables are taken before the next packet
// is routed, so a PID whose first unit start comes after that version is never dumped as hidden.
// One whose sections came unnamed before keeps the dump it has (it was hidden then) to the end of
// the input. A dumper that wrote nothing (no section of its PID came whole) leaves no folder: the
// empty folders its path made go when the input ends.

#include <array>
#include <bitset>
#include <map>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/demux/PidStatistics.h"
#include "engine/core/runtime/BlockingQueue.h"
#include "engine/core/runtime/WorkGate.h"
#include "engine/core/sicache/ProgramListing.h"
#include "engine/core/streams/HiddenPidRecords.h"
#include "engine/core/streams/PayloadStart.h"
#include "engine/core/streams/PsiTableConsumer.h"
#include "engine/core/streams/StreamHandlers.h"

namespace orv {

class EngineSettings;
class OutputFolders;
class StreamHandlerFactory;

// The references of one input's PSI: the PAT (a copy) and, for every PID, how often the CAT and
// the PMTs name it (32-bit: a shared ECM PID in every ES loop of a large multiplex passes 255).
class PidReferenceMap {
public:
    static constexpr size_t kFixedPidCount = 20;

    PidReferenceMap();
    ~PidReferenceMap();

    // Forgets the PAT and every count.
    void reset();
    // Keeps a copy of the PAT in place of the previous one.
    void setPat(const PatTable* pat);
    // The CA_PID of every CA descriptor.
    void addCat(CatTable* cat);
    // The PMT's own PID, its PCR_PID, and the CA_PIDs and elementary PIDs of both loops.
    void addPmt(PmtTable* pmt);
    // A PAT is kept and every program of it (program_number not 0) has a PMT PID below 0x2000,
    // not 0, that was counted.
    bool isComplete() const;
    // The fixed PIDs (0x0000 to 0x0002, 0x0010 to 0x001F, 0x1FFF), then every counted PID in
    // ascending order, while fewer than max are written; nothing when max is below 20. Returns the
    // number written.
    size_t listPids(uint16_t* out, size_t max) const;
    // Also on the demultiplexer's thread, between two packets (the counts grow on the thread that
    // takes the tables).
    uint32_t count(uint16_t pid) const
    {
        return pid < counts_.size() ? counts_[pid].load(std::memory_order_relaxed) : 0;
    }

private:
    void countPid(uint32_t pid);
    void forgetPat();

    std::array<std::atomic<uint32_t>, 8192> counts_{};
    // Of the kept PAT: whether one is kept, whether a program of it names no PID a PMT can come
    // on (0, or past 0x1FFF), its PMT PIDs, and how many of them are not counted yet.
    bool patKept_ = false;
    bool patNamesNoPid_ = false;
    std::bitset<8192> patPmtPids_;
    size_t patPmtPidsUncounted_ = 0;
};

class HiddenPidTracker final : public PsiTableConsumer,
                               public HiddenPidRecords,
                               public UnexpectedPidListener,
                               public ProgramListingListener {
public:
    static constexpr size_t kMaxDumpers = 511;
    static constexpr size_t kMaxExpectedPids = 8192;

    HiddenPidTracker(StreamHandlerFactory* factory, PidStatistics* pidStatistics, OutputFolders* outputFolders,
                     const EngineSettings* settings);
    ~HiddenPidTracker() override;  // releases every dumper
    HiddenPidTracker(const HiddenPidTracker&) = delete;
    HiddenPidTracker& operator=(const HiddenPidTracker&) = delete;

    // While hidden PIDs are off every operation does nothing and returns 0 (findRecord null).
    int32_t onInput(const char* name) override;
    int32_t onEnd() override;
    int32_t onPAT(PatTable* pat) override;
    int32_t onCAT(CatTable* cat) override;
    int32_t onPMT(PmtTable* pmt) override;
    // That the PID carries PES packets, or what its dumper found (valid until the next call);
    // null when neither is known.
    const HiddenPidRecord* findRecord(uint16_t pid) override;

    // The work the demultiplexer waits for after a packet of a new hidden PID.
    WorkGate& holdBack() { return newPids_; }
    bool isRegistered() const { return registered_; }
    bool workerRunning() const { return worker_.joinable(); }
    size_t dumperCount() const { return dumpers_.size(); }
    const PidReferenceMap& references() const { return references_; }

    // Demultiplexer thread, under the router lock: a packet of a PID outside the expected list.
    // True once its payload start shows the PID's kind: a PES PID is recorded, a PID of sections
    // queued for the worker (a full queue drops it) while the demultiplexer is held back.
    bool onUnexpectedPid(uint16_t pid, const uint8_t* packet, uint32_t length) override;
    // Demultiplexer thread, between two packets: the PMT PIDs of a whole PAT version are expected.
    void onProgramsListed(std::span<const ListedProgram> programs) override;

private:
    // Told of the packets of every PID until the expected PIDs are registered: records the
    // stream_id of each PID whose first unit start is a PES packet, and makes no dumper.
    class KindWatch final : public UnexpectedPidListener {
    public:
        explicit KindWatch(HiddenPidTracker& tracker) : tracker_(tracker) {}
        bool onUnexpectedPid(uint16_t pid, const uint8_t* packet, uint32_t length) override;

    private:
        HiddenPidTracker& tracker_;
    };

    bool enabled() const;
    // A whole PAT version of this input listed the PID as a program's PMT PID.
    bool isListedPmtPid(uint16_t pid) const;
    // Some PSI of this input, whichever version, listed the PID (a whole PAT version as a PMT PID,
    // or a PMT or the CAT): it is expected from then on to the end of the input. ("Ever listed",
    // not the SI model's "named by a current version".)
    bool everListed(uint16_t pid) const { return isListedPmtPid(pid) || references_.count(pid) != 0; }
    // The PID's first unit start: a PES PID is recorded; Unknown while nothing tells.
    PayloadStart::Kind notePayloadStart(uint16_t pid, const uint8_t* packet, uint32_t length);
    void tryRegister();
    void run();
    // Worker: makes and starts the dumper of a PID that has none; one refused its filter is said.
    void makeDumper(uint16_t pid);
    void stopWorker();

    StreamHandlerFactory* factory_;
    PidStatistics* pidStatistics_;
    OutputFolders* outputFolders_;
    const EngineSettings* settings_;
    BlockingQueue queue_;
    WorkGate newPids_;
    PidReferenceMap references_;
    std::vector<std::unique_ptr<SectionDumperPort>> dumpers_;  // the worker's while it runs
    // Of each dumper, its folder and the shallowest folder its making made ("" when none).
    std::vector<std::pair<std::string, std::string>> dumperFolders_;
    // The PIDs of sections whose dumper had no filter, and why (the worker's while it runs).
    std::map<uint16_t, std::string> refused_;
    // The stream_id of each PID found to carry PES packets (0: not one): written on the
    // demultiplexer's thread, read once the input has ended.
    std::unique_ptr<std::array<std::atomic<uint8_t>, 8192>> pesStreamIds_;
    // The PMT PIDs of the PAT versions taken whole in this input (1: one listed it): written and
    // read on the demultiplexer's thread, read once the input has ended.
    std::unique_ptr<std::array<std::atomic<uint8_t>, 8192>> listedPmtPids_;
    KindWatch kindWatch_{*this};
    std::thread worker_;
    bool registered_ = false;
    std::vector<uint16_t> expected_;
    std::string streamName_;
    HiddenPidRecord record_;
};

}  // namespace orv
