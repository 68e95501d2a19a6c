#include "engine/model/components/ComponentRegistry.h"

#include <algorithm>

#include "engine/core/common/BoundedText.h"
#include "engine/model/classify/ClassifierDescriptors.h"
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
        if (ca.getCaPid() < 0x1FFF)
            entries.push_back({ca.getCaPid(), ca.getCaSystemId()});
        return true;
    });
    return entries;
}

// From the last '/' on (the '/' kept), or the whole name.
std::string fromLastSlash(const std::string& name)
{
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
    components_.clear();
}

int32_t ComponentRegistry::onInput(const char* name)
{
    if (name == nullptr)
        return 0;
    components_.clear();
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
    for (const auto& component : components_)
        component->stop();
    return 0;
}

void ComponentRegistry::keep(std::unique_ptr<ProgramComponent> component)
{
    if (!component)
        return;
    component->start();
    components_.push_back(std::move(component));
}

bool ComponentRegistry::hasComponentOn(uint16_t pid) const
{
    for (const auto& component : components_)
        if (component->getPid() == pid)
            return true;
    return false;
}

bool ComponentRegistry::hasComponentFor(uint16_t pid, uint16_t programNumber) const
{
    for (const auto& component : components_) {
        uint16_t program = 0;
        if (component->getPid() == pid && component->getProgramNumber(program) && program == programNumber)
            return true;
    }
    return false;
}

int32_t ComponentRegistry::onPAT(PatTable* pat)
{
    if (pat != nullptr)
        factory_.notePat();
    return 0;
}

int32_t ComponentRegistry::onCAT(CatTable* cat)
{
    if (cat == nullptr)
        return 0;
    for (const CaEntry& ca : caEntries(cat->getDescriptorsByTag(classify::kTagCa, 0))) {
        for (const auto& component : components_)
            if (component->getPid() == ca.caPid && !component->matchesEmm(ca.caPid, ca.caSystemId))
                component->stop();
        if (!hasComponentOn(ca.caPid) && !full())
            keep(factory_.createEmmComponent(factoryName_, ca.caPid, ca.caSystemId));
    }
    return 0;
}

void ComponentRegistry::ecmStep(DescriptorIterator* caDescriptors, uint16_t programNumber)
{
    for (const CaEntry& ca : caEntries(caDescriptors)) {
        for (const auto& component : components_)
            if (component->getPid() == ca.caPid && !component->matchesEcm(ca.caPid, programNumber))
                component->stop();
        if (!hasComponentFor(ca.caPid, programNumber) && !full())
            keep(factory_.createEcmComponent(factoryName_, ca.caPid, programNumber, ca.caSystemId));
    }
}

int32_t ComponentRegistry::onPMT(PmtTable* pmt)
{
    if (pmt == nullptr)
        return 0;
    const uint16_t programNumber = pmt->getProgramNumber();
    ecmStep(pmt->getProgramDescriptorsByTag(classify::kTagCa, 0), programNumber);
    std::vector<uint16_t> listed;
    EntryIterator<PmtStream>* streams = pmt->getStreamLoop();
    while (streams != nullptr && streams->hasNext()) {
        PmtStream* entry = streams->next();
        if (entry == nullptr)
            continue;
        const uint16_t pid = entry->getElementaryPid();
        listed.push_back(pid);
        for (const auto& component : components_)
            if (component->getPid() == pid && !component->accepts(entry))
                component->stop();
        if (!hasComponentFor(pid, programNumber) && !full())
            keep(factory_.createComponent(factoryName_, pmt, entry));
        ecmStep(entry->getDescriptorsByTag(classify::kTagCa, 0), programNumber);
    }
    // Every component of the program learns whether this PMT still lists its stream.
    for (const auto& component : components_) {
        uint16_t program = 0;
        if (component->getProgramNumber(program) && program == programNumber)
            component->setListed(std::find(listed.begin(), listed.end(), component->getPid()) != listed.end());
    }
    return 0;
}

std::unique_ptr<ComponentList> ComponentRegistry::collect(std::unique_ptr<ComponentList> (ProgramComponent::*records)())
{
    auto out = std::make_unique<ComponentList>();
    for (const auto& component : components_) {
        std::unique_ptr<ComponentList> batch = (component.get()->*records)();
        if (!batch || out->size() + batch->size() > kMaxRecords)
            continue;  // a batch that does not fit is released whole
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
    return collect(&ProgramComponent::getOtherRecords);
}

}  // namespace orv
