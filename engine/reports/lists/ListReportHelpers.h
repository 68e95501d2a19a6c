#pragma once

// Helpers every list report shares: the stream name form the reports keep, and the label of one
// network of the model.

#include <cstdint>
#include <string>
#include <string_view>

namespace orv {

// The text just after the last '/' of path (a pointer into path), or path itself when it holds no
// '/'; null for a null path. A stream read from C:/streams/a.ts is named a.ts.
const char* pathBaseName(const char* path);

// Longest network label, in bytes.
inline constexpr std::size_t kMaxNetworkLabelBytes = 511;

// The label of a network entry: "Undefined Network (no NIT)" for the entry that gathers the
// transport streams no NIT describes, else "%s 0x%04X (ver%d)" with the name ("(empty name)" when
// it is empty), network_id and version_number; cut to 511 bytes on a UTF-8 character boundary.
std::string networkLabel(bool isNetwork, std::string_view name, uint16_t networkId, uint8_t version);

// The label of one entry of the network list, read through its operations (isNetwork,
// getNetworkId, getVersion, getName giving the decoded DVB text or null); "Unknown" for no entry.
template <class Network>
std::string networkDisplayName(const Network* network)
{
    if (network == nullptr)
        return "Unknown";
    std::string_view name;
    if (auto* text = network->getName()) {
        uint16_t bytesWithNul = 0;
        const char* decoded = text->getTextAndLength(bytesWithNul);
        if (decoded != nullptr && bytesWithNul > 1)
            name = std::string_view(decoded, bytesWithNul - 1u);
    }
    return networkLabel(network->isNetwork(), name, network->getNetworkId(), network->getVersion());
}

}  // namespace orv
