/*
 * Turns the CAT and PMTs of an input into started components, and after the input into lists of
 * their records. onInput drops the previous input's state; onCAT and onPMT then read PIDs, stop
 * streams that no longer fit and send each missing component through request, which asks the
 * factory to make it. components_ owns the components in list order, while byPid_ holds plain
 * pointers to the same objects, so the two must change together. onEnd stops the handlers but
 * keeps the components, because the list methods read them afterwards through collect.
 */
#include "engine/model/components/ComponentRegistry.h"

#include <algorithm>

#include "engine/core/common/BoundedText.h"
#include "engine/core/common/FormattedText.h"
#include "engine/model/classify/ClassifierDescriptors.h"
#include "engine/model/violations/ViolationSink.h"
#include "engine/si/descriptors/mpeg/CADescriptor.h"
#include "engine/si/tables/CatTable.h"
#include "engine/si/tables/PmtTable.h"

namespace orv {

namespace {

struct CaEntry {
    uint16_t caPid;
    uint16_t caSystemId;
};

// The (CA_PID, CA_system_ID) of every CA descriptor of the walk, read before anything else happens.
// A descriptor too short for its CA_PID (read as 65535), or naming the null PID, names no stream.
std::vector<CaEntry> caEntries(DescriptorIterator* descriptors)
{
    std::vector<CaEntry> entries;
    classify::forEachOf<CADescriptor>(descriptors, DescriptorKind::CA, [&](CADescriptor& ca) {
        // The bound also keeps an EMM PID inside the 0x2000 bits of unlistedEmmPids_, whose test
        // and set throw past the end.
        if (ca.getCaPid() < 0x1FFF)
            entries.push_back({ca.getCaPid(), ca.getCaSystemId()});
        return true;
    });
    return entries;
}

// A PID a CA descriptor names carries sections: no stream component reads it on.
bool keepsNone(const ProgramComponent&)
{
    return false;
}

// From the last '/' on (the '/' kept), or the whole name.
std::string fromLastSlash(const std::string& name)
{
    // "dir/a.ts" gives "/a.ts", and "a.ts" stays as it is.
    const size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash);
}

}  // namespace

ComponentRegistry::ComponentRegistry(StreamHandlerFactory* handlers, OutputFolders* folders,
                                     const EngineSettings* settings)
    : factory_(handlers, folders, settings)
{
}

ComponentRegistry::~ComponentRegistry()
{
    // The components go while factory_ is still alive.
    components_.clear();
}

int32_t ComponentRegistry::onInput(const char* name)
{
    // A null name leaves the previous input's components and counts in place.
    if (name == nullptr)
        return 0;
    notServed_ = 0;
    // The plain pointers go before the objects they point to.
    byPid_.clear();
    components_.clear();
    // Bits and counts are reset together: a bit left set would keep its program or PID out of the
    // next input's count.
    unlistedPrograms_.reset();
    unlistedEmmPids_.reset();
    unlistedProgramCount_ = 0;
    unlistedEmmPidCount_ = 0;
    factory_.newInput();
    name_ = boundedString(name, kMaxPathChars);
    factoryName_ = fromLastSlash(name_);
    return 0;
}

int32_t ComponentRegistry::onEnd()
{
    // Handlers that lag behind the input catch up first, while every other handler still has its
    // filters: what they ask for in the last sections is answered as it was while the input ran.
    factory_.endInput();
    // Every handler is told first and only then joined: they end together, and a Stop (whose
    // handlers drop what they hold) waits for none of them in turn.
    for (const auto& component : components_)
        component->beginStop();
    // Stopped components stay in components_, so their records can be read until the next onInput.
    for (const auto& component : components_)
        component->stop();
    reportLimits();
    return 0;
}

template <class Make, class Asked>
void ComponentRegistry::request(uint16_t pid, int32_t program, Make&& make, Asked&& asked)
{
    // Components that are stopped or were made without handlers count here too, since none is
    // removed before the next input.
    if (components_.size() >= kMaxListedComponents) {
        if (!asked())
            return;
        // One bit per PID or program makes each count once: three streams of program 5 past the
        // bound add 1 to unlistedProgramCount_. A negative program never reaches the bitset of
        // programs, because the second test checks the sign first.
        if (program < 0 && !unlistedEmmPids_.test(pid)) {
            unlistedEmmPids_.set(pid);
            ++unlistedEmmPidCount_;
        } else if (program >= 0 && !unlistedPrograms_.test(size_t(program))) {
            unlistedPrograms_.set(size_t(program));
            ++unlistedProgramCount_;
        }
        return;
    }
    // Decided before the component is made, so the new one is not in the count: with 510 running
    // it gets its handlers, with 511 it does not.
    const bool served = placesInUse() < kMaxComponents;
    const std::string notServed =
        served ? std::string() : formatString("all %zu stream handlers in use, none for PID 0x%04X", kMaxComponents,
                                              unsigned(pid));
    // When make declines, nothing is kept or counted, so hasComponent still finds nothing and a
    // later table asks again.
    std::unique_ptr<ProgramComponent> component = make(notServed);
    if (!component)
        return;
    component->start();
    if (!served)
        ++notServed_;
    // The pointer stays good when components_ grows, since the vector moves only the unique_ptr
    // and not the component itself.
    byPid_[pid].push_back(component.get());
    components_.push_back(std::move(component));
}

void ComponentRegistry::askAgain(uint16_t pid, uint16_t programNumber, PmtTable* pmt, PmtStream* entry)
{
    const auto on = byPid_.find(pid);
    if (on == byPid_.end())
        return;
    // Taken by reference, so that the pointer held in byPid_ can be replaced below. onPMT requests
    // a stream only when the program has none on the PID, so the first match settles the matter
    // and every path after it returns.
    for (ProgramComponent*& refused : on->second) {
        uint16_t program = 0;
        if (refused->role() != ComponentRole::Stream || !refused->getProgramNumber(program) || program != programNumber)
            continue;
        const std::string why = refused->refusedItsPid();
        // Made only when the PID and a place would serve it now: asking again costs no row.
        if (why.empty() || !refused->accepts(entry) || factory_.carouselRefusal(pid) != FilterRefusal::None ||
            placesInUse() >= kMaxComponents)
            return;
        // The new component is made beside the refused one, which is given up only once the new
        // one runs.
        std::unique_ptr<ProgramComponent> component = factory_.createComponent(factoryName_, pmt, entry);
        if (!component)
            return;
        component->start();
        // A new component that does not run is destroyed on return, and the refused one keeps its
        // place.
        if (!component->running())
            return;
        component->keepEarlierRefusal(why);
        // In the refused one's place: its rows stay where the request first came.
        const auto at = std::find_if(components_.begin(), components_.end(),
                                     [&](const std::unique_ptr<ProgramComponent>& c) { return c.get() == refused; });
        // The order matters: the search above needs the old pointer, and the assignment to *at
        // destroys the old component. Replacing the pointer in between means byPid_ never names a
        // destroyed object.
        refused = component.get();
        *at = std::move(component);
        return;
    }
}

size_t ComponentRegistry::placesInUse() const
{
    // Counted afresh at each call, so a component that stops running gives its place back without
    // telling the registry.
    return size_t(std::count_if(components_.begin(), components_.end(),
                                [](const std::unique_ptr<ProgramComponent>& component) { return component->running(); }));
}

// A stopped stream stays in byPid_. If a program's PID changes from one kind to another, the old
// component is stopped here and hasComponent still finds it, so no stream component of the new
// kind is requested for that program.
template <class Keeps>
void ComponentRegistry::stopStreamsOn(uint16_t pid, Keeps&& keeps)
{
    const auto on = byPid_.find(pid);
    if (on == byPid_.end())
        return;
    for (ProgramComponent* component : on->second)
        if (component->role() == ComponentRole::Stream && !keeps(*component))
            component->stop();
}

bool ComponentRegistry::hasComponent(uint16_t pid, ComponentRole role, uint16_t programNumber) const
{
    const auto on = byPid_.find(pid);
    if (on == byPid_.end())
        return false;
    for (const ProgramComponent* component : on->second) {
        if (component->role() != role)
            continue;
        uint16_t program = 0;
        // ECM and stream components are matched by program: one on PID 0x0100 for program 1 does
        // not count for program 2. An EMM component matches on the PID alone.
        if (role == ComponentRole::Emm || (component->getProgramNumber(program) && program == programNumber))
            return true;
    }
    return false;
}

int32_t ComponentRegistry::onPAT(PatTable* pat)
{
    // Only the arrival of a PAT is noted; its entries are not read here.
    if (pat != nullptr)
        factory_.notePat();
    return 0;
}

int32_t ComponentRegistry::onCAT(CatTable* cat)
{
    if (cat == nullptr)
        return 0;
    for (const CaEntry& ca : caEntries(cat->getDescriptorsByTag(classify::kTagCa, 0))) {
        stopStreamsOn(ca.caPid, keepsNone);
        // The first descriptor to name a CA_PID decides the CA_system_ID: a later one with the
        // same PID and another system finds the component present and makes none.
        if (!hasComponent(ca.caPid, ComponentRole::Emm))
            request(
                ca.caPid, -1,
                [&](std::string_view notServed) {
                    return factory_.createEmmComponent(factoryName_, ca.caPid, ca.caSystemId, notServed);
                },
                [] { return true; });
    }
    return 0;
}

void ComponentRegistry::ecmStep(DescriptorIterator* caDescriptors, uint16_t programNumber)
{
    // Runs for the program's own descriptors and again for those of each stream. Streams that
    // share a CA_PID therefore share one ECM component within the program.
    for (const CaEntry& ca : caEntries(caDescriptors)) {
        stopStreamsOn(ca.caPid, keepsNone);
        if (!hasComponent(ca.caPid, ComponentRole::Ecm, programNumber))
            request(
                ca.caPid, programNumber,
                [&](std::string_view notServed) {
                    return factory_.createEcmComponent(factoryName_, ca.caPid, programNumber, ca.caSystemId,
                                                       notServed);
                },
                [] { return true; });
    }
}

int32_t ComponentRegistry::onPMT(PmtTable* pmt)
{
    if (pmt == nullptr)
        return 0;
    const uint16_t programNumber = pmt->getProgramNumber();
    ecmStep(pmt->getProgramDescriptorsByTag(classify::kTagCa, 0), programNumber);
    // Elementary PIDs of this PMT, gathered during the walk and compared with the components only
    // after it, when the list is complete.
    std::vector<uint16_t> listed;
    EntryIterator<PmtStream>* streams = pmt->getStreamLoop();
    while (streams != nullptr && streams->hasNext()) {
        PmtStream* entry = streams->next();
        if (entry == nullptr)
            continue;
        const uint16_t pid = entry->getElementaryPid();
        listed.push_back(pid);
        // This reaches the streams of other programs on the PID as well, each asked whether the
        // entry is still of its kind.
        stopStreamsOn(pid, [&](ProgramComponent& c) { return c.accepts(entry); });
        // A component already present is not made twice; askAgain replaces it only if its PID had
        // refused it.
        if (!hasComponent(pid, ComponentRole::Stream, programNumber))
            request(
                pid, programNumber,
                [&](std::string_view notServed) { return factory_.createComponent(factoryName_, pmt, entry, notServed); },
                [&] { return factory_.selects(entry); });
        else
            askAgain(pid, programNumber, pmt, entry);
        ecmStep(entry->getDescriptorsByTag(classify::kTagCa, 0), programNumber);
    }
    // Every component of the program learns whether this PMT still lists its stream (those whose
    // handlers do not run have nothing to give up).
    for (const auto& component : components_) {
        uint16_t program = 0;
        // ECM components are asked too, though `listed` holds elementary PIDs and not CA_PIDs.
        // That does no harm, as the base setListed ignores the answer.
        if (component->running() && component->getProgramNumber(program) && program == programNumber)
            component->setListed(std::find(listed.begin(), listed.end(), component->getPid()) != listed.end());
    }
    return 0;
}

void ComponentRegistry::reportLimits() const
{
    // Called before the sink is looked at, so it runs even when there is no sink for the rows
    // below.
    factory_.reportRefusals();
    ViolationSink* sink = factory_.violationSink();
    if (sink == nullptr)
        return;
    if (notServed_ > 0)
        sink->report("Handler.Limit", 1, "%zu stream handler requests not served, each named in its list: all %zu "
                     "stream handlers in use", notServed_, kMaxComponents);
    // These are numbers of distinct programs and PIDs, whereas notServed_ above counts single
    // requests.
    if (unlistedProgramCount_ > 0 || unlistedEmmPidCount_ > 0)
        sink->report("Handler.Limit", 1, "stream handler requests of %zu programs and %zu EMM PIDs neither served "
                     "nor listed: the lists name %zu stream components", unlistedProgramCount_, unlistedEmmPidCount_,
                     kMaxListedComponents);
}

std::unique_ptr<ComponentList> ComponentRegistry::collect(std::unique_ptr<ComponentList> (ProgramComponent::*records)())
{
    // The result is never null: a list for which no component has an entry comes back empty.
    auto out = std::make_unique<ComponentList>();
    for (const auto& component : components_) {
        // The getter is virtual, so the call through the member pointer reaches the override of
        // the component's kind. Null means no entry for this list.
        std::unique_ptr<ComponentList> batch = (component.get()->*records)();
        if (!batch)
            continue;
        // The batch is a new list made for this call, so its records can be moved out. Component
        // order, then entry order, is kept.
        for (auto& record : *batch)
            out->push_back(std::move(record));
    }
    return out;
}

std::unique_ptr<ComponentList> ComponentRegistry::listSubtitles()
{
    return collect(&ProgramComponent::getSubtitleRecords);
}

std::unique_ptr<ComponentList> ComponentRegistry::listTeletext()
{
    return collect(&ProgramComponent::getTeletextRecords);
}

std::unique_ptr<ComponentList> ComponentRegistry::listVbi()
{
    return collect(&ProgramComponent::getVbiRecords);
}

std::unique_ptr<ComponentList> ComponentRegistry::listConditionalAccess()
{
    return collect(&ProgramComponent::getCaRecords);
}

std::unique_ptr<ComponentList> ComponentRegistry::listSoftwareUpdates()
{
    return collect(&ProgramComponent::getSoftwareUpdateRecords);
}

std::unique_ptr<ComponentList> ComponentRegistry::listMetadata()
{
    return collect(&ProgramComponent::getMetadataRecords);
}

std::unique_ptr<ComponentList> ComponentRegistry::listMheg5()
{
    return collect(&ProgramComponent::getMheg5Records);
}

std::unique_ptr<ComponentList> ComponentRegistry::listGuidePlus()
{
    return collect(&ProgramComponent::getGuidePlusRecords);
}

std::unique_ptr<ComponentList> ComponentRegistry::listHbbTv()
{
    return collect(&ProgramComponent::getHbbTvRecords);
}

std::unique_ptr<ComponentList> ComponentRegistry::listAudio()
{
    return collect(&ProgramComponent::getAudioRecords);
}

std::unique_ptr<ComponentList> ComponentRegistry::listOther()
{
    // getOtherRecords is not virtual and returns null, so collect skips every component.
    return collect(&ProgramComponent::getOtherRecords);
}

}  // namespace orv
