#pragma once

// Decides, for one PMT entry, whether the scan settings select it and which kind of component it
// is, and builds that component; also builds the EMM and ECM components. The first row of the kind
// table whose classifier test holds decides: when its setting is off, nothing is built (a stream
// with a subtitling and a teletext descriptor gives subtitles or nothing). No row builds video.
//
// The factory keeps the folders its components claimed in the current input (newInput forgets
// them), so that no two handlers of an input share a folder, and the store where the rows of all
// its components' handlers wait until each handler has stopped (HeldRowStore): each handler's
// sink is ranked in the order the factory makes it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/model/classify/ComponentClassifier.h"
#include "engine/model/components/FolderClaims.h"
#include "engine/model/components/ProgramComponent.h"
#include "engine/model/violations/HandlerRefusal.h"
#include "engine/model/violations/HeldRowStore.h"

namespace orv {

class EngineSettings;
class OutputFolders;
class PmtTable;
class StreamClock;
class StreamHandlerFactory;
class ViolationSink;

class ComponentFactory {
public:
    ComponentFactory(StreamHandlerFactory* handlers, OutputFolders* folders, const EngineSettings* settings);

    // The clock by which the EMM and ECM components note where they began to read their PID
    // (borrowed; null: not noted).
    void setStreamClock(const StreamClock* clock) { clock_ = clock; }
    // An input starts: no folder is claimed, and the handlers are told.
    void newInput();
    // A PAT is being handled; the input's first marks where the PMTs that came before it are
    // handled, and with them the EMM and ECM components they name.
    void notePat();
    // The input has ended; the handlers are told before any of them stops.
    void endInput();

    // The component of the entry, or null when the settings decline it, it is of no known kind, or
    // an argument is missing. streamName is what the folder builders take. notServed: why the scan
    // has no place for its handlers ("": it has); the component is then made without them.
    std::unique_ptr<ProgramComponent> createComponent(std::string_view streamName, PmtTable* pmt, PmtStream* entry,
                                                      std::string_view notServed = {});
    std::unique_ptr<ProgramComponent> createEmmComponent(std::string_view streamName, uint16_t caPid,
                                                         uint16_t caSystemId, std::string_view notServed = {});
    std::unique_ptr<ProgramComponent> createEcmComponent(std::string_view streamName, uint16_t caPid,
                                                         uint16_t programNumber, uint16_t caSystemId,
                                                         std::string_view notServed = {});
    // Whether createComponent would make a component of the entry (the settings select its kind).
    bool selects(PmtStream* entry);
    // Where the handlers report (null: nowhere).
    ViolationSink* violationSink() const;

    // Where the rows of the handlers wait.
    const HeldRowStore& heldRows() const { return heldRows_; }
    // The warnings of the input's requests refused their filter before their handlers were made,
    // one per rule, kind, PID and reason, to the handlers' sink.
    void reportRefusals() const { refusals_.report(violationSink()); }
    // Why a carousel on the PID would be refused its filter now (None: it would have it).
    FilterRefusal carouselRefusal(uint16_t pid) const;

private:
    StreamHandlerFactory* handlers_;
    OutputFolders* folders_;
    const EngineSettings* settings_;
    ComponentClassifier classifier_;
    FolderClaims claims_;
    HeldRowStore heldRows_;
    RefusalRows refusals_;
    const StreamClock* clock_ = nullptr;
    std::optional<uint64_t> firstPatAt_;  // of the input
};

}  // namespace orv
