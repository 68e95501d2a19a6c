#include "engine/model/components/ComponentKinds.h"

#include <algorithm>
#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/common/BoundedText.h"
#include "engine/core/common/StreamClock.h"
#include "engine/core/common/OutputFolders.h"
#include "engine/core/common/PathHelpers.h"
#include "engine/core/streams/StreamHandlerFactory.h"
#include "engine/model/classify/AudioDescriptionProbe.h"
#include "engine/model/classify/ClassifierDescriptors.h"
#include "engine/model/classify/ComponentClassifier.h"
#include "engine/model/classify/PidDescriber.h"
#include "engine/model/components/ComponentRecords.h"
#include "engine/model/components/FolderClaims.h"
#include "engine/model/violations/HandlerRefusal.h"
#include "engine/model/violations/HeldRowStore.h"
#include "engine/model/violations/ViolationText.h"
#include "engine/si/descriptors/dvb/DataBroadcastIdDescriptor.h"
#include "engine/si/descriptors/dvb/SubtitlingDescriptor.h"
#include "engine/si/descriptors/dvb/TeletextDescriptor.h"
#include "engine/si/descriptors/mpeg/CarouselIdDescriptor.h"
#include "engine/si/descriptors/mpeg/MetaDataDescriptor.h"
#include "engine/si/tables/PmtTable.h"

namespace orv {

namespace {

using namespace classify;

constexpr uint8_t kMheg5ServiceBootInfo = 2;

// The folder of a handler, and what claiming it made (the shallowest folder made, "" when none
// was), taken back when the handler never reads.
struct HandlerFolder {
    std::string path;
    std::string firstMade;
};

// One entry of a component: its fixed values, its handler (null when none could be made, when its
// PID would have refused it a filter, or once it was refused one) and the sink the handler reports
// to, declared first so that it outlives the handler; the handler's folder; whether the handler
// started with its filter, and if it was refused, why.
template <class Port, class Values>
struct Entry {
    Values values;
    std::unique_ptr<HeldRowStore::Sink> rows;
    std::unique_ptr<Port> handler;
    HandlerFolder folder;
    bool started = false;
    std::string refusal;
};

// A request whose PID would refuse its handler a filter is named and nothing more: before its
// folder is claimed and its handler made, the PID is asked (StreamHandlerFactory::filterRefusal),
// and a refusal is said as the handler's start would say it, in its row and in the warning of its
// PID and reason (RefusalRows: one for every request refused alike). So a request refused costs
// that check and its row: no folder made and removed, no file, no handler, no filter tried.
// Returns why (possibly "": a refusal that names no limit), or nothing when the PID has a filter
// for the handler.
std::optional<std::string> refusedFilter(const ComponentContext& context, const HandlerFilterUse& use, uint16_t pid,
                                         std::optional<uint16_t> program)
{
    const FilterRefusal why = context.handlers.filterRefusal(use, pid);
    if (why == FilterRefusal::None)
        return std::nullopt;
    if (context.refusals == nullptr)
        return sayFilterRefusal(context.handlers.violationSink(), use, pid, why);
    std::string text = sayFilterRefusal(nullptr, use, pid, why);
    context.refusals->note(use, pid, text, program);
    return text;
}

// A handler refused its filter at start all the same (a filter started on another thread since
// the check) reads nothing and holds no place: only why is kept, for its records, and the handler
// goes at once, closing what it opened as its stop would (a handler refused its filter keeps no
// file), so that the handlers a scan refused hold no memory; the folders made for it are taken
// back. Returns why.
template <class Handler>
std::string releaseRefused(std::unique_ptr<Handler>& handler, const HandlerFolder& folder)
{
    std::string why = handler->getFilterRefusal();
    handler->stop();
    handler.reset();
    removeMadeFolders(folder.path, folder.firstMade);
    return why;
}

// The sink a handler of a component reports to: its findings count at once, its rows wait until
// the component has stopped it (none when the factory has no sink). Handlers report from threads
// of their own; held in rank order, the rows of a scan come in one order on every run: each
// handler's together and in stream order, the handlers in the order their entries were made.
std::unique_ptr<HeldRowStore::Sink> heldRows(const ComponentContext& context)
{
    return context.heldRows != nullptr ? context.heldRows->newSink() : nullptr;
}

// The frame every kind shares: PID, program, a classifier of its own for accepts, the entries and
// the start / stop bookkeeping (each handler started once and stopped once).
template <class Port, class Values>
class EntryComponent : public ProgramComponent {
public:
    using Predicate = bool (ComponentClassifier::*)() const;

    EntryComponent(uint16_t pid, uint16_t programNumber, Predicate accepts)
        : pid_(pid), programNumber_(programNumber), accepts_(accepts)
    {
    }
    ~EntryComponent() override { stop(); }

    void start() override
    {
        if (started_)
            return;
        started_ = true;
        for (auto& entry : entries_) {
            if (!entry.handler)
                continue;
            entry.started = entry.handler->start() == 0;
            if (!entry.started)
                entry.refusal = releaseRefused(entry.handler, entry.folder);
        }
    }
    void beginStop() override
    {
        forEachRunningHandler([](Port& handler) { handler.beginStop(); });
    }
    void stop() override
    {
        if (!started_ || stopped_)
            return;
        stopped_ = true;
        for (auto& entry : entries_) {
            if (entry.handler)
                entry.handler->stop();
            // The handler reports nothing more: its rows follow those of the entries made before
            // it (waiting for any of them that still runs).
            if (entry.rows)
                entry.rows->handOver();
        }
    }
    bool running() const override
    {
        return started_ && !stopped_ &&
               std::any_of(entries_.begin(), entries_.end(), [](const auto& entry) { return entry.started; });
    }
    uint16_t getPid() const override { return pid_; }
    bool getProgramNumber(uint16_t& programNumber) const override
    {
        programNumber = programNumber_;
        return true;
    }
    bool accepts(PmtStream* entry) override
    {
        if (accepts_ == nullptr)
            return false;
        classifier_.setEntry(entry);
        const bool same = (classifier_.*accepts_)();
        classifier_.setEntry(nullptr);
        return same;
    }

    void add(Values values, std::unique_ptr<Port> handler, std::unique_ptr<HeldRowStore::Sink> rows,
             HandlerFolder folder = {})
    {
        entries_.push_back({std::move(values), std::move(rows), std::move(handler), std::move(folder), false, {}});
    }
    // An entry whose PID would have refused its handler a filter: no handler, the refusal kept.
    void addRefused(Values values, std::string refusal)
    {
        entries_.push_back({std::move(values), nullptr, nullptr, {}, false, std::move(refusal)});
    }
    // Its PID refused every entry's handler a filter (none runs, and none was refused for want
    // of a place): why, the first entry's words; "" otherwise.
    std::string refusedFilter() const
    {
        if (!notServed_.empty() || running() ||
            std::any_of(entries_.begin(), entries_.end(), [](const auto& entry) { return entry.refusal.empty(); }))
            return {};
        return entries_.empty() ? std::string() : entries_.front().refusal;
    }
    // Each entry's records say why, as though it had been refused: its handler runs now, but the
    // request was refused once before (see ComponentRegistry, a carousel that asks again).
    void keepRefusal(const std::string& why)
    {
        for (auto& entry : entries_)
            if (entry.refusal.empty())
                entry.refusal = why;
    }
    // The entries have no handler, for this reason, which each of their records gives.
    void setNotServed(std::string_view why) { notServed_ = why; }
    size_t entryCount() const { return entries_.size(); }

protected:
    // A list with one record per entry that `make` gives one for; null when none does.
    template <class Make>
    std::unique_ptr<ComponentList> records(Make&& make) const
    {
        std::unique_ptr<ComponentList> list;
        for (const auto& entry : entries_) {
            std::unique_ptr<ComponentRecord> record = make(entry.values, entry.handler.get());
            if (!record)
                continue;
            if (!notServed_.empty())
                record->setNotServed(notServed_);
            if (!entry.refusal.empty())
                record->setNotServed(entry.refusal);
            if (!list)
                list = std::make_unique<ComponentList>();
            list->push_back(std::move(record));
        }
        return list;
    }
    // Each handler started with its filter and not stopped.
    template <class Call>
    void forEachRunningHandler(Call&& call)
    {
        if (!started_ || stopped_)
            return;
        for (auto& entry : entries_)
            if (entry.started)
                call(*entry.handler);
    }

    uint16_t pid_;
    uint16_t programNumber_;

private:
    Predicate accepts_;
    ComponentClassifier classifier_;
    std::vector<Entry<Port, Values>> entries_;
    std::string notServed_;
    bool started_ = false;
    bool stopped_ = false;
};

// The frame of the carousel kinds: a carousel whose program's latest PMT no longer lists it gives
// its places on its PIDs to other carousels until it is listed again.
template <class Values>
class CarouselEntryComponent : public EntryComponent<CarouselHandlerPort, Values> {
public:
    using EntryComponent<CarouselHandlerPort, Values>::EntryComponent;
    void setListed(bool listed) override
    {
        this->forEachRunningHandler([listed](CarouselHandlerPort& handler) { handler.setListed(listed); });
    }
    std::string refusedItsPid() const override { return this->refusedFilter(); }
    void keepEarlierRefusal(const std::string& why) override { this->keepRefusal(why); }
};

// Adds an entry to the component: its handler, made by make(rows, folder) (rows: the sink the
// handler reports to), claims its folder (setting folder) and sets it up. An entry of a component
// the scan has no place for gets no handler, no sink and no folder, and its records say why; so
// does one whose PID would refuse its handler the filter `use`, whose row and warning are said.
template <class Component, class Values, class Make>
void addEntry(Component& component, const ComponentContext& context, Values values, const HandlerFilterUse& use,
              uint16_t pid, Make&& make)
{
    if (!context.notServed.empty()) {
        component.setNotServed(context.notServed);
        component.add(std::move(values), nullptr, nullptr);
        return;
    }
    uint16_t program = 0;
    component.getProgramNumber(program);
    if (std::optional<std::string> why = refusedFilter(context, use, pid, program)) {
        component.addRefused(std::move(values), std::move(*why));
        return;
    }
    std::unique_ptr<HeldRowStore::Sink> rows = heldRows(context);
    HandlerFolder folder;
    auto handler = make(rows.get(), folder);
    component.add(std::move(values), std::move(handler), std::move(rows), std::move(folder));
}

LanguageCode languageOf(const char code[3])
{
    LanguageCode language;
    for (size_t i = 0; i < 3; ++i)
        language.bytes[i] = code[i];
    return language;
}

// A folder of the input claimed for one handler: build(firstMade) gives its path (making it, and
// saying what it made).
template <class Build>
    requires std::invocable<Build&, std::string*>
HandlerFolder claimed(const ComponentContext& context, Build&& build)
{
    HandlerFolder folder;
    const std::string path = build(&folder.firstMade);
    folder.path = context.claims.claim(path, &folder.firstMade);
    return folder;
}

// ---- subtitles ----

struct SubtitleValues {
    uint16_t compositionPageId = 0;
    uint16_t ancillaryPageId = 0;
    uint8_t subtitlingType = 0;
    char language[3] = {0, 0, 0};
};

class SubtitleComponent final : public EntryComponent<SubtitleHandlerPort, SubtitleValues> {
public:
    SubtitleComponent(uint16_t pid, uint16_t program)
        : EntryComponent(pid, program, &ComponentClassifier::hasSubtitlingDescriptor)
    {
    }
    std::unique_ptr<ComponentList> getSubtitleRecords() override
    {
        return records([this](const SubtitleValues& v, SubtitleHandlerPort* handler) {
            return std::make_unique<SubtitleRecord>(pid_, programNumber_, v.compositionPageId, v.ancillaryPageId,
                                                    handler, v.language);
        });
    }
};

// ---- teletext and VBI ----

struct TeletextValues {
    char language[3] = {0, 0, 0};
    uint8_t teletextType = 0;
    uint8_t magazine = 0;
    uint8_t page = 0;
};

class TeletextComponent final : public EntryComponent<TeletextHandlerPort, TeletextValues> {
public:
    TeletextComponent(uint16_t pid, uint16_t program)
        : EntryComponent(pid, program, &ComponentClassifier::hasTeletextDescriptor)
    {
    }
    std::unique_ptr<ComponentList> getTeletextRecords() override
    {
        return records([this](const TeletextValues& v, TeletextHandlerPort* handler) {
            return std::make_unique<TeletextRecord>(pid_, programNumber_, v.teletextType, v.magazine, v.page, handler,
                                                    v.language);
        });
    }
};

struct VbiValues {};

class VbiComponent final : public EntryComponent<TeletextHandlerPort, VbiValues> {
public:
    VbiComponent(uint16_t pid, uint16_t program)
        : EntryComponent(pid, program, &ComponentClassifier::hasVbiDataDescriptor)
    {
    }
    std::unique_ptr<ComponentList> getVbiRecords() override
    {
        return records([this](const VbiValues&, TeletextHandlerPort* handler) {
            return std::make_unique<TeletextRecord>(pid_, programNumber_, 0, 0, 0, handler, nullptr);
        });
    }
};

// ---- carousels ----

struct SoftwareUpdateValues {
    bool oad = false;
    uint32_t oui = 0;
    uint8_t updateType = 0;
    uint8_t updateVersioningFlag = 0;
    uint8_t updateVersion = 0;
};

bool acceptsUpdateCarousel(const ComponentClassifier& classifier)
{
    return classifier.isSsuCarousel() || classifier.isOadCarousel();
}

class SoftwareUpdateComponent final : public CarouselEntryComponent<SoftwareUpdateValues> {
public:
    SoftwareUpdateComponent(uint16_t pid, uint16_t program) : CarouselEntryComponent(pid, program, nullptr) {}
    bool accepts(PmtStream* entry) override
    {
        classifier_.setEntry(entry);
        const bool same = acceptsUpdateCarousel(classifier_);
        classifier_.setEntry(nullptr);
        return same;
    }
    std::unique_ptr<ComponentList> getSoftwareUpdateRecords() override
    {
        return records([this](const SoftwareUpdateValues& v, CarouselHandlerPort* handler) {
            return std::make_unique<SoftwareUpdateRecord>(pid_, programNumber_, v.oad, v.oad ? 0 : v.oui, handler);
        });
    }

private:
    ComponentClassifier classifier_;
};

struct MetadataValues {};

class MetadataComponent final : public CarouselEntryComponent<MetadataValues> {
public:
    MetadataComponent(uint16_t pid, uint16_t program)
        : CarouselEntryComponent(pid, program, &ComponentClassifier::isMetadataCarousel)
    {
    }
    std::unique_ptr<ComponentList> getMetadataRecords() override
    {
        return records([this](const MetadataValues&, CarouselHandlerPort* handler) {
            return std::make_unique<MetadataRecord>(pid_, programNumber_, handler);
        });
    }
};

struct ObjectCarouselValues {
    bool hbbTv = false;
    bool guidePlus = false;
    bool decodeFiles = false;
    uint32_t carouselId = 0;
};

class ObjectCarouselComponent final : public CarouselEntryComponent<ObjectCarouselValues> {
public:
    ObjectCarouselComponent(uint16_t pid, uint16_t program, std::string name)
        : CarouselEntryComponent(pid, program, &ComponentClassifier::isObjectCarouselKind), name_(std::move(name))
    {
    }
    std::unique_ptr<ComponentList> getMheg5Records() override
    {
        return carouselRecords([](const ObjectCarouselValues& v) { return !v.hbbTv && !v.guidePlus; });
    }
    std::unique_ptr<ComponentList> getGuidePlusRecords() override
    {
        return carouselRecords([](const ObjectCarouselValues& v) { return v.guidePlus; });
    }
    std::unique_ptr<ComponentList> getHbbTvRecords() override
    {
        return carouselRecords([](const ObjectCarouselValues& v) { return v.hbbTv; });
    }

private:
    template <class Select>
    std::unique_ptr<ComponentList> carouselRecords(Select&& select) const
    {
        return records([&](const ObjectCarouselValues& v, CarouselHandlerPort* handler) {
            return select(v) ? std::make_unique<CarouselRecord>(pid_, name_, handler) : nullptr;
        });
    }

    std::string name_;
};

// ---- audio ----

struct AudioValues {
    char language[3] = {0, 0, 0};
    uint32_t kind = 0;  // the handler's audio kind; 0 for a coding the PMT does not name
};

class AudioComponent final : public EntryComponent<AudioHandlerPort, AudioValues> {
public:
    AudioComponent(uint16_t pid, uint16_t program, std::string name)
        : EntryComponent(pid, program, &ComponentClassifier::isAudio), name_(std::move(name))
    {
    }
    std::unique_ptr<ComponentList> getAudioRecords() override
    {
        return records([this](const AudioValues& v, AudioHandlerPort* handler) {
            return std::make_unique<AudioRecord>(pid_, name_, handler, v.kind != 0);
        });
    }

private:
    std::string name_;
};

// ---- EMM and ECM ----

class CaComponent final : public ProgramComponent {
public:
    // notServed: why the component has no dumper ("": it has one, unless it could not be made).
    CaComponent(bool ecm, uint16_t caPid, uint16_t programNumber, uint16_t caSystemId,
                std::unique_ptr<TableDumperPort> dumper, HandlerFolder folder, std::string_view notServed,
                const StreamClock* clock, std::optional<uint64_t> firstPatAt)
        : ecm_(ecm),
          caPid_(caPid),
          programNumber_(programNumber),
          caSystemId_(caSystemId),
          dumper_(std::move(dumper)),
          folder_(std::move(folder)),
          notServed_(notServed),
          clock_(clock),
          firstPatAt_(firstPatAt)
    {
    }
    ~CaComponent() override
    {
        stop();
        if (dumper_)
            dumper_->closeWriters();
    }
    void start() override
    {
        if (started_)
            return;
        started_ = true;
        // The table that named the PID is being handled: the dumper reads from the next packet. A
        // PMT that came before the input's first PAT is handled at that PAT (no packet is routed
        // between the two), after whatever the PID carried meanwhile: the stretch read is then the
        // one after the first PAT.
        if (clock_ != nullptr) {
            readFrom_ = clock_->position();
            fromFirstPat_ = firstPatAt_.has_value() && *firstPatAt_ == *readFrom_;
        }
        // A dump without a filter on its PID writes nothing: the dumper and the folders made for it
        // go again (its row says why it was not served).
        dumping_ = dumper_ && dumper_->start() == 0;
        if (dumper_ && !dumping_)
            notServed_ = releaseRefused(dumper_, folder_);
    }
    bool running() const override { return dumping_ && !stopped_; }
    void beginStop() override
    {
        if (started_ && !stopped_ && dumper_)
            dumper_->beginStop();
    }
    void stop() override
    {
        if (!started_ || stopped_)
            return;
        stopped_ = true;
        if (dumper_)
            dumper_->stop();
    }
    uint16_t getPid() const override { return caPid_; }
    bool getProgramNumber(uint16_t& programNumber) const override
    {
        programNumber = ecm_ ? programNumber_ : 0;
        return ecm_;
    }
    ComponentRole role() const override { return ecm_ ? ComponentRole::Ecm : ComponentRole::Emm; }
    bool accepts(PmtStream*) override { return false; }
    std::unique_ptr<ComponentList> getCaRecords() override
    {
        auto list = std::make_unique<ComponentList>();
        if (ecm_)
            list->push_back(
                CaRecord::newEcmRecord(caPid_, programNumber_, caSystemId_, dumper_.get(), readFrom_, fromFirstPat_));
        else
            list->push_back(CaRecord::newEmmRecord(caPid_, caSystemId_, dumper_.get(), readFrom_, fromFirstPat_));
        if (!notServed_.empty())
            list->back()->setNotServed(notServed_);
        return list;
    }

private:
    bool ecm_;
    uint16_t caPid_;
    uint16_t programNumber_;
    uint16_t caSystemId_;
    std::unique_ptr<TableDumperPort> dumper_;
    HandlerFolder folder_;
    // Why it has no dumper: no place was free, or its PID refused the dumper its filter ("": it has
    // one).
    std::string notServed_;
    const StreamClock* clock_;
    std::optional<uint64_t> firstPatAt_;
    std::optional<uint64_t> readFrom_;
    bool fromFirstPat_ = false;
    bool started_ = false;
    bool dumping_ = false;  // its dumper started with its filter
    bool stopped_ = false;
};

std::unique_ptr<ProgramComponent> newCaComponent(const ComponentContext& context, bool ecm, uint16_t caPid,
                                                 uint16_t programNumber, uint16_t caSystemId)
{
    const auto made = [&](std::unique_ptr<TableDumperPort> dumper, HandlerFolder folder, std::string_view notServed) {
        return std::make_unique<CaComponent>(ecm, caPid, programNumber, caSystemId, std::move(dumper),
                                             std::move(folder), notServed, context.clock, context.firstPatAt);
    };
    if (context.streamName.empty() || !context.notServed.empty())
        return made(nullptr, {}, context.notServed);
    if (const std::optional<std::string> why =
            refusedFilter(context, TableDumperPort::kFilterUse, caPid,
                          ecm ? std::optional<uint16_t>(programNumber) : std::nullopt))
        return made(nullptr, {}, *why);
    HandlerFolder folder = claimed(context, [&](std::string* firstMade) {
        return ecm ? context.folders.ecmPath(context.streamName, caPid, programNumber, caSystemId, firstMade)
                   : context.folders.emmPath(context.streamName, caPid, caSystemId, firstMade);
    });
    std::unique_ptr<TableDumperPort> dumper = context.handlers.newPrivateTableDumper(folder.path);
    if (dumper) {
        dumper->setPid(caPid);
        dumper->setAuxiliaryValue(caSystemId);
    }
    return made(std::move(dumper), std::move(folder), {});
}

// The carousel handler is lent a copy of the PMT to map its component_tags: walking the table the
// registry is walking would move that walk.
void lendPmt(CarouselHandlerPort& handler, const PmtTable& pmt)
{
    std::unique_ptr<TableObject> copy = pmt.clone();
    handler.onPmt(static_cast<PmtTable*>(copy.get()));
}

// The display name of a stream, as the PID and program lists show it.
std::string displayName(uint16_t programNumber, PmtStream& entry)
{
    PidDescriber describer;
    const char* text = describer.describeComponent(programNumber, false, 0, &entry);
    return boundedString(text, kMaxDisplayNameBytes);
}

}  // namespace

std::unique_ptr<ProgramComponent> newSubtitleComponent(const ComponentContext& context, PmtTable& pmt,
                                                       PmtStream& entry)
{
    const uint16_t pid = entry.getElementaryPid();
    const uint16_t program = pmt.getProgramNumber();
    std::vector<SubtitleValues> found;
    forEachOf<SubtitlingDescriptor>(descriptorsOf(&entry, kTagSubtitling), DescriptorKind::Subtitling,
                                    [&](SubtitlingDescriptor& subtitling) {
                                        for (; subtitling.hasEntry() && found.size() < kMaxLanguageEntries;
                                             subtitling.next()) {
                                            SubtitleValues v;
                                            subtitling.getLanguage(v.language);
                                            v.subtitlingType = static_cast<uint8_t>(subtitling.getSubtitlingType());
                                            v.compositionPageId = subtitling.getCompositionPageId();
                                            v.ancillaryPageId = subtitling.getAncillaryPageId();
                                            found.push_back(v);
                                        }
                                        return found.size() < kMaxLanguageEntries;
                                    });
    auto component = std::make_unique<SubtitleComponent>(pid, program);
    for (const SubtitleValues& v : found) {
        addEntry(*component, context, v, SubtitleHandlerPort::kFilterUse, pid,
                 [&](HeldRowStore::Sink* rows, HandlerFolder& folder) {
            folder = claimed(context, [&](std::string* firstMade) {
                return context.folders.subtitlesPath(context.streamName, pid, program, v.language, v.subtitlingType,
                                                     v.compositionPageId, firstMade);
            });
            std::unique_ptr<SubtitleHandlerPort> handler =
                context.handlers.newSubtitleHandler(folder.path, program, languageOf(v.language), rows);
            if (handler) {
                handler->setPid(pid);
                handler->setCompositionPageId(v.compositionPageId);
                handler->setAncillaryPageId(v.ancillaryPageId);
                handler->setPcrPid(pmt.getPcrPid());
            }
            return handler;
        });
    }
    return component;
}

std::unique_ptr<ProgramComponent> newTeletextComponent(const ComponentContext& context, PmtTable& pmt,
                                                       PmtStream& entry)
{
    const uint16_t pid = entry.getElementaryPid();
    const uint16_t program = pmt.getProgramNumber();
    std::vector<TeletextValues> found;
    forEachOf<TeletextDescriptor>(descriptorsOf(&entry, kTagTeletext), DescriptorKind::Teletext,
                                  [&](TeletextDescriptor& teletext) {
                                      for (; teletext.hasEntry() && found.size() < kMaxLanguageEntries;
                                           teletext.next()) {
                                          TeletextValues v;
                                          teletext.getLanguage(v.language);
                                          v.teletextType = static_cast<uint8_t>(teletext.getTeletextType());
                                          // The coded magazine 0 reads as magazine 8.
                                          v.magazine = static_cast<uint8_t>(teletext.getTeletextMagazineNumber());
                                          v.page = static_cast<uint8_t>(teletext.getTeletextPageNumber());
                                          found.push_back(v);
                                      }
                                      return found.size() < kMaxLanguageEntries;
                                  });
    auto component = std::make_unique<TeletextComponent>(pid, program);
    for (const TeletextValues& v : found) {
        addEntry(*component, context, v, TeletextHandlerPort::kFilterUse, pid,
                 [&](HeldRowStore::Sink* rows, HandlerFolder& folder) {
            folder = claimed(context, [&](std::string* firstMade) {
                return context.folders.teletextPath(context.streamName, pid, program, v.language, firstMade);
            });
            const uint32_t kind = v.teletextType == 2 || v.teletextType == 5 ? 1 : 0;
            std::unique_ptr<TeletextHandlerPort> handler =
                context.handlers.newTeletextHandler(kind, folder.path, rows);
            if (handler) {
                handler->setPid(pid);
                handler->setMagazineNumber(v.magazine);
                handler->setPageNumber(v.page);
            }
            return handler;
        });
    }
    return component;
}

std::unique_ptr<ProgramComponent> newVbiComponent(const ComponentContext& context, PmtTable& pmt, PmtStream& entry)
{
    const uint16_t pid = entry.getElementaryPid();
    const uint16_t program = pmt.getProgramNumber();
    auto component = std::make_unique<VbiComponent>(pid, program);
    DescriptorIterator* vbi = descriptorsOf(&entry, kTagVbiData);
    if (vbi == nullptr || !vbi->hasNext())
        return component;
    // Only the first VBI data descriptor counts.
    addEntry(*component, context, VbiValues{}, TeletextHandlerPort::kVbiFilterUse, pid,
             [&](HeldRowStore::Sink* rows, HandlerFolder& folder) {
        folder = claimed(context, [&](std::string* firstMade) {
            return context.folders.vbiPath(context.streamName, pid, program, firstMade);
        });
        std::unique_ptr<TeletextHandlerPort> handler = context.handlers.newTeletextHandler(3, folder.path, rows);
        if (handler)
            handler->setPid(pid);
        return handler;
    });
    return component;
}

std::unique_ptr<ProgramComponent> newSoftwareUpdateComponent(const ComponentContext& context, PmtTable& pmt,
                                                             PmtStream& entry)
{
    const uint16_t pid = entry.getElementaryPid();
    const uint16_t program = pmt.getProgramNumber();
    std::vector<SoftwareUpdateValues> found;
    // First every system software update descriptor with its selector, then every over-air
    // download one, sharing one limit. A selector without an OUI entry reads as zeros.
    forEachOf<DataBroadcastIdDescriptor>(
        descriptorsOf(&entry, kTagDataBroadcastId), DescriptorKind::DataBroadcastId,
        [&](DataBroadcastIdDescriptor& id) {
            if (found.size() >= kMaxCarouselEntries)
                return false;
            if (id.getDataBroadcastId() != ComponentClassifier::kSystemSoftwareUpdate)
                return true;
            if (SsuUpdateLoop* selector = id.getSystemSoftwareUpdate()) {
                SoftwareUpdateValues v;
                v.oui = selector->getOui();
                v.updateType = selector->getUpdateType();
                v.updateVersioningFlag = selector->getUpdateVersioningFlag() ? 1 : 0;
                v.updateVersion = selector->getUpdateVersion();
                found.push_back(v);
            }
            return true;
        });
    forEachOf<DataBroadcastIdDescriptor>(descriptorsOf(&entry, kTagDataBroadcastId), DescriptorKind::DataBroadcastId,
                                         [&](DataBroadcastIdDescriptor& id) {
                                             if (found.size() >= kMaxCarouselEntries)
                                                 return false;
                                             if (id.getDataBroadcastId() == ComponentClassifier::kOverAirDownload) {
                                                 SoftwareUpdateValues v;
                                                 v.oad = true;
                                                 found.push_back(v);
                                             }
                                             return true;
                                         });
    auto component = std::make_unique<SoftwareUpdateComponent>(pid, program);
    for (const SoftwareUpdateValues& v : found) {
        addEntry(*component, context, v, CarouselHandlerPort::kFilterUse, pid,
                 [&](HeldRowStore::Sink* rows, HandlerFolder& folder) {
            folder = claimed(context, [&](std::string* firstMade) {
                return v.oad ? context.folders.oadPath(context.streamName, pid, program, firstMade)
                             : context.folders.ssuPath(context.streamName, pid, program, v.oui, firstMade);
            });
            std::unique_ptr<CarouselHandlerPort> handler =
                context.handlers.newCarouselHandler(v.oad ? 1 : 0, folder.path, program, rows);
            if (handler) {
                handler->setPid(pid);
                handler->setDecodeFiles(1);
            }
            return handler;
        });
    }
    return component;
}

std::unique_ptr<ProgramComponent> newMetadataComponent(const ComponentContext& context, PmtTable& pmt,
                                                       PmtStream& entry, bool decodeFiles)
{
    const uint16_t pid = entry.getElementaryPid();
    const uint16_t program = pmt.getProgramNumber();
    size_t carousels = 0;
    forEachOf<MetaDataDescriptor>(descriptorsOf(&entry, kTagMetadata), DescriptorKind::MetaData,
                                  [&](MetaDataDescriptor& metadata) {
                                      if (metadata.getDsmccFlag())
                                          ++carousels;
                                      return carousels < kMaxCarouselEntries;
                                  });
    auto component = std::make_unique<MetadataComponent>(pid, program);
    for (size_t i = 0; i < carousels; ++i) {
        addEntry(*component, context, MetadataValues{}, CarouselHandlerPort::kFilterUse, pid,
                 [&](HeldRowStore::Sink* rows, HandlerFolder& folder) {
            folder = claimed(context, [&](std::string* firstMade) {
                return context.folders.brlPath(context.streamName, pid, program, firstMade);
            });
            std::unique_ptr<CarouselHandlerPort> handler =
                context.handlers.newCarouselHandler(3, folder.path, program, rows);
            if (handler) {
                handler->setDecodeFiles(decodeFiles ? 1 : 0);
                lendPmt(*handler, pmt);
                handler->setPid(pid);
            }
            return handler;
        });
    }
    return component;
}

std::unique_ptr<ProgramComponent> newObjectCarouselComponent(const ComponentContext& context, PmtTable& pmt,
                                                             PmtStream& entry, bool hbbTv, bool guidePlus,
                                                             bool decodeFiles)
{
    const uint16_t pid = entry.getElementaryPid();
    const uint16_t program = pmt.getProgramNumber();
    auto component = std::make_unique<ObjectCarouselComponent>(pid, program, displayName(program, entry));

    ObjectCarouselValues v;
    v.hbbTv = hbbTv;
    v.guidePlus = guidePlus;
    v.decodeFiles = decodeFiles;
    if (auto* id = firstOf<CarouselIdDescriptor>(&entry, kTagCarouselId, DescriptorKind::CarouselId))
        v.carouselId = id->getCarouselId();
    // The folder builder of the carousel's kind (each makes the folder it names).
    ComponentClassifier classifier;
    classifier.setEntry(&entry);
    const bool mheg5 = classifier.isMheg5Carousel();
    using FolderOf =
        std::string (OutputFolders::*)(std::string_view, uint32_t, uint16_t, uint32_t, std::string*) const;
    const FolderOf folderOf = mheg5                              ? &OutputFolders::mheg5Path
                              : classifier.isGuidePlusCarousel() ? &OutputFolders::guidePlusPath
                              : classifier.isHbbTvCarousel()     ? &OutputFolders::hbbtvPath
                                                                 : &OutputFolders::mhpPath;
    classifier.setEntry(nullptr);

    // The MHEG-5 boot: the association tags of the service boot info sub-descriptors (tag 2) of
    // the first application entry of the first data_broadcast_id descriptor.
    std::vector<uint16_t> bootTags;
    if (auto* id = firstOf<DataBroadcastIdDescriptor>(&entry, kTagDataBroadcastId, DescriptorKind::DataBroadcastId);
        id != nullptr && id->getDataBroadcastId() == ComponentClassifier::kMheg5) {
        MhegBootLoop* boot = id->getMhegBoot();
        MhegSubDescriptorReader* subs = boot != nullptr && boot->hasEntry() ? boot->getSubDescriptors() : nullptr;
        while (subs != nullptr && subs->hasNext()) {
            DescriptorAccessor* sub = subs->next();
            uint16_t length = 0;
            if (sub != nullptr && sub->getTag() == kMheg5ServiceBootInfo && sub->getBytes(length) != nullptr &&
                length >= 4)
                bootTags.push_back(static_cast<MhegServiceBootInfo*>(sub)->getValue());
        }
    }

    addEntry(*component, context, v, CarouselHandlerPort::kFilterUse, pid,
             [&](HeldRowStore::Sink* rows, HandlerFolder& folder) {
        folder = claimed(context, [&](std::string* firstMade) {
            return (context.folders.*folderOf)(context.streamName, pid, program, v.carouselId, firstMade);
        });
        std::unique_ptr<CarouselHandlerPort> handler =
            context.handlers.newCarouselHandler(mheg5 ? 4 : 2, folder.path, program, rows);
        if (handler) {
            handler->setDecodeFiles(decodeFiles ? 1 : 0);
            lendPmt(*handler, pmt);
            handler->setPid(pid);
            for (uint16_t tag : bootTags)
                handler->requestAssociationTag(tag);
        }
        return handler;
    });
    return component;
}

std::unique_ptr<ProgramComponent> newAudioComponent(const ComponentContext& context, PmtTable& pmt,
                                                    PmtStream& entry)
{
    const uint16_t pid = entry.getElementaryPid();
    const uint16_t program = pmt.getProgramNumber();
    auto component = std::make_unique<AudioComponent>(pid, program, displayName(program, entry));

    AudioValues v;
    AudioDescriptionProbe probe;
    probe.setComponent(&entry);
    probe.languageAt(v.language);  // three zero bytes when the stream has no language entry
    ComponentClassifier classifier;
    classifier.setEntry(&entry);
    uint32_t& kind = v.kind;
    if (classifier.isMpegAudio())
        kind = 1;
    else if (classifier.isAacAdts())
        kind = 4;
    else if (classifier.isAac())
        kind = 3;
    else if (classifier.isDts() || classifier.isDtsRegistered())
        kind = 5;
    else if (classifier.isAc3() || classifier.isAc3Type83() || classifier.isEnhancedAc3())
        kind = 6;
    classifier.setEntry(nullptr);

    addEntry(*component, context, v, AudioHandlerPort::kFilterUse, pid,
             [&](HeldRowStore::Sink* rows, HandlerFolder& folder) {
        folder = claimed(context, [&](std::string* firstMade) {
            return context.folders.audioPath(context.streamName, pid, firstMade);
        });
        std::unique_ptr<AudioHandlerPort> handler =
            context.handlers.newAudioHandler(v.kind, folder.path, program, languageOf(v.language), rows);
        if (handler) {
            handler->setPid(pid);
            handler->setPcrPid(pmt.getPcrPid());
        }
        return handler;
    });
    return component;
}

std::unique_ptr<ProgramComponent> newEcmComponent(const ComponentContext& context, uint16_t caPid,
                                                  uint16_t programNumber, uint16_t caSystemId)
{
    return newCaComponent(context, true, caPid, programNumber, caSystemId);
}

std::unique_ptr<ProgramComponent> newEmmComponent(const ComponentContext& context, uint16_t caPid,
                                                  uint16_t caSystemId)
{
    return newCaComponent(context, false, caPid, 0, caSystemId);
}

}  // namespace orv
