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
