#pragma once

// Helpers every list report shares: the stream name form the reports keep, and the label of one
// network of the model.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orv {

class ScanCoverage;

// The text just after the last '/' of path (a pointer into path), or path itself when it holds no
// '/'; null for a null path. A stream read from C:/streams/a.ts is named a.ts.
const char* pathBaseName(const char* path);

// printf-style formatting, cut to at most maxBytes on a UTF-8 character boundary.
std::string formatText(std::size_t maxBytes, const char* pattern, ...) __attribute__((format(printf, 2, 3)));

// The decoded text of a DVB text field (a DvbString, read through getTextAndLength), without its
// terminator; empty for no field, a field without input or a text without characters. Valid until
// the field is decoded again.
template <class Text>
std::string_view decodedText(Text* text)
{
    if (text == nullptr)
        return {};
    uint16_t bytesWithNul = 0;
    const char* decoded = text->getTextAndLength(bytesWithNul);
    if (decoded == nullptr || bytesWithNul <= 1)
        return {};
    return std::string_view(decoded, bytesWithNul - 1u);
}

// The first maxBytes of text at most, cut back to a UTF-8 character boundary.
std::string cutText(std::string_view text, std::size_t maxBytes);

// The comment of a stream handler's row when a Stop kept records of its PIDs from the decoding:
// how many the part read carried and how many of them were not decoded ("12 PES packets, 3 not
// decoded (scan stopped)", what: "PES packets" or "sections"). It stands where a comment would
// call absent what the records not decoded may carry (no pages, no frames, no DII), and is no
// finding of the stream.
std::string notDecodedText(uint32_t records, uint32_t notDecoded, const char* what);

// The one row of a list with nothing to show (ScanCoverage::noneFoundText; coverage null: an input
// read to its end).
std::string noneFoundText(const ScanCoverage* coverage, const char* message);

// The comment of a row whose PID carried nothing of what the row counts (no packet, no PES packet,
// no section): `claim` ("PID not transmitted"), an error. In a stopped scan whose part read did
// not run a PID's period (kPidPeriodMs) after a table first named the PID (pid; the whole part
// read when none is given) the rest of the input may carry it: the comment says what the part read
// held instead ("No PES packets in the 4.8 s read before the scan was stopped", what: "PES
// packets"), and is no error; one that ran it makes the claim of the part read ("PID not
// transmitted in the 12 s read before the scan was stopped"). coverage null: an input read to its
// end.
struct AbsentComment {
    std::string text;
    bool error = true;
};
AbsentComment nothingReadComment(const ScanCoverage* coverage, const char* claim, const char* what,
                                 std::optional<uint16_t> pid = std::nullopt);
// The same for a row whose PID carried part of what the row looks for, but not all of it (a
// carousel's sections without a DII, blocks without a complete module): `claim` ("12 sections, no
// DIIs"), an error; in a stopped scan whose part read did not run a PID's period, the claim of the
// part read ("12 sections, no DIIs in the 0.4 s read before the scan was stopped"), no error.
AbsentComment partReadComment(const ScanCoverage* coverage, const std::string& claim,
                              std::optional<uint16_t> pid = std::nullopt);
// The same for a PID the PSI names that carried no packet ("PID not transmitted").
AbsentComment absentPidComment(const ScanCoverage* coverage, std::optional<uint16_t> pid = std::nullopt);
// Whether the comments above call the PID's absence an error.
bool mayClaimPidMissing(const ScanCoverage* coverage, uint16_t pid);

// A copy of the decoded name, or "(empty name)" when there is none or it has no characters; cut to
// at most maxBytes on a UTF-8 character boundary.
template <class Text>
std::string nameText(Text* name, std::size_t maxBytes)
{
    const std::string_view text = decodedText(name);
    return cutText(text.empty() ? std::string_view("(empty name)") : text, maxBytes);
}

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
    return networkLabel(network->isNetwork(), decodedText(network->getName()), network->getNetworkId(),
                        network->getVersion());
}

}  // namespace orv
