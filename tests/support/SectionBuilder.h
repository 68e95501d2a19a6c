#pragma once

// Builds PSI/SI sections for test fixtures: the long form (section_syntax_indicator 1, with the
// version/section numbers and a CRC_32 computed here, independently of the engine's CRC code),
// the short form (TDT, private sections), the common DVB tables, descriptors and multi-section
// sub-tables, plus the faults a stream can carry (bad CRC, truncated section).

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace orv::test {

using Bytes = std::vector<uint8_t>;

// Bit-by-bit CRC-32/MPEG-2 (a reference kept apart from the engine's table-driven one).
uint32_t referenceCrc32(std::span<const uint8_t> data);

// The fields of a long-form section header after section_length.
struct SectionHeader {
    uint8_t tableId = 0;
    uint16_t tableIdExtension = 0;
    uint8_t version = 0;
    bool currentNext = true;
    uint8_t sectionNumber = 0;
    uint8_t lastSectionNumber = 0;
    bool privateIndicator = false;
};

// Long-form section: header, body, CRC_32.
Bytes longSection(const SectionHeader& header, std::span<const uint8_t> body);
// Short-form section (section_syntax_indicator 0): table_id, section_length, body; withCrc adds a
// CRC_32 after the body (the TOT carries one).
Bytes shortSection(uint8_t tableId, std::span<const uint8_t> body, bool privateIndicator = false,
                   bool withCrc = false);

// A sub-table of several sections: one section per body, section_number 0.., last_section_number
// set on all of them; the other fields come from header.
std::vector<Bytes> subTable(const SectionHeader& header, const std::vector<Bytes>& bodies);

// Faults.
void corruptCrc(Bytes& section);                  // flips a bit of the CRC_32 field
Bytes truncated(const Bytes& section, size_t n);  // keeps the first n bytes (section_length unchanged)
// Rewrites the CRC_32 of a long-form section after a test changed its bytes.
void fixCrc(Bytes& section);

// Byte helpers for bodies.
void put8(Bytes& out, uint32_t v);
void put16(Bytes& out, uint32_t v);
void put24(Bytes& out, uint32_t v);
void put32(Bytes& out, uint32_t v);
void putBytes(Bytes& out, std::span<const uint8_t> bytes);
// 4 reserved bits (all 1) + 12-bit length, then the bytes: a descriptor loop.
void putLoop(Bytes& out, std::span<const uint8_t> loop);

// Descriptors.
Bytes descriptor(uint8_t tag, std::span<const uint8_t> body);
// Stuffing descriptors (tag 0x42) of `bytes` bytes in all, each at most 257 (a single byte that no
// descriptor can take is left out).
Bytes stuffingDescriptors(size_t bytes);
Bytes concat(std::initializer_list<Bytes> parts);
Bytes serviceDescriptor(uint8_t serviceType, std::string_view provider, std::string_view name);
Bytes networkNameDescriptor(std::string_view name);
Bytes shortEventDescriptor(std::string_view language, std::string_view name, std::string_view text);
Bytes caDescriptor(uint16_t caSystemId, uint16_t caPid);

// Times: a 40-bit UTC_time (16-bit MJD + 6 BCD digits) and a 24-bit BCD duration.
uint64_t utcTime(int year, int month, int day, int hour, int minute, int second);
uint32_t bcdDuration(int hours, int minutes, int seconds);

// Tables. `header` supplies version, numbering and current_next; table_id and
// table_id_extension are set by the function.
struct PatEntry {
    uint16_t programNumber;
    uint16_t pid;  // network_PID when programNumber is 0
};
Bytes pat(uint16_t transportStreamId, const std::vector<PatEntry>& programs, SectionHeader header = {});
// A PAT of any size: as many sections as its entries need (250 to a section; one holds at most 253).
std::vector<Bytes> patSections(uint16_t transportStreamId, const std::vector<PatEntry>& programs,
                               SectionHeader header = {});
Bytes cat(const Bytes& descriptors, SectionHeader header = {});
// An AIT of one application (organisation 0x17, control code 1, no descriptors).
Bytes ait(uint16_t applicationType, uint16_t applicationId, SectionHeader header = {});

struct PmtStream {
    uint8_t streamType;
    uint16_t pid;
    Bytes descriptors{};
};
Bytes pmt(uint16_t programNumber, uint16_t pcrPid, const Bytes& programInfo,
          const std::vector<PmtStream>& streams, SectionHeader header = {});

struct TransportStreamEntry {
    uint16_t transportStreamId;
    uint16_t originalNetworkId;
    Bytes descriptors{};
};
Bytes nit(bool actual, uint16_t networkId, const Bytes& networkDescriptors,
          const std::vector<TransportStreamEntry>& streams, SectionHeader header = {});
Bytes bat(uint16_t bouquetId, const Bytes& bouquetDescriptors,
          const std::vector<TransportStreamEntry>& streams, SectionHeader header = {});

struct SdtService {
    uint16_t serviceId;
    bool eitSchedule = false;
    bool eitPresentFollowing = true;
    uint8_t runningStatus = 4;
    bool freeCaMode = false;
    Bytes descriptors{};
};
Bytes sdt(bool actual, uint16_t transportStreamId, uint16_t originalNetworkId,
          const std::vector<SdtService>& services, SectionHeader header = {});

struct EitEvent {
    uint16_t eventId;
    uint64_t startTime;  // utcTime(...)
    uint32_t duration;   // bcdDuration(...)
    uint8_t runningStatus = 4;
    bool freeCaMode = false;
    Bytes descriptors{};
};
// tableId 0x4E/0x4F (present/following) or 0x50..0x6F (schedule).
Bytes eit(uint8_t tableId, uint16_t serviceId, uint16_t transportStreamId, uint16_t originalNetworkId,
          const std::vector<EitEvent>& events, SectionHeader header = {},
          uint8_t segmentLastSectionNumber = 0xFF, uint8_t lastTableId = 0);

Bytes tdt(uint64_t utc);
Bytes tot(uint64_t utc, const Bytes& descriptors);

// Any private section: long form when header is given with tableIdExtension etc., or a short
// section of the given total length filled with a counting pattern.
Bytes privateLongSection(const SectionHeader& header, size_t totalLength);
Bytes privateShortSection(uint8_t tableId, size_t totalLength);

// PES packet: start code, stream_id, PES_packet_length (0 when unbounded or when the packet is
// longer than 65535 + 6), and for stream ids with the optional header a minimal header with an
// optional 33-bit PTS, then the payload.
Bytes pesPacket(uint8_t streamId, std::span<const uint8_t> payload, bool unbounded = false,
                int64_t pts = -1);
// PES packet of exactly totalLength bytes (>= 9), bounded unless unbounded is set.
Bytes pesOfLength(uint8_t streamId, size_t totalLength, bool unbounded = false);

} // namespace orv::test
