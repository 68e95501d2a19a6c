#pragma once

// The SI model of one input, as the end-of-input checks, the result list reports and the SI
// exports read it: built from the SITableStore when an input ends, owned by whoever asked for it,
// released after the lists and exports are written. Only what those readers need is declared
// here; the builders that make the model implement these records.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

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

// One image icon of an RCT.
class ImageIconRecord {
public:
    virtual ~ImageIconRecord() = default;
    virtual uint8_t getIconId() const = 0;
    // The icon cannot be decoded.
    virtual bool hasDecodeError() const = 0;
};

// One RCT received, with its image icons.
class RctRecord {
public:
    virtual ~RctRecord() = default;
    virtual uint16_t getProgramNumber() const = 0;
    virtual uint8_t getVersion() const = 0;
    virtual size_t getIconCount() const = 0;
    virtual const ImageIconRecord* getIcon(size_t index) const = 0;
};
using ImageIconList = ModelList<RctRecord>;

// One distinct CRID with the events that carried it.
class CridGroup {
public:
    virtual ~CridGroup() = default;
    virtual const char* getText() const = 0;
};
using CridGroupList = ModelList<CridGroup>;

}  // namespace orv
