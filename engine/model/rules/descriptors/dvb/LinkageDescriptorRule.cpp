/*
 * Checks the linkage type, then any private bytes, then whether the linked service can be found
 * through the actual NIT. The type decides which specifier or registry check applies, and also
 * supplies the short name printed in the target row. The three checks are independent, so one
 * descriptor can give several rows.
 */
#include "engine/model/rules/descriptors/dvb/LinkageDescriptorRule.h"

#include <array>

#include "engine/model/store/SITableStore.h"
#include "engine/si/descriptors/DescriptorLoop.h"
#include "engine/si/descriptors/dvb/ServiceListDescriptor.h"
#include "engine/si/registry/DvbRegistry.h"
#include "engine/si/tables/NitTable.h"

namespace orv {

namespace {

constexpr uint8_t kTagServiceList = 0x41;
constexpr uint8_t kTableIdNitActual = 0x40;
constexpr uint8_t kTableIdNitOther = 0x41;

// An inclusive range of linkage types that share one name.
struct LinkageTypeName {
    uint8_t first;
    uint8_t last;
    const char* name;
};

// The short names of the target row; first matching row wins.
constexpr std::array<LinkageTypeName, 16> kLinkageTypeNames{{
    {0x00, 0x00, "Reserved"},
    {0x01, 0x01, "Info Service"},
    {0x02, 0x02, "EPG"},
    {0x03, 0x03, "CA replacement"},
    {0x04, 0x04, "TS"},
    {0x05, 0x05, "Service replacement"},
    {0x06, 0x06, "Data service"},
    {0x07, 0x07, "RCS"},
    {0x08, 0x08, "mobile"},
    {0x09, 0x09, "SSU"},
    {0x0A, 0x0A, "TS"},
    {0x0B, 0x0B, "IP/MAC"},
    {0x0C, 0x0C, "TS"},
    {0x0D, 0x0D, "Event"},
    {0x0E, 0x0E, "Extended event"},
    {0x80, 0xFE, "User Defined"},
}};

// Types that no row covers, 0x0F to 0x7F and 0xFF, fall through to the same name as 0x00.
const char* linkageTypeName(uint8_t linkageType)
{
    for (const LinkageTypeName& row : kLinkageTypeNames)
        if (linkageType >= row.first && linkageType <= row.last)
            return row.name;
    return "Reserved";
}

// 0xFF lies outside the range, so it takes the registry check instead of the specifier check.
constexpr bool isUserDefinedLinkage(uint8_t linkageType) { return linkageType >= 0x80 && linkageType <= 0xFE; }

}  // namespace

void LinkageDescriptorRule::run(ViolationLog& log)
{
    const uint8_t linkageType = descriptor().getLinkageType();
    if (isUserDefinedLinkage(linkageType))
        reportUnscoped<kTypeUnscoped, kTypeIllegalSpecifier>(log, descriptorText(), linkageType);
    else if (registry() == nullptr || !registry()->isBelow15(linkageType))
        report<kTypeUndefined>(log, descriptorText(), linkageType);

    // Private bytes after a type DVB reserves (0x0F to 0x7F) are private data of the specifier.
    uint16_t privateLength = 0;
    if (descriptor().getPrivateData(privateLength) != nullptr && linkageType >= 0x0F && linkageType <= 0x7F)
        reportUnscoped<kPrivateBytesUnscoped, kPrivateBytesIllegalSpecifier>(log, descriptorText());

    // The table that carries the descriptor decides here: linkages in either kind of NIT skip the
    // target lookup.
    const uint8_t tableId = location()->getTableId();
    if (tableId != kTableIdNitActual && tableId != kTableIdNitOther && !targetListed())
        report<kTargetMissing>(log, descriptorText(), linkageTypeName(linkageType), descriptor().getOriginalNetworkId(),
                               descriptor().getTransportStreamId(), descriptor().getServiceId());
}

// Narrows down from the NIT to the transport stream entry, then to its service lists. A missing
// NIT passes since there is nothing to compare with, but a missing entry or list counts as not
// found.
bool LinkageDescriptorRule::targetListed() const
{
    NitTable* nit = store()->getActualNit();
    if (nit == nullptr)
        return true;
    TransportStreamEntry* entry =
        nit->findTransportStream(descriptor().getOriginalNetworkId(), descriptor().getTransportStreamId());
    if (entry == nullptr)
        return false;
    DescriptorIterator* serviceLists = entry->getDescriptorsByTag(kTagServiceList, -1);
    if (serviceLists == nullptr)
        return false;
    // Starts from the first list, wherever the iterator stood.
    serviceLists->rewind();
    while (serviceLists->hasNext()) {
        // The cast gives null for a descriptor of another class, which is then passed over.
        auto* serviceList = dynamic_cast<ServiceListDescriptor*>(serviceLists->next());
        uint8_t serviceType = 0;
        // A return of 0 means the service is listed; the service type itself is not used.
        if (serviceList != nullptr && serviceList->lookupServiceType(descriptor().getServiceId(), serviceType) == 0)
            return true;
    }
    return false;
}

}  // namespace orv
