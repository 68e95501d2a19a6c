#pragma once

// The nine kinds of program component and their constructors. Each stream kind reads the
// parameters of its handlers from the entry's descriptors, claims an output folder for each handler
// (folders never shared, see FolderClaims), makes the handlers through the StreamHandlerFactory and
// sets them up; a handler the factory cannot make leaves its entry without one.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/model/components/ProgramComponent.h"

namespace orv {

class EngineSettings;
class FolderClaims;
class HeldRowStore;
class OutputFolders;
class PmtTable;
class RefusalRows;
class StreamClock;
class StreamHandlerFactory;

// What a kind is built with.
struct ComponentContext {
    StreamHandlerFactory& handlers;
    const OutputFolders& folders;
    FolderClaims& claims;
    // The stream name the folder builders take (what follows its '/').
    std::string_view streamName;
    // Where the stream is when a component starts (null: not known).
    const StreamClock* clock = nullptr;
    // Where the input's first PAT was handled (none: not yet, or not known).
    std::optional<uint64_t> firstPatAt = {};
    // Where the rows of the handlers wait until they stop (null: the handlers get no sink).
    HeldRowStore* heldRows = nullptr;
    // Why the scan has no place for the component's handlers ("": it has): the component is made
    // without handlers, sinks or folders, and each of its records says why.
    std::string_view notServed = {};
    // Where the requests refused before their handlers are made are noted, to be said once per
    // PID and reason (null: each is said at once, to the factory's sink).
    RefusalRows* refusals = nullptr;
};

// Entries at most, per kind.
inline constexpr size_t kMaxLanguageEntries = 32;
inline constexpr size_t kMaxCarouselEntries = 16;
inline constexpr size_t kMaxDisplayNameBytes = 255;

std::unique_ptr<ProgramComponent> newSubtitleComponent(const ComponentContext& context, PmtTable& pmt,
                                                       PmtStream& entry);
std::unique_ptr<ProgramComponent> newTeletextComponent(const ComponentContext& context, PmtTable& pmt,
                                                       PmtStream& entry);
std::unique_ptr<ProgramComponent> newVbiComponent(const ComponentContext& context, PmtTable& pmt, PmtStream& entry);
std::unique_ptr<ProgramComponent> newSoftwareUpdateComponent(const ComponentContext& context, PmtTable& pmt,
                                                             PmtStream& entry);
std::unique_ptr<ProgramComponent> newMetadataComponent(const ComponentContext& context, PmtTable& pmt,
                                                       PmtStream& entry, bool decodeFiles);
// GUIDE Plus+ and HbbTV carousels, and the MHEG-5 and MHP ones (neither flag).
std::unique_ptr<ProgramComponent> newObjectCarouselComponent(const ComponentContext& context, PmtTable& pmt,
                                                             PmtStream& entry, bool hbbTv, bool guidePlus,
                                                             bool decodeFiles);
std::unique_ptr<ProgramComponent> newAudioComponent(const ComponentContext& context, PmtTable& pmt,
                                                    PmtStream& entry);
// Without a stream name the component has no dumper and does nothing.
std::unique_ptr<ProgramComponent> newEcmComponent(const ComponentContext& context, uint16_t caPid,
                                                  uint16_t programNumber, uint16_t caSystemId);
std::unique_ptr<ProgramComponent> newEmmComponent(const ComponentContext& context, uint16_t caPid,
                                                  uint16_t caSystemId);

}  // namespace orv
