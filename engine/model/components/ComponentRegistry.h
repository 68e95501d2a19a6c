#pragma once

// Keeps the program components of the input being scanned. A per-table consumer of the SI report
// coordinator: at each PMT it makes, through the ComponentFactory, a component for every selected
// elementary stream that has none yet for its program, and an ECM component for each CA descriptor
// (one per CA_PID and program); at each CAT an EMM component for each CA_PID no component uses;
// each component is started as it is made ("Searcher"). A later PMT entry on a component's PID
// that is no longer of its kind stops it (whatever its program); a stopped component stays and
// still counts as present. At each PMT every component of the program is told whether the PMT
// still lists its PID (a carousel that is not listed gives its places on its PIDs to others). At
// the end of the input the handlers that lag behind the input (the carousels) catch up first, then
// every handler is told to stop and only then is each component stopped in turn, so every handler
// ends its worker and closes its files and none waits for another's worker; the coordinator
// then asks for the records of each list; the components are released when the next input starts.
// The components are kept in the order they were made, which is the order their handlers' rows
// are listed in (HeldRowStore): at the end of the input they stop in that order; one stopped
// before (its PID taken by another kind) lists its rows once every one made before it has stopped.
//
// At most 511 components: the capacity is tested before a component is made, so none is ever made
// (and started) that could not be kept. A record list holds at most 255 records; a component whose
// records would not all fit loses them all.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/streams/PsiTableConsumer.h"
#include "engine/model/ComponentLists.h"
#include "engine/model/components/ComponentFactory.h"

namespace orv {

class DescriptorIterator;

class ComponentRegistry final : public PsiTableConsumer, public ComponentLists {
public:
    static constexpr size_t kMaxComponents = 511;
    static constexpr size_t kMaxRecords = 255;

    ComponentRegistry(StreamHandlerFactory* handlers, OutputFolders* folders, const EngineSettings* settings);
    ~ComponentRegistry() override;  // releases every component
    ComponentRegistry(const ComponentRegistry&) = delete;
    ComponentRegistry& operator=(const ComponentRegistry&) = delete;

    // See ComponentFactory::setStreamClock.
    void setStreamClock(const StreamClock* clock) { factory_.setStreamClock(clock); }

    int32_t onInput(const char* name) override;
    int32_t onEnd() override;
    int32_t onPAT(PatTable* pat) override;
    int32_t onCAT(CatTable* cat) override;
    int32_t onPMT(PmtTable* pmt) override;

    std::unique_ptr<ComponentList> listSubtitles() override;
    std::unique_ptr<ComponentList> listTeletext() override;
    std::unique_ptr<ComponentList> listVbi() override;
    std::unique_ptr<ComponentList> listConditionalAccess() override;
    std::unique_ptr<ComponentList> listSoftwareUpdates() override;
    std::unique_ptr<ComponentList> listMetadata() override;
    std::unique_ptr<ComponentList> listMheg5() override;
    std::unique_ptr<ComponentList> listGuidePlus() override;
    std::unique_ptr<ComponentList> listHbbTv() override;
    std::unique_ptr<ComponentList> listAudio() override;
    // Always an empty list.
    std::unique_ptr<ComponentList> listOther();

    size_t componentCount() const { return components_.size(); }
    const ProgramComponent* component(size_t index) const
    {
        return index < components_.size() ? components_[index].get() : nullptr;
    }
    // The stream name handed to the factory: the kept input name from its last '/' on.
    const std::string& factoryStreamName() const { return factoryName_; }
    // Where the rows of the components' handlers wait until each handler has stopped.
    const HeldRowStore& heldRows() const { return factory_.heldRows(); }

private:
    void ecmStep(DescriptorIterator* caDescriptors, uint16_t programNumber);
    bool hasComponentFor(uint16_t pid, uint16_t programNumber) const;
    bool hasComponentOn(uint16_t pid) const;
    // Starts and keeps a component (made only when there is room for it).
    void keep(std::unique_ptr<ProgramComponent> component);
    bool full() const { return components_.size() >= kMaxComponents; }
    std::unique_ptr<ComponentList> collect(std::unique_ptr<ComponentList> (ProgramComponent::*records)());

    ComponentFactory factory_;
    std::string name_;
    std::string factoryName_;
    std::vector<std::unique_ptr<ProgramComponent>> components_;
};

}  // namespace orv
