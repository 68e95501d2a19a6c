/*
 * Checks the language and text of each entry, then looks for the component tag in the service's
 * stored PMT.
 */
#include "engine/model/rules/descriptors/dvb/MultilingualComponentDescriptorRule.h"

#include "engine/model/store/SITableStore.h"
#include "engine/si/tables/PmtTable.h"

namespace orv {

void MultilingualComponentDescriptorRule::run(ViolationLog& log)
{
    // Without a registry the entries are skipped, but the PMT test below still runs.
    if (registry() != nullptr) {
        restart();
        for (; descriptor().hasEntry(); descriptor().next()) {
            char code[3] = {};
            if (!isLanguage(descriptor().getLanguage(code), code))
                report<kLanguage>(log, descriptorText());
            checkText(log, descriptor().getText(), kTextComponentText, "multilingual component name (%c%c%c)", code);
        }
    }
    const uint8_t componentTag = descriptor().getComponentTag();
    if (!pmtCarriesComponent(componentTag))
        report<kNotInPmt>(log, descriptorText(), componentTag);
}

bool MultilingualComponentDescriptorRule::pmtCarriesComponent(uint8_t componentTag) const
{
    // Passes when the test does not apply, and keeps the store from being used when null.
    if (location()->getFlag() == 0 || store() == nullptr)
        return true;
    PmtTable* pmt = store()->findPmt(location()->getServiceId());
    // A service with no stored PMT also passes, as its components are unknown.
    return pmt == nullptr || pmt->findStreamByComponentTag(componentTag) != nullptr;
}

}  // namespace orv
