#pragma once

// The SI model of one input, as the end-of-input checks, the result list reports and the SI
// exports read it: built from the SITableStore when an input ends, owned by whoever asked for it,
// released after the lists and exports are written. The records live beside their builders; this
// header gathers the lists the store hands over.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/model/crids/CridGroup.h"
#include "engine/model/icons/RctRecord.h"
#include "engine/model/networks/NetworkEntry.h"
#include "engine/model/services/ServiceRecord.h"
#include "engine/model/store/PidUsageMap.h"
#include "engine/model/store/ProgramList.h"

namespace orv {

template <class T>
using ModelList = std::vector<std::unique_ptr<T>>;

// The networks of the input: one NetworkEntry per NIT, in the store's order, then at most one
// UndefinedNetworkEntry for the transport streams that only SDTs describe (NetworkListBuilder).
using NetworkList = ModelList<NetworkEntry>;

// The RCTs of the input with their links and icons (icons/RctRecord.h), and the CRID groups of
// one crid_type (crids/CridGroup.h): ImageIconList and CridGroupList.

}  // namespace orv
