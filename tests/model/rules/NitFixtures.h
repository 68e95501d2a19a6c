#pragma once

// NIT fixtures for the NIT rule tests: the descriptors a NIT carries, written field by field, and
// the tables (NIT, PAT, PMT, SDT) a case stores beside the NIT it checks.

#include <memory>
#include <string_view>
#include <vector>

#include "engine/si/tables/NitTable.h"
#include "engine/si/tables/PatTable.h"
#include "engine/si/tables/PmtTable.h"
#include "engine/si/tables/SdtTable.h"
#include "si/tables/TestSectionSet.h"
#include "support/SectionBuilder.h"

namespace orv::test::nit_fixtures {

// satellite_delivery_system_descriptor: frequency and symbol_rate as their BCD digits.
inline Bytes satellite(uint32_t frequencyBcd = 0x01174950, uint32_t symbolRateBcd = 0x0275000)
{
    Bytes body;
    put32(body, frequencyBcd);            // frequency, 10 kHz units
    put16(body, 0x0192);                  // orbital_position 19.2
    put8(body, 0x81);                     // west_east_flag 1, polarization 0, DVB-S
    put32(body, (symbolRateBcd << 4) | 3);  // symbol_rate, FEC_inner 3/4
    return descriptor(0x43, body);
}

// cable_delivery_system_descriptor, 346 MHz 64-QAM 6.9 Msymbol/s.
inline Bytes cable()
{
    Bytes body;
    put32(body, 0x03460000);  // frequency
    put16(body, 0xFFF2);      // reserved, FEC_outer 2
    put8(body, 0x03);         // modulation 64-QAM
    put32(body, 0x00690003);  // symbol_rate, FEC_inner
    return descriptor(0x44, body);
}

// terrestrial_delivery_system_descriptor, 8 MHz.
inline Bytes terrestrial()
{
    Bytes body;
    put32(body, 0x03D40900);  // centre_frequency, 10 Hz units
    put8(body, 0x1F);         // bandwidth 8 MHz, priority, time slicing, MPE-FEC
    put8(body, 0x80);         // constellation, hierarchy, code rate
    put8(body, 0x00);
    put32(body, 0xFFFFFFFF);  // reserved
    return descriptor(0x5A, body);
}

inline Bytes linkage(uint16_t transportStreamId, uint16_t originalNetworkId, uint16_t serviceId, uint8_t type)
{
    Bytes body;
    put16(body, transportStreamId);
    put16(body, originalNetworkId);
    put16(body, serviceId);
    put8(body, type);  // linkage_type
    return descriptor(0x4A, body);
}

struct Listed {
    uint16_t serviceId;
    uint8_t serviceType;
};

inline Bytes serviceList(const std::vector<Listed>& services)
{
    Bytes body;
    for (const Listed& s : services) {
        put16(body, s.serviceId);
        put8(body, s.serviceType);
    }
    return descriptor(0x41, body);
}

struct Lcn {
    uint16_t serviceId;
    uint16_t number;
};

// logical_channel_descriptor (0x83), visible_service_flag set.
inline Bytes lcns(const std::vector<Lcn>& entries)
{
    Bytes body;
    for (const Lcn& e : entries) {
        put16(body, e.serviceId);
        put16(body, 0xFC00 | (e.number & 0x3FF));
    }
    return descriptor(0x83, body);
}

// service_attribute_descriptor (0x86, UK D-Book): numeric selection and visible flags set.
inline Bytes serviceAttributes(const std::vector<uint16_t>& serviceIds)
{
    Bytes body;
    for (uint16_t id : serviceIds) {
        put16(body, id);
        put8(body, 0xFF);
    }
    return descriptor(0x86, body);
}

inline Bytes specifier(uint32_t value, uint8_t tag = 0x5F)
{
    Bytes body;
    put32(body, value);
    return descriptor(tag, body);
}

// FTA_content_management_descriptor with its one flags byte.
inline Bytes contentManagement(uint8_t flags)
{
    return descriptor(0x7E, Bytes{flags});
}

struct Change {
    uint8_t messageId;
    bool invariant = false;
    uint16_t invariantOriginalNetworkId = 0;
    uint16_t invariantTransportStreamId = 0;
};

// network_change_notify_descriptor: one cell with the changes given.
inline Bytes networkChangeNotify(const std::vector<Change>& changes)
{
    Bytes loop;
    uint8_t changeId = 1;
    for (const Change& c : changes) {
        put8(loop, changeId++);                              // network_change_id
        put8(loop, 0);                                       // network_change_version
        putBytes(loop, Bytes{0xE8, 0x4C, 0x12, 0x00, 0x00});  // start_time_of_change
        put24(loop, 0x003000);                               // change_duration
        put8(loop, (c.invariant ? 0x10 : 0x00) | 0x01);      // receiver_category, invariant_ts_present, change_type
        put8(loop, c.messageId);
        if (c.invariant) {
            put16(loop, c.invariantTransportStreamId);
            put16(loop, c.invariantOriginalNetworkId);
        }
    }
    Bytes body{0x07};  // descriptor_tag_extension
    put16(body, 0x0001);  // cell_id
    put8(body, static_cast<uint32_t>(loop.size()));
    putBytes(body, loop);
    return descriptor(0x7F, body);
}

inline Bytes message(uint8_t messageId, std::string_view text)
{
    Bytes body{0x08, messageId, 'e', 'n', 'g'};
    putBytes(body, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    return descriptor(0x7F, body);
}

struct NitSpec {
    bool actual = true;
    uint16_t networkId = 0x0001;
    uint8_t version = 1;
    Bytes first{};
    std::vector<TransportStreamEntry> entries{};
    // Sections received of the sub-table (the last_section_number says one more when set).
    bool missingSection = false;
};

inline std::unique_ptr<NitTable> makeNit(const NitSpec& spec)
{
    SectionHeader header;
    header.version = spec.version;
    header.lastSectionNumber = spec.missingSection ? 1 : 0;
    TestSectionSet sections(0x10, {nit(spec.actual, spec.networkId, spec.first, spec.entries, header)});
    return std::make_unique<NitTable>(sections, nullptr, nullptr);
}

inline std::unique_ptr<PatTable> makePat(uint16_t transportStreamId, const std::vector<PatEntry>& programs)
{
    TestSectionSet sections(0x00, {pat(transportStreamId, programs)});
    return std::make_unique<PatTable>(sections);
}

inline std::unique_ptr<PmtTable> makeProgram(uint16_t programNumber, const std::vector<PmtStream>& streams,
                                             uint16_t pid = 0x100)
{
    TestSectionSet sections(pid, {pmt(programNumber, 0x1FFF, {}, streams)});
    return std::make_unique<PmtTable>(sections, nullptr);
}

inline std::unique_ptr<SdtTable> makeSdt(uint16_t transportStreamId, const std::vector<SdtService>& services,
                                         bool actual = true, uint8_t version = 1)
{
    SectionHeader header;
    header.version = version;
    TestSectionSet sections(0x11, {sdt(actual, transportStreamId, 0x233A, services, header)});
    return std::make_unique<SdtTable>(sections, nullptr);
}

// A software update carousel stream: DSM-CC type B with data_broadcast_id 0x000A.
inline PmtStream ssuStream(uint16_t pid)
{
    return {0x0B, pid, descriptor(0x66, Bytes{0x00, 0x0A})};
}

}  // namespace orv::test::nit_fixtures
