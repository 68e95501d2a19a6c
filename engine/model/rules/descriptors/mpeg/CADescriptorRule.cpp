/*
 * Runs four independent checks, so one descriptor can give several rows. Two of them look outside
 * the descriptor, and they treat a missing source differently: without a CAT the system ID passes,
 * while without a registry it is reported.
 */
#include "engine/model/rules/descriptors/mpeg/CADescriptorRule.h"

#include "engine/model/store/SITableStore.h"
#include "engine/si/descriptors/DescriptorLoop.h"
#include "engine/si/registry/DvbRegistry.h"
#include "engine/si/tables/CatTable.h"

namespace orv {

namespace {

constexpr uint8_t kTableIdCat = 0x01;
constexpr uint8_t kTagCa = 0x09;
constexpr uint16_t kFirstUsablePid = 0x0011;
constexpr uint16_t kLastUsablePid = 0x1FFE;

}  // namespace

void CADescriptorRule::run(ViolationLog& log)
{
    const uint16_t caSystemId = descriptor().getCaSystemId();
    const uint16_t caPid = descriptor().getCaPid();
    // A short descriptor is still checked further: a CA_PID that defaults to 0xFFFF lies above
    // 0x1FFE, so it gets a PID row as well.
    if (length() < 4)
        report<kLength>(log, descriptorText(), length());
    if (caPid < kFirstUsablePid || caPid > kLastUsablePid) {
        if (location()->getTableId() == kTableIdCat)
            report<kEmmPidReserved>(log, descriptorText(), caPid);
        else
            report<kEcmPidReserved>(log, descriptorText(), caPid);
    }
    if (!catListsSystem(caSystemId))
        report<kNotInCat>(log, descriptorText(), caSystemId);
    if (registry() == nullptr || !registry()->isKnownCASystemId(caSystemId))
        report<kSystemReserved>(log, descriptorText(), caSystemId);
}

bool CADescriptorRule::catListsSystem(uint16_t caSystemId) const
{
    CatTable* cat = store() != nullptr ? store()->getCat() : nullptr;
    if (cat == nullptr)
        return true;
    DescriptorIterator* announced = cat->getDescriptorsByTag(kTagCa, -1);
    // Unlike a missing CAT, a stored CAT without CA descriptors counts as not listing the system.
    if (announced == nullptr)
        return false;
    announced->rewind();
    while (announced->hasNext()) {
        // An entry that is not a CADescriptor casts to null and is passed over.
        auto* ca = dynamic_cast<CADescriptor*>(announced->next());
        if (ca != nullptr && ca->getCaSystemId() == caSystemId)
            return true;
    }
    return false;
}

}  // namespace orv
