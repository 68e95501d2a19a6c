#pragma once

// Keeps the program components of the input being scanned. A per-table consumer of the SI report
// coordinator: at each PMT it makes, through the ComponentFactory, a component for every selected
// elementary stream that has none yet for its program, and an ECM component for each CA descriptor
// (one per CA_PID and program); at each CAT an EMM component for each CA_PID that has none; each
// component is started as it is made ("Searcher"). A later PMT entry on a stream component's PID
// that is no longer of its kind stops it (whatever its program), and so does a CA descriptor or
// CAT that names its PID (the PID carries sections, which the dump reads); a stopped component
// stays and still counts as present. An EMM or ECM dump is never stopped before the end of the
// input: whatever else a later table names its PID, it reads the sections the PID carries (a
// stream of PES packets asked for on it later is refused its filter, and its row says why). At
// each PMT every component of the program is told whether the PMT
// still lists its PID (a carousel that is not listed gives its places on its PIDs to others). At
// the end of the input the handlers that lag behind the input (the carousels) catch up first, then
// every handler is told to stop and only then is each component stopped in turn, so every handler
// ends its worker and closes its files and none waits for another's worker; the coordinator
// then asks for the records of each list; the components are released when the next input starts.
// The components are kept in the order they were made, which is the order their handlers' rows
// are listed in (HeldRowStore): at the end of the input they stop in that order; one stopped
// before (its PID taken by another kind) lists its rows once every one made before it has stopped.
//
// Every request is served or named. The scan has places for the handlers of 511 components (each
// handler a thread and filters). A place is held only by a component whose handlers run, as each
// component says when asked (ProgramComponent::running): one whose PID would refuse its handler a
// filter is made without handlers or folders (its row says why: "more than 16 section filters on
// PID 0x0100", "more than 16 carousels on PID 0x0100"), and one whose handler was refused at start
// all the same, and one stopped, give their places back to the requests after them. The refusals of
// one PID for one reason are one warning at the end of the input, which counts them and names their
// programs (RefusalRows). A carousel refused so asks again at each later PMT of its program that
// lists it, and is made, in its place in the lists, once its PID and a place would serve it. A
// component asked for while 511 run is made without handlers or folders, and each of its rows says
// why ("all 511 stream handlers in use, none for PID 0x0A01"). The lists name 8,192 components at
// most: the requests past them are counted, by program (and EMM PID), in one "Handler.Limit" row of
// the end of the input, as are those that found every place held.

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/streams/PsiTableConsumer.h"
#include "engine/model/ComponentLists.h"
#include "engine/model/components/ComponentFactory.h"

namespace orv {

class DescriptorIterator;

class ComponentRegistry final : public PsiTableConsumer, public ComponentLists {
public:
    // Components whose handlers the scan runs.
    static constexpr size_t kMaxComponents = 511;
    // Components the lists name, with handlers or not.
    static constexpr size_t kMaxListedComponents = 8192;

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
    // Of them, those whose handlers run, each asked: the places in use.
    size_t placesInUse() const;
    // The requests made without handlers because every place was in use.
    size_t notServedCount() const { return notServed_; }
    const ProgramComponent* component(size_t index) const
    {
        return index < components_.size() ? components_[index].get() : nullptr;
    }
    // The stream name handed to the factory: the kept input name from its last '/' on.
    const std::string& factoryStreamName() const { return factoryName_; }
    // Where the rows of the components' handlers wait until each handler has stopped.
    const HeldRowStore& heldRows() const { return factory_.heldRows(); }

private:
    // Makes the component of one request with make(notServed) and keeps it: with its handlers while
    // a place is free, else without (notServed says why; make may decline). Past the
    // lists' bound only the request's program (-1: its EMM PID) is counted, when `asked` says the
    // factory would have made a component.
    template <class Make, class Asked>
    void request(uint16_t pid, int32_t program, Make&& make, Asked&& asked);
    void ecmStep(DescriptorIterator* caDescriptors, uint16_t programNumber);
    // A carousel of the program on the PID whose PID refused it its filter asks again: it is made
    // anew, in the refused one's place, when the PID and a place would serve it now.
    void askAgain(uint16_t pid, uint16_t programNumber, PmtTable* pmt, PmtStream* entry);
    // Whether a component of the role is on the PID (of the program, but for an EMM component).
    bool hasComponent(uint16_t pid, ComponentRole role, uint16_t programNumber = 0) const;
    // Stops every stream component on the PID that `keeps` does not keep. An EMM or ECM dump is
    // never stopped: it reads the sections its PID carries whatever else a table names the PID.
    template <class Keeps>
    void stopStreamsOn(uint16_t pid, Keeps&& keeps);
    std::unique_ptr<ComponentList> collect(std::unique_ptr<ComponentList> (ProgramComponent::*records)());
    // The warnings of the requests refused their filter (one per PID and reason), and the
    // "Handler.Limit" rows of the input, when a request was not served or not listed.
    void reportLimits() const;

    ComponentFactory factory_;
    std::string name_;
    std::string factoryName_;
    std::vector<std::unique_ptr<ProgramComponent>> components_;
    // Every component by PID.
    std::unordered_map<uint16_t, std::vector<ProgramComponent*>> byPid_;
    // The requests made without handlers because every place was in use.
    size_t notServed_ = 0;
    // Requests past the lists' bound: their programs (ECM and streams) and EMM PIDs, and how many.
    std::bitset<0x10000> unlistedPrograms_;
    std::bitset<0x2000> unlistedEmmPids_;
    size_t unlistedProgramCount_ = 0;
    size_t unlistedEmmPidCount_ = 0;
};

}  // namespace orv
