#pragma once

#include <array>
#include <cstdint>

#include "engine/core/engine/WorkAfterAbort.h"
#include "engine/model/rules/RuleFormat.h"

namespace orv {

class RuleLocation;
class SITableStore;
class ViolationLog;
struct NitView;

// The checks of the NIT rule about the services a NIT carries: the logical channel numbers it
// assigns, its service lists against the SDTs, the service attribute signalling, and the
// transport streams, services and LCNs that appear, disappear or move between two versions of
// the same network's NIT. The NIT rule runs each at its own place in its order of checks.

struct NitServiceRows {
    enum Row : uint8_t {
        MultiplexRemoval,
        ServiceRemoval,
        MultiplexAddition,
        ServiceAddition,
        LcnDescriptorOmitted,
        LcnUndefined,
        LcnMultipleServices,
        ServiceAttributesMissing,
        LcnNotInServiceList,
        ServiceTypeDiffers,
        ServiceListOmitsService,
        LcnDescriptorOmitsService,
        LcnAddition,
        LcnMovedTransport,
        LcnMovedService,
        LcnMovedTransportAndService,
        StandardLcnMissing,
        Count
    };
};

inline constexpr std::array<RuleFormat, NitServiceRows::Count> kNitServiceFormats{{
    {"NIT.MultiplexRemoval", 3,
     "%s removes Transport ID 0x%04X from NIT (%d services removed)", FindingList::DynamicChanges},
    {"NIT.ServiceRemoval", 3, "%s removes Service %d assigned LCN %d", FindingList::DynamicChanges},
    {"NIT.MultiplexAddition", 3, "%s adds Transport ID 0x%04X to NIT (%d new services)", FindingList::DynamicChanges},
    {"NIT.ServiceAddition", 3, "%s adds Service %d assigned LCN %d", FindingList::DynamicChanges},
    {"NIT.LCNAssignment", 0, "%s Transport (0x%04X) omits a standard LCN descriptor"},
    {"NIT.LCNAssignment", 0,
     "%s Transport (0x%04X) LCN Descriptor (0x%02X) assigns service (%d) an undefined LCN (0)"},
    {"NIT.LCNAssignment", 0,
     "%s Transport (0x%04X) LCN Descriptor (0x%02X) assigns LCN (%d) to multiple services (%d) and (%d)"},
    {"NIT.ServiceAttributes", 3, "%s assigns service %d LCN(%d) missing service attribute flags"},
    {"NIT.LCNAssignment", 3,
     "%s has unecessary LCN assignment for service %d not in service list"},
    {"NIT.DescriptorError", 0,
     "%s Transport (0x%04X) descriptor (0x%02X) Service %d service_type (0x%02X) different to SDT (0x%02X)"},
    {"NIT.MissingService", 3,
     "%s Transport (0x%04X) Service List Descriptor (0x%02X) omits SDT Service %d"},
    {"NIT.LCNAssignment", 0,
     "%s transport (0x%04X) omits standard LCN assignment for SDT service %d"},
    {"NIT.ServiceMoved", 3, "%s LCN %d addition assigned ServiceId %d", FindingList::DynamicChanges},
    {"NIT.ServiceMoved", 3,
     "%s LCN %d moved to Transport ID 0x%04X keeping same serviceId %d", FindingList::DynamicChanges},
    {"NIT.ServiceMoved", 3, "%s LCN %d moved to ServiceId %d", FindingList::DynamicChanges},
    {"NIT.ServiceMoved", 3,
     "%s LCN %d moved to Transport ID 0x%04X and changed ServiceId %d", FindingList::DynamicChanges},
    {"NIT.LCNAssignment", 0,
     "%s transport (0x%04X) omits standard LCN assignment for SDT service %d"},
}};

// What every check is given. previous is the previous NIT of the same network_id (null for the
// first one); the SDTs come from the store; networkIdClass is DvbRegistry::networkIdClass of the
// new NIT's network_id (3 satellite).
struct NitServiceCheckContext {
    const NitView& nit;
    const NitView* previous;
    RuleLocation& location;
    ViolationLog* log;
    SITableStore* store;
    int networkIdClass;
    // Asked before each service of a stored SDT the checks walk (null: all are); what it stops
    // is not judged.
    WorkAfterAbort* work = nullptr;
};

// Transport streams of the previous NIT that the new one lacks, with their LCN entries.
void checkMultiplexRemovals(const NitServiceCheckContext& context);
// Transport streams of the new NIT that the previous one lacked, with their LCN entries.
void checkMultiplexAdditions(const NitServiceCheckContext& context);
// Not on a satellite network: entries without a logical_channel_descriptor.
void checkLcnDescriptorPresence(const NitServiceCheckContext& context);
// LCN 0, and one number given to two services anywhere in the NIT.
void checkLcnValues(const NitServiceCheckContext& context);
// Services with an LCN but no service attributes, where the entry carries attributes at all.
void checkServiceAttributes(const NitServiceCheckContext& context);
// Per entry: LCNs of services its service lists lack, then each service of the SDT of that
// transport stream against the service lists and the logical_channel_descriptors.
void checkLcnsAgainstServiceLists(const NitServiceCheckContext& context);
// LCNs added or moved against the previous NIT.
void checkServiceMoves(const NitServiceCheckContext& context);
// Not on a satellite network: each SDT service against the service lists again, then whether
// any logical_channel_descriptor of its entry gives it a number.
void checkStandardLcns(const NitServiceCheckContext& context);

}  // namespace orv
