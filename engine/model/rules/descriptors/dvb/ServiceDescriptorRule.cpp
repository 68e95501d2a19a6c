#include "engine/model/rules/descriptors/dvb/ServiceDescriptorRule.h"

#include "engine/model/rules/descriptors/dvb/ServiceTypes.h"
#include "engine/si/text/DvbTextDecoder.h"

namespace orv {

namespace {

// Bytes of the descriptor besides the two names: service_type and the two length bytes.
constexpr int kFixedBytes = 3;

int rawLengthOf(const DvbString* text) { return text == nullptr ? 0 : text->getRawLength(); }

}  // namespace

void ServiceDescriptorRule::run(ViolationLog& log)
{
    const uint8_t serviceType = descriptor().getServiceType();
    if (isUserDefinedServiceType(serviceType))
        reportUnscoped<kPrivateUnscoped, kPrivateIllegalSpecifier>(log, descriptorText(), serviceType);
    else if (!isDefinedServiceType(registry(), serviceType))
        report<kReserved>(log, descriptorText(), serviceType);

    // Both names come from one text decoder: each is checked and measured before the next.
    DvbString* provider = descriptor().getServiceProviderName();
    checkText(log, provider, kTextServiceProviderName, "service provider name");
    const int providerLength = rawLengthOf(provider);
    DvbString* name = descriptor().getServiceName();
    checkText(log, name, kTextServiceName, "service name");
    const int nameLength = rawLengthOf(name);

    if (length() != kFixedBytes + providerLength + nameLength)
        report<kLength>(log, descriptorText(), length());
}

}  // namespace orv
