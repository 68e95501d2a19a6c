/*
 * Copies one CRID entry of an EIT event into a record that no longer depends on the table it came
 * from. makeCridRecord gathers the identifiers, the CRID bytes and the raw event name, and the
 * constructor copies them into its own storage; equals then tells whether two records stand for
 * the same CRID on the same event.
 */
#include "engine/model/crids/CridRecord.h"

#include <algorithm>

#include "engine/si/descriptors/dvb/ContentIdentifierDescriptor.h"
#include "engine/si/tables/EitTable.h"
#include "engine/si/text/DvbTextDecoder.h"

namespace orv {

CridRecord::CridRecord(const Identity& identity, uint8_t cridType, uint8_t cridLocation,
                       std::span<const uint8_t> crid, const std::span<const uint8_t>* eventName)
    : identity_(identity),
      cridType_(cridType),
      cridLocation_(cridLocation),
      hasEventName_(eventName != nullptr),
      crid_(reinterpret_cast<const char*>(crid.data()), std::min(crid.size(), kMaxCridBytes))
{
    // hasEventName_ keeps a missing name apart from one of zero bytes, since eventName_ is empty
    // in both cases.
    if (eventName != nullptr)
        eventName_.assign(eventName->begin(), eventName->end());
}

bool CridRecord::equals(const CridRecord& other) const
{
    // Two records without CRID bytes are never equal, even when all their identifiers match.
    return cridType_ == other.cridType_ && identity_.originalNetworkId == other.identity_.originalNetworkId &&
           identity_.transportStreamId == other.identity_.transportStreamId &&
           identity_.serviceId == other.identity_.serviceId && identity_.eventId == other.identity_.eventId &&
           hasCrid() && other.hasCrid() && crid_ == other.crid_;
}

std::unique_ptr<CridRecord> makeCridRecord(const EitTable& eit, EitEvent& event, const ContentIdentifierEntry& entry)
{
    uint16_t length = 0;
    const uint8_t* crid = entry.getCridInside(length);
    const CridRecord::Identity identity{eit.getOriginalNetworkId(), eit.getTransportStreamId(), eit.getServiceId(),
                                        event.getEventId()};
    std::span<const uint8_t> name;
    const DvbString* eventName = event.getEventName();
    if (eventName != nullptr)
        name = eventName->getRawBytes();
    // A null CRID pointer gives an empty span whatever length holds. name is a local, borrowed
    // just while the constructor copies it.
    return std::make_unique<CridRecord>(identity, entry.getCridType(), entry.getCridLocation(),
                                        std::span<const uint8_t>(crid, crid != nullptr ? length : 0),
                                        eventName != nullptr ? &name : nullptr);
}

}  // namespace orv
