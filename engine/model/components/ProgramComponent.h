#pragma once

// One stream a program component decodes beyond the SI (subtitles, teletext, VBI, audio, a DSM-CC
// carousel) or one EMM or ECM PID, with the stream handlers it owns. Built by the ComponentFactory,
// kept by the ComponentRegistry: started once when it is built, stopped once (at the end of the
// input, or, for a stream, when a later table names its PID as something else), never started
// again, and released (destroyed: it stops and releases every handler) when the next input begins.
//
// Each record operation returns a new list with one record per entry of the component, or null
// when the component has no entry for that list; a kind answers only its own lists.

#include <cstdint>
#include <memory>

#include "engine/model/ComponentLists.h"

namespace orv {

class PmtStream;

// What a component reads of its PID: an elementary stream a PMT lists, or the sections of the PID
// a CAT names for EMMs or a program's CA descriptor for ECMs.
enum class ComponentRole : uint8_t { Stream, Emm, Ecm };

class ProgramComponent {
public:
    virtual ~ProgramComponent() = default;

    // Starts every handler, in entry order (once; later calls do nothing).
    virtual void start() = 0;
    // Tells every started handler to end, without waiting for any (see
    // SubtitleHandlerPort::beginStop); stop() then joins them. Nothing once stopped.
    virtual void beginStop() = 0;
    // Stops every started handler, in entry order (once; later calls do nothing).
    virtual void stop() = 0;
    // Whether a handler of the component runs: started with its filter and not stopped. Only such
    // a component holds one of the scan's places for handlers; one whose every handler was refused
    // its filter at start, or that was made without handlers, or that has stopped, holds none (and
    // never runs again).
    virtual bool running() const = 0;
    // The elementary PID, or the CA_PID for EMM and ECM.
    virtual uint16_t getPid() const = 0;
    // The program_number; false (and 0) for an EMM component.
    virtual bool getProgramNumber(uint16_t& programNumber) const = 0;
    virtual ComponentRole role() const { return ComponentRole::Stream; }
    // Whether a PMT entry is still of this kind (asked of streams only).
    virtual bool accepts(PmtStream* entry) = 0;
    // Whether the latest PMT of the component's program lists its elementary PID (told at every
    // PMT of the program). A carousel that is not listed gives its places on its PIDs to the
    // carousels of other programs until it is listed again; the other kinds go on as they were.
    virtual void setListed(bool listed) { (void)listed; }
    // A carousel whose every handler its PID refused a filter when asked for: why (it holds no
    // place, but asks again at each PMT of its program that lists it, see ComponentRegistry); ""
    // for one that was not, and for every other kind.
    virtual std::string refusedItsPid() const { return {}; }
    // The carousel made when one refused asked again: its records say why it was refused before.
    virtual void keepEarlierRefusal(const std::string& why) { (void)why; }

    virtual std::unique_ptr<ComponentList> getSubtitleRecords() { return nullptr; }
    virtual std::unique_ptr<ComponentList> getTeletextRecords() { return nullptr; }
    virtual std::unique_ptr<ComponentList> getVbiRecords() { return nullptr; }
    virtual std::unique_ptr<ComponentList> getCaRecords() { return nullptr; }
    virtual std::unique_ptr<ComponentList> getSoftwareUpdateRecords() { return nullptr; }
    virtual std::unique_ptr<ComponentList> getMetadataRecords() { return nullptr; }
    // MHEG-5 and MHP object carousels.
    virtual std::unique_ptr<ComponentList> getMheg5Records() { return nullptr; }
    virtual std::unique_ptr<ComponentList> getGuidePlusRecords() { return nullptr; }
    virtual std::unique_ptr<ComponentList> getHbbTvRecords() { return nullptr; }
    virtual std::unique_ptr<ComponentList> getAudioRecords() { return nullptr; }
    // No kind has other records.
    std::unique_ptr<ComponentList> getOtherRecords() { return nullptr; }
};

}  // namespace orv
