#pragma once

#include <memory>

#include "engine/model/store/SIModel.h"

namespace orv {

// One component (elementary stream or CA stream) of the component registry, as the list reports
// read it. A record handed out in a list belongs to the list; the handler stays with its component.
class ComponentRecord {
public:
    virtual ~ComponentRecord() = default;
};
using ComponentList = ModelList<ComponentRecord>;

// The component lists of the component registry, asked for when an input ends: each call makes a
// new list that belongs to the caller (null when the registry has none). The coordinator finds
// them on the component registry it is given.
class ComponentLists {
public:
    virtual ~ComponentLists() = default;
    virtual std::unique_ptr<ComponentList> listKindA() = 0;  // subtitles
    virtual std::unique_ptr<ComponentList> listKindB() = 0;  // teletext
    virtual std::unique_ptr<ComponentList> listKindC() = 0;  // VBI
    virtual std::unique_ptr<ComponentList> listKindD() = 0;  // conditional access (EMM, ECM)
    virtual std::unique_ptr<ComponentList> listKindE() = 0;  // software update
    virtual std::unique_ptr<ComponentList> listKindF() = 0;  // metadata
    virtual std::unique_ptr<ComponentList> listKindG() = 0;  // MHEG-5
    virtual std::unique_ptr<ComponentList> listKindH() = 0;  // GUIDE Plus+
    virtual std::unique_ptr<ComponentList> listKindI() = 0;  // HbbTV
    virtual std::unique_ptr<ComponentList> listKindJ() = 0;  // audio
};

}  // namespace orv
