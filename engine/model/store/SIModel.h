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

#include "engine/model/store/PidUsageMap.h"
#include "engine/model/store/ProgramList.h"

namespace orv {

template <class T>
using ModelList = std::vector<std::unique_ptr<T>>;

// One service of a transport stream.
class ServiceRecord {
public:
    virtual ~ServiceRecord() = default;
    virtual uint16_t getServiceId() const = 0;
    // At least one EIT present/following event was received for the service.
    virtual bool hasEitPresentFollowing() const = 0;
    // EIT schedule information was collected for the service.
    virtual bool hasEitSchedule() const = 0;
    // The EIT_present_following_flag and EIT_schedule_flag of its SDT entry.
    virtual bool getEitPresentFollowingFlag() const = 0;
    virtual bool getEitScheduleFlag() const = 0;
};

class TransportStreamRecord {
public:
    virtual ~TransportStreamRecord() = default;
    virtual uint16_t getTransportStreamId() const = 0;
    virtual uint16_t getOriginalNetworkId() const = 0;
    virtual size_t getServiceCount() const = 0;
    virtual const ServiceRecord* getService(size_t index) const = 0;
};

// A network (one per NIT) or a bouquet entry of the network list.
class NetworkEntry {
public:
    virtual ~NetworkEntry() = default;
    // False for a bouquet entry.
    virtual bool isNetwork() const = 0;
    virtual uint16_t getNetworkId() const = 0;
    virtual size_t getTransportStreamCount() const = 0;
    virtual const TransportStreamRecord* getTransportStream(size_t index) const = 0;
};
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
