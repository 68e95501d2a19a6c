/*
 * Keeps authority texts at three levels and answers a lookup with the most specific one stored.
 * The setters copy each text through textOf, and lookup returns a view into that copy, so a caller
 * must finish with the view before the same entry is set again or the table is cleared.
 */
#include "engine/model/crids/DefaultAuthorityTable.h"

#include <algorithm>

namespace orv {

std::string DefaultAuthorityTable::textOf(std::span<const uint8_t> text)
{
    return std::string(reinterpret_cast<const char*>(text.data()), std::min(text.size(), kMaxTextBytes));
}

void DefaultAuthorityTable::clear()
{
    services_.clear();
    transportStreams_.clear();
    network_.reset();
}

void DefaultAuthorityTable::setNetworkAuthority(uint16_t /*networkId*/, std::span<const uint8_t> text)
{
    network_ = textOf(text);
}

void DefaultAuthorityTable::setTransportStreamAuthority(uint16_t originalNetworkId, uint16_t transportStreamId,
                                                        std::span<const uint8_t> text)
{
    // With 0 as the service id, network 1 and stream 2 give the key 0x100020000. A service whose
    // id is 0 has that same key but lives in services_, so the two do not collide.
    transportStreams_[serviceKey(originalNetworkId, transportStreamId, 0)] = textOf(text);
}

void DefaultAuthorityTable::setServiceAuthority(uint16_t originalNetworkId, uint16_t transportStreamId,
                                                uint16_t serviceId, std::span<const uint8_t> text)
{
    services_[serviceKey(originalNetworkId, transportStreamId, serviceId)] = textOf(text);
}

std::string_view DefaultAuthorityTable::lookup(uint16_t originalNetworkId, uint16_t transportStreamId,
                                               uint16_t serviceId) const
{
    // A stored empty text counts as found and ends the search at its level.
    if (auto found = services_.find(serviceKey(originalNetworkId, transportStreamId, serviceId));
        found != services_.end())
        return found->second;
    if (auto found = transportStreams_.find(serviceKey(originalNetworkId, transportStreamId, 0));
        found != transportStreams_.end())
        return found->second;
    if (network_)
        return *network_;
    return {};
}

}  // namespace orv
