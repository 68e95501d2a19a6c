#include "engine/core/streams/HiddenPidTracker.h"

#include "engine/core/common/BoundedText.h"
#include "engine/core/common/EngineSettings.h"
#include "engine/core/common/OutputFolders.h"
#include "engine/core/common/PathHelpers.h"
#include "engine/core/streams/PayloadStart.h"
#include "engine/core/streams/StreamHandlerFactory.h"
#include "engine/si/descriptors/mpeg/CADescriptor.h"
#include "engine/si/tables/CatTable.h"
#include "engine/si/tables/PatTable.h"
#include "engine/si/tables/PmtTable.h"

namespace orv {

namespace {

constexpr uint32_t kPidLimit = 0x2000;
constexpr int kTagCa = 0x09;  // CA_descriptor
constexpr uint16_t kFixedPids[PidReferenceMap::kFixedPidCount] = {
    0x0000, 0x0001, 0x0002, 0x0010, 0x0011, 0x0012, 0x0013, 0x0014, 0x0015, 0x0016,
    0x0017, 0x0018, 0x0019, 0x001A, 0x001B, 0x001C, 0x001D, 0x001E, 0x001F, 0x1FFF,
};

}  // namespace

PidReferenceMap::PidReferenceMap() = default;
PidReferenceMap::~PidReferenceMap() = default;

void PidReferenceMap::reset()
{
    for (std::atomic<uint32_t>& count : counts_)
        count.store(0, std::memory_order_relaxed);
    forgetPat();
}

void PidReferenceMap::forgetPat()
{
    patKept_ = false;
    patNamesNoPid_ = false;
    patPmtPids_.reset();
    patPmtPidsUncounted_ = 0;
}

void PidReferenceMap::setPat(const PatTable* pat)
{
    if (pat == nullptr)
        return;
    forgetPat();
    patKept_ = true;
    // The PAT's PMT PIDs are noted once here, with how many are not counted yet, so that whether
    // every program's PMT came is known at each PMT without a walk of a PAT of thousands.
    std::unique_ptr<TableObject> copy = pat->clone();
    EntryIterator<PatProgram>* programs = static_cast<PatTable&>(*copy).getProgramLoop();
    while (programs != nullptr && programs->hasNext()) {
        const PatProgram* program = programs->next();
        if (program == nullptr || program->getProgramNumber() == 0)
            continue;
        const uint16_t pid = program->getPid();
        if (pid == 0 || pid >= kPidLimit) {
            patNamesNoPid_ = true;
            continue;
        }
        if (patPmtPids_.test(pid))
            continue;
        patPmtPids_.set(pid);
        if (count(pid) == 0)
            ++patPmtPidsUncounted_;
    }
}

void PidReferenceMap::countPid(uint32_t pid)
{
    if (pid >= kPidLimit)
        return;
    const uint32_t counted = counts_[pid].load(std::memory_order_relaxed);
    if (counted == UINT32_MAX)
        return;
    if (counted == 0 && patPmtPids_.test(pid))
        --patPmtPidsUncounted_;
    counts_[pid].store(counted + 1, std::memory_order_relaxed);
}

void PidReferenceMap::addCat(CatTable* cat)
{
    if (cat == nullptr)
        return;
    forEachCaPid(cat->getDescriptorsByTag(kTagCa, 0), [this](uint16_t, uint16_t pid) { countPid(pid); });
}

void PidReferenceMap::addPmt(PmtTable* pmt)
{
    if (pmt == nullptr)
        return;
    countPid(pmt->getPid());
    countPid(pmt->getPcrPid());
    forEachCaPid(pmt->getProgramDescriptorsByTag(kTagCa, 0), [this](uint16_t, uint16_t pid) { countPid(pid); });
    EntryIterator<PmtStream>* streams = pmt->getStreamLoop();
    while (streams != nullptr && streams->hasNext()) {
        PmtStream* stream = streams->next();
        if (stream == nullptr)
            continue;
        countPid(stream->getElementaryPid());
        forEachCaPid(stream->getDescriptorsByTag(kTagCa, 0), [this](uint16_t, uint16_t pid) { countPid(pid); });
    }
}

bool PidReferenceMap::isComplete() const
{
    return patKept_ && !patNamesNoPid_ && patPmtPidsUncounted_ == 0;
}

size_t PidReferenceMap::listPids(uint16_t* out, size_t max) const
{
    if (out == nullptr || max < kFixedPidCount)
        return 0;
    size_t written = 0;
    for (uint16_t pid : kFixedPids)
        out[written++] = pid;
    for (uint32_t pid = 0; pid < kPidLimit && written < max; ++pid)
        if (count(uint16_t(pid)) > 0)
            out[written++] = static_cast<uint16_t>(pid);
    return written;
}

HiddenPidTracker::HiddenPidTracker(StreamHandlerFactory* factory, PidStatistics* pidStatistics,
                                   OutputFolders* outputFolders, const EngineSettings* settings)
    : factory_(factory),
      pidStatistics_(pidStatistics),
      outputFolders_(outputFolders),
      settings_(settings),
      pesStreamIds_(std::make_unique<std::array<std::atomic<uint8_t>, 8192>>()),
      listedPmtPids_(std::make_unique<std::array<std::atomic<uint8_t>, 8192>>())
{
    expected_.resize(kMaxExpectedPids);
}

HiddenPidTracker::~HiddenPidTracker()
{
    if (pidStatistics_ != nullptr && registered_)
        pidStatistics_->clearExpected();
    stopWorker();
    dumpers_.clear();
}

bool HiddenPidTracker::enabled() const
{
    return settings_ != nullptr && settings_->getHiddenPIDs() != 0;
}

int32_t HiddenPidTracker::onInput(const char* name)
{
    if (!enabled())
        return 0;
    // A worker left by an input that never ended is stopped before anything is released.
    stopWorker();
    dumpers_.clear();
    dumperFolders_.clear();
    refused_.clear();
    references_.reset();
    if (pidStatistics_ != nullptr)
        pidStatistics_->clearExpected();
    // Nothing tells the tracker of packets now: the PES PIDs of the last input are forgotten.
    for (std::atomic<uint8_t>& streamId : *pesStreamIds_)
        streamId.store(0, std::memory_order_relaxed);
    for (std::atomic<uint8_t>& listed : *listedPmtPids_)
        listed.store(0, std::memory_order_relaxed);
    registered_ = false;
    streamName_ = boundedString(name, kMaxPathChars);
    queue_.clear();
    queue_.reopen();
    worker_ = std::thread([this] { run(); });
    // Until the PSI is complete, every PID but the fixed ones is watched for its kind alone.
    if (pidStatistics_ != nullptr)
        pidStatistics_->setExpectedPids(kFixedPids, PidReferenceMap::kFixedPidCount, &kindWatch_);
    return 0;
}

int32_t HiddenPidTracker::onEnd()
{
    if (!enabled())
        return 0;
    if (pidStatistics_ != nullptr)
        pidStatistics_->clearExpected();
    stopWorker();
    // Every dumper is told first and only then joined, so that they end together.
    for (const std::unique_ptr<SectionDumperPort>& dumper : dumpers_)
        dumper->beginStop();
    for (const std::unique_ptr<SectionDumperPort>& dumper : dumpers_)
        dumper->stop();
    // The folders of a dumper that wrote nothing go (only empty ones are removed); the last made
    // first, so that the dumper that made "HIDDEN" finds it empty when no other wrote there.
    for (auto made = dumperFolders_.rbegin(); made != dumperFolders_.rend(); ++made)
        removeMadeFolders(made->first, made->second);
    return 0;
}

void HiddenPidTracker::stopWorker()
{
    // Closing refuses new PIDs and wakes the worker, whether it waits now or is about to.
    queue_.close();
    if (worker_.joinable())
        worker_.join();
    // Whatever the closed queue refused or still held leaves the gate open.
    while (queue_.tryPop())
        newPids_.leave();
    newPids_.wake();
}

int32_t HiddenPidTracker::onPAT(PatTable* pat)
{
    if (!enabled())
        return 0;
    references_.setPat(pat);
    tryRegister();
    return 0;
}

int32_t HiddenPidTracker::onCAT(CatTable* cat)
{
    if (!enabled())
        return 0;
    references_.addCat(cat);
    tryRegister();
    return 0;
}

int32_t HiddenPidTracker::onPMT(PmtTable* pmt)
{
    if (!enabled())
        return 0;
    references_.addPmt(pmt);
    tryRegister();
    return 0;
}

void HiddenPidTracker::tryRegister()
{
    if (registered_ || pidStatistics_ == nullptr || !references_.isComplete())
        return;
    const size_t count = references_.listPids(expected_.data(), expected_.size());
    pidStatistics_->setExpectedPids(expected_.data(), count, this);
    registered_ = true;
}

PayloadStart::Kind HiddenPidTracker::notePayloadStart(uint16_t pid, const uint8_t* packet, uint32_t length)
{
    const PayloadStart start = readPayloadStart(packet, length);
    if (start.kind == PayloadStart::Kind::Pes && pid < pesStreamIds_->size())
        (*pesStreamIds_)[pid].store(start.streamId, std::memory_order_relaxed);
    return start.kind;
}

bool HiddenPidTracker::KindWatch::onUnexpectedPid(uint16_t pid, const uint8_t* packet, uint32_t length)
{
    // Demultiplexer thread, under the router lock. A PID of sections is told again once the
    // expected PIDs are registered, and gets its dumper then.
    return tracker_.notePayloadStart(pid, packet, length) != PayloadStart::Kind::Unknown;
}

void HiddenPidTracker::onProgramsListed(std::span<const ListedProgram> programs)
{
    if (!enabled())
        return;
    for (const ListedProgram& program : programs)
        if (program.pmtPid < listedPmtPids_->size())
            (*listedPmtPids_)[program.pmtPid].store(1, std::memory_order_relaxed);
}

bool HiddenPidTracker::isListedPmtPid(uint16_t pid) const
{
    return pid < listedPmtPids_->size() && (*listedPmtPids_)[pid].load(std::memory_order_relaxed) != 0;
}

bool HiddenPidTracker::onUnexpectedPid(uint16_t pid, const uint8_t* packet, uint32_t length)
{
    // Demultiplexer thread, under the router lock: nothing here may wait. A PID the PSI listed is
    // settled: it is expected, whatever list was registered before the version that listed it (a
    // PMT PID of a later PAT version, a component of a later PMT version, an EMM PID of a later
    // CAT version).
    if (everListed(pid))
        return true;
    switch (notePayloadStart(pid, packet, length)) {
    case PayloadStart::Kind::Unknown:
        return false;
    case PayloadStart::Kind::Pes:
        return true;
    case PayloadStart::Kind::Sections:
        break;
    }
    newPids_.enter();
    if (queue_.push(nullptr, pid) != 0)
        newPids_.leave();
    return true;
}

void HiddenPidTracker::run()
{
    for (;;) {
        const std::optional<BlockingEntry> entry = queue_.pop(-1);
        if (!entry) {
            if (queue_.isClosed())
                return;
            continue;
        }
        if (entry->word0() == 0)
            makeDumper(entry->pid());
        newPids_.leave();
    }
}

void HiddenPidTracker::makeDumper(uint16_t pid)
{
    if (dumpers_.size() >= kMaxDumpers || factory_ == nullptr || outputFolders_ == nullptr)
        return;
    for (const std::unique_ptr<SectionDumperPort>& dumper : dumpers_)
        if (dumper->getPid() == pid)
            return;
    if (refused_.count(pid) != 0)
        return;
    std::string firstMade;
    const std::string folder = outputFolders_->hiddenPidPath(streamName_, pid, &firstMade);
    std::unique_ptr<SectionDumperPort> dumper = factory_->newPrivateSectionDumper(folder);
    if (!dumper)
        return;
    dumper->setPid(pid);
    if (dumper->start() != 0) {
        const std::string why = dumper->getFilterRefusal();
        dumper.reset();
        // Nothing will be written there: the empty folders this call made go ("HIDDEN" too, when
        // this PID made it; one that was there already, or that another scan made meanwhile, stays).
        removeMadeFolders(folder, firstMade);
        if (why.empty())
            return;
        // The dumper said so as a warning; the PID list says it too.
        refused_.emplace(pid, why);
        return;
    }
    dumpers_.push_back(std::move(dumper));
    dumperFolders_.emplace_back(folder, firstMade);
}

const HiddenPidRecord* HiddenPidTracker::findRecord(uint16_t pid)
{
    if (!enabled())
        return nullptr;
    // A PID the PSI listed is not hidden, whatever was learnt of it before the PSI listed it.
    if (pid < pesStreamIds_->size() && !everListed(pid)) {
        if (const uint8_t streamId = (*pesStreamIds_)[pid].load(std::memory_order_relaxed); streamId != 0) {
            record_ = HiddenPidRecord{};
            record_.pesStreamId = streamId;
            return &record_;
        }
    }
    if (const auto refused = refused_.find(pid); refused != refused_.end()) {
        record_ = HiddenPidRecord{};
        record_.notRead = refused->second;
        return &record_;
    }
    for (const std::unique_ptr<SectionDumperPort>& dumper : dumpers_) {
        if (dumper->getPid() != pid)
            continue;
        record_ = HiddenPidRecord{};
        record_.hasTables = dumper->hasTables();
        record_.tableIdCount =
            static_cast<uint8_t>(dumper->listTableIds(record_.tableIds.data(), HiddenPidRecord::kMaxEntries));
        record_.identifierCount = static_cast<uint8_t>(
            dumper->listTableIdExtensions(record_.identifiers.data(), HiddenPidRecord::kMaxEntries));
        return &record_;
    }
    return nullptr;
}

}  // namespace orv
