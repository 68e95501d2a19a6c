#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/model/store/SIModel.h"

namespace orv {

// The record types (engine/model/components/ComponentRecords.h), one per list.
enum class ComponentRecordKind { Subtitle, Teletext, Ca, SoftwareUpdate, Metadata, Carousel, Audio };

// One entry of a component of the component registry (an elementary stream or a CA stream), as the
// list reports read it: its display name, its PID, and the counts of its stream handler, which the
// typed record of its kind forwards. A record handed out in a list belongs to the list and must be
// released before its component; the handler stays with its component.
class ComponentRecord {
public:
    virtual ~ComponentRecord() = default;
    virtual ComponentRecordKind kind() const = 0;
    // The PID of the component (the CA_PID for EMM and ECM records).
    virtual uint16_t getPid() const = 0;
    virtual std::string getName() const = 0;
    // Why the entry's stream handler was not served, naming the limit: never made ("all 511 stream
    // handlers in use, none for PID 0x0A01"), or refused a filter on its PID ("PID 0x0300 carries
    // sections"); "" when it was served.
    std::string getFilterRefusal() const { return notServed_.empty() ? handlerRefusal() : notServed_; }
    // The entry's handler was never made, for this reason.
    void setNotServed(std::string why) { notServed_ = std::move(why); }

protected:
    // Why the entry's handler found no filter on its PID ("" when it had one, or has no handler).
    virtual std::string handlerRefusal() const { return {}; }

private:
    std::string notServed_;
};
using ComponentList = ModelList<ComponentRecord>;

// The component lists of the component registry, asked for when an input ends: each call makes a
// new list that belongs to the caller (null when the registry has none). The coordinator finds
// them on the component registry it is given.
class ComponentLists {
public:
    virtual ~ComponentLists() = default;
    virtual std::unique_ptr<ComponentList> listSubtitles() = 0;
    virtual std::unique_ptr<ComponentList> listTeletext() = 0;
    virtual std::unique_ptr<ComponentList> listVbi() = 0;
    // EMM and ECM.
    virtual std::unique_ptr<ComponentList> listConditionalAccess() = 0;
    // SSU and OAD.
    virtual std::unique_ptr<ComponentList> listSoftwareUpdates() = 0;
    virtual std::unique_ptr<ComponentList> listMetadata() = 0;
    // MHEG-5 and MHP object carousels.
    virtual std::unique_ptr<ComponentList> listMheg5() = 0;
    virtual std::unique_ptr<ComponentList> listGuidePlus() = 0;
    virtual std::unique_ptr<ComponentList> listHbbTv() = 0;
    virtual std::unique_ptr<ComponentList> listAudio() = 0;
};

}  // namespace orv
