#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/engine/WorkAfterAbort.h"
#include "engine/model/events/EventTableStore.h"
#include "engine/model/store/SIModel.h"

namespace orv {

class EitTable;
class RctTable;
class SdtTable;
class NitTable;
class BatTable;

// The collections the SITableStore feeds from tables it does not keep itself: the events of the
// EITs (EventTableStore), the CRIDs of the events with the default authorities of NIT and SDT,
// and the image icons of the RCTs. Each is emptied when the store is cleared.
class CridCollector {
public:
    virtual ~CridCollector() = default;
    // work: asked before each service (null: all are read).
    virtual void collectSdtAuthorities(const SdtTable* sdt, WorkAfterAbort* work = nullptr) = 0;
    virtual void collectNitAuthorities(const NitTable* nit) = 0;
    virtual void collectBatAuthorities(const BatTable* bat) = 0;
    virtual void collectEventCrids(const EitTable* eit) = 0;
    // The groups of crid_type 1, 2 or 3 (index 0, 1, 2): a new list that belongs to the caller.
    virtual std::unique_ptr<CridGroupList> getCridGroups(int index) = 0;
    virtual void reset() = 0;
};

class ImageIconCollector {
public:
    virtual ~ImageIconCollector() = default;
    virtual void addRct(const RctTable* rct) = 0;
    // What was collected since the last call (null when nothing was); a fresh collection follows.
    virtual std::unique_ptr<ImageIconList> takeIcons() = 0;
    virtual void reset() = 0;
};

// The collectors a store is made with; any may be absent.
struct StoreCollectors {
    std::unique_ptr<EventTableStore> events;
    std::unique_ptr<CridCollector> crids;
    std::unique_ptr<ImageIconCollector> imageIcons;
};

}  // namespace orv
