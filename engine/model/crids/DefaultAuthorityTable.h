#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace orv {

// The default authorities (default_authority_descriptor, TS 102 323) of one input, by service,
// by transport stream and for the network, that complete a CRID which does not carry its own
// authority. A service's authority wins over its transport stream's, which wins over the network's.
//
// There is one network-level authority for the whole table: the last one stored, whatever its
// network_id. Each text is kept with its length (at most kMaxTextBytes, the rest cut); storing
// under a key that holds a text replaces it whole, so a shorter text does not keep the longer
// one's tail.
class DefaultAuthorityTable {
public:
    static constexpr std::size_t kMaxTextBytes = 255;

    void clear();
    void setNetworkAuthority(uint16_t networkId, std::span<const uint8_t> text);
    void setTransportStreamAuthority(uint16_t originalNetworkId, uint16_t transportStreamId,
                                     std::span<const uint8_t> text);
    void setServiceAuthority(uint16_t originalNetworkId, uint16_t transportStreamId, uint16_t serviceId,
                             std::span<const uint8_t> text);

    // The authority of the service, else of its transport stream, else of the network; empty when
    // none is known. The text lives in the table until it is changed or cleared.
    std::string_view lookup(uint16_t originalNetworkId, uint16_t transportStreamId, uint16_t serviceId) const;

private:
    static uint64_t serviceKey(uint16_t originalNetworkId, uint16_t transportStreamId, uint16_t serviceId)
    {
        return (uint64_t{originalNetworkId} << 32) | (uint64_t{transportStreamId} << 16) | serviceId;
    }
    static std::string textOf(std::span<const uint8_t> text);

    std::unordered_map<uint64_t, std::string> services_;
    std::unordered_map<uint64_t, std::string> transportStreams_;
    std::optional<std::string> network_;
};

}  // namespace orv
