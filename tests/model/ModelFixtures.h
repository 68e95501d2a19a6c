#pragma once

// Table objects and descriptors for the SI model's tests: tables built from the test section
// builder's sections, and the descriptors the model reads, each field named where it is put.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/common/StreamTimeHolder.h"
#include "engine/model/networks/NetworkListBuilder.h"
#include "engine/si/tables/EitTable.h"
#include "engine/si/tables/NitTable.h"
#include "engine/si/tables/PatTable.h"
#include "engine/si/tables/PmtTable.h"
#include "engine/si/tables/SdtTable.h"
#include "reports/TableFixtures.h"
#include "support/SectionBuilder.h"

namespace orv::model {

using test::Bytes;

// Tables of one section each (or of the sections given).
inline std::unique_ptr<NitTable> nitTable(const Bytes& section, uint32_t streamTime = 0)
{
    StreamTimeHolder time;
    time.set(streamTime);
    return newNitTable(testing::FixtureSections(0x10, {section}), nullptr, &time);
}
inline std::unique_ptr<NitTable> nitTable(bool actual, uint16_t networkId, const Bytes& networkDescriptors,
                                          const std::vector<test::TransportStreamEntry>& streams,
                                          uint32_t streamTime = 0)
{
    return nitTable(test::nit(actual, networkId, networkDescriptors, streams), streamTime);
}
inline std::unique_ptr<BatTable> batTable(uint16_t bouquetId, const Bytes& bouquetDescriptors,
                                          const std::vector<test::TransportStreamEntry>& streams)
{
    return newBatTable(testing::FixtureSections(0x11, {test::bat(bouquetId, bouquetDescriptors, streams)}), nullptr);
}
inline std::unique_ptr<SdtTable> sdtTable(bool actual, uint16_t transportStreamId, uint16_t originalNetworkId,
                                          const std::vector<test::SdtService>& services)
{
    return newSdtTable(
        testing::FixtureSections(0x11, {test::sdt(actual, transportStreamId, originalNetworkId, services)}), nullptr);
}
inline std::unique_ptr<PmtTable> pmtTable(uint16_t programNumber, bool scrambled, uint8_t version = 0)
{
    test::SectionHeader header;
    header.version = version;
    const Bytes programInfo = scrambled ? test::caDescriptor(0x0500, 0x1FF0) : Bytes{};
    return std::make_unique<PmtTable>(
        testing::FixtureSections(0x100, {test::pmt(programNumber, 0x101, programInfo, {{0x02, 0x101}}, header)}),
        nullptr);
}
inline std::unique_ptr<PatTable> patTable(uint16_t transportStreamId)
{
    return std::make_unique<PatTable>(testing::FixtureSections(0, {test::pat(transportStreamId, {{1, 0x100}})}));
}

// The tables of one input, kept alive while the network list is built from them (the builder
// reads them); the events come from the store given, which must outlive the list.
struct InputTables {
    std::unique_ptr<PatTable> pat;
    std::vector<std::unique_ptr<NitTable>> nits;
    std::vector<std::unique_ptr<SdtTable>> sdts;
    std::vector<std::unique_ptr<BatTable>> bats;
    std::vector<std::unique_ptr<PmtTable>> pmts;

    std::unique_ptr<NetworkList> build(const EventTableStore* events = nullptr) const
    {
        NetworkListBuilder builder(events);
        builder.reset();
        builder.addPat(pat.get());
        for (const auto& sdt : sdts)
            builder.addSdt(sdt.get());
        for (const auto& nit : nits)
            builder.addNit(nit.get());
        for (const auto& bat : bats)
            builder.addBat(bat.get());
        for (const auto& pmt : pmts)
            builder.addPmt(0, pmt.get());
        return builder.takeList();
    }
};

// Every service of the list (under its networks and its bouquets) learns how its SDT signalled
// it, as the store tells the services of the model it builds at the end of an input.
inline void signalEveryService(const NetworkList& networks, const SdtSignalling& signalling)
{
    const auto signal = [&](ModelIterator<TransportStreamRecord> streams) {
        while (streams.hasNext())
            for (ModelIterator<ServiceRecord> services = streams.next()->services(); services.hasNext();)
                services.next()->setSdtSignalling(signalling);
    };
    for (const auto& entry : networks) {
        signal(entry->transportStreams());
        for (ModelIterator<BouquetRecord> bouquets = entry->bouquets(); bouquets.hasNext();)
            signal(bouquets.next()->transportStreams());
    }
}

// An EIT of one service from its sections: present/following when every section has table_id
// 0x4E/0x4F, else schedule; actual or other as the last section's table_id says, as in the
// collector's store. heldAtEndMs: a present/following table handed on held at the end of the input.
class EitFixture {
public:
    explicit EitFixture(std::vector<Bytes> sections, std::optional<uint64_t> heldAtEndMs = std::nullopt)
        : EitFixture(lastKindOf(sections), std::move(sections), heldAtEndMs)
    {
    }
    std::unique_ptr<EitTable> table(uint16_t originalNetworkId, uint16_t transportStreamId, uint16_t serviceId) const
    {
        return newEitTable(sections_, originalNetworkId, transportStreamId, serviceId, schedule_ ? 2 : 0);
    }

private:
    // By reference: the public constructor reads the kind from the sections before they move.
    EitFixture(uint8_t lastKind, std::vector<Bytes>&& sections, std::optional<uint64_t> heldAtEndMs)
        : schedule_(lastKind >= 2), sections_(0x12, lastKind, std::move(sections), heldAtEndMs)
    {
    }
    // 0 present/following actual, 1 other, 2 schedule actual, 3 other.
    static uint8_t lastKindOf(const std::vector<Bytes>& sections)
    {
        const uint8_t tableId = sections.empty() || sections.back().empty() ? 0x4E : sections.back()[0];
        return tableId == 0x4F ? 1 : tableId >= 0x60 ? 3 : tableId >= 0x50 ? 2 : 0;
    }

    bool schedule_;
    testing::FixtureEitSections sections_;
};

inline std::unique_ptr<EitTable> eitTable(uint8_t tableId, uint16_t originalNetworkId, uint16_t transportStreamId,
                                          uint16_t serviceId, const std::vector<test::EitEvent>& events,
                                          uint8_t version = 0)
{
    test::SectionHeader header;
    header.version = version;
    return EitFixture({test::eit(tableId, serviceId, transportStreamId, originalNetworkId, events, header)})
        .table(originalNetworkId, transportStreamId, serviceId);
}

// Descriptors.
inline Bytes privateDataSpecifier(uint32_t specifier)
{
    Bytes body;
    test::put32(body, specifier);
    return test::descriptor(0x5F, body);
}
inline Bytes ftaContentManagement(bool doNotScramble, uint8_t remoteAccess)
{
    // user_defined 0, reserved 111, do_not_scramble, control_remote_access_over_internet (2),
    // do_not_apply_revocation 0
    return test::descriptor(0x7E, Bytes{uint8_t(0x70 | (doNotScramble ? 0x08 : 0) | ((remoteAccess & 3) << 1))});
}
struct ListedService {
    uint16_t serviceId;
    uint8_t serviceType;
};
inline Bytes serviceList(const std::vector<ListedService>& services)
{
    Bytes body;
    for (const ListedService& s : services) {
        test::put16(body, s.serviceId);
        test::put8(body, s.serviceType);
    }
    return test::descriptor(0x41, body);
}
struct Channel {
    uint16_t serviceId;
    uint16_t number;
    bool visible = true;
};
// logical_channel_descriptor (0x83) or, with tag 0x88, HD_simulcast_logical_channel_descriptor.
inline Bytes logicalChannels(const std::vector<Channel>& channels, uint8_t tag = 0x83)
{
    Bytes body;
    for (const Channel& c : channels) {
        test::put16(body, c.serviceId);
        test::put16(body, (c.visible ? 0x8000u : 0u) | 0x7C00u | (c.number & 0x3FFu));  // visible, reserved, LCN
    }
    return test::descriptor(tag, body);
}
struct Attribute {
    uint16_t serviceId;
    bool numericSelection;
    bool visible;
};
inline Bytes serviceAttributes(const std::vector<Attribute>& attributes)
{
    Bytes body;
    for (const Attribute& a : attributes) {
        test::put16(body, a.serviceId);
        test::put8(body, 0xFCu | (a.numericSelection ? 2u : 0u) | (a.visible ? 1u : 0u));
    }
    return test::descriptor(0x86, body);
}
inline Bytes linkage(uint16_t transportStreamId, uint16_t originalNetworkId, uint16_t serviceId, uint8_t type,
                     const Bytes& privateData = {})
{
    Bytes body;
    test::put16(body, transportStreamId);
    test::put16(body, originalNetworkId);
    test::put16(body, serviceId);
    test::put8(body, type);
    test::putBytes(body, privateData);
    return test::descriptor(0x4A, body);
}
inline Bytes extension(uint8_t extensionTag, const Bytes& body)
{
    Bytes all{extensionTag};
    test::putBytes(all, body);
    return test::descriptor(0x7F, all);
}
inline void putCode(Bytes& out, std::string_view code)
{
    out.insert(out.end(), code.begin(), code.begin() + 3);
}
struct Region {
    uint8_t depth;
    uint8_t primary = 0;
    uint8_t secondary = 0;
    uint16_t tertiary = 0;
    std::string_view country = {};  // the entry's own country_code, when not empty
};
inline Bytes targetRegion(std::string_view country, const std::vector<Region>& regions)
{
    Bytes body;
    putCode(body, country);
    for (const Region& r : regions) {
        test::put8(body, 0xF8u | (r.country.empty() ? 0u : 4u) | (r.depth & 3u));  // reserved, flag, depth
        if (!r.country.empty())
            putCode(body, r.country);
        if (r.depth >= 1)
            test::put8(body, r.primary);
        if (r.depth >= 2)
            test::put8(body, r.secondary);
        if (r.depth >= 3)
            test::put16(body, r.tertiary);
    }
    return extension(0x09, body);
}
struct RegionName {
    uint8_t depth;
    std::string_view name;
    uint8_t primary = 0;
    uint8_t secondary = 0;
    uint16_t tertiary = 0;
};
inline Bytes targetRegionName(std::string_view country, const std::vector<RegionName>& names)
{
    Bytes body;
    putCode(body, country);
    putCode(body, "eng");
    for (const RegionName& n : names) {
        test::put8(body, uint32_t(n.depth & 3u) << 6 | (n.name.size() & 0x3Fu));  // depth, name length
        body.insert(body.end(), n.name.begin(), n.name.end());
        test::put8(body, n.primary);
        if (n.depth >= 2)
            test::put8(body, n.secondary);
        if (n.depth >= 3)
            test::put16(body, n.tertiary);
    }
    return extension(0x0A, body);
}
inline Bytes countryAvailability(bool available, const std::vector<std::string_view>& countries)
{
    Bytes body{uint8_t(available ? 0xFF : 0x7F)};  // country_availability_flag, reserved
    for (std::string_view c : countries)
        putCode(body, c);
    return test::descriptor(0x49, body);
}

// Eight BCD digits of a frequency.
inline void putBcd32(Bytes& out, uint32_t value)
{
    uint32_t bcd = 0;
    for (int shift = 0; shift < 32; shift += 4, value /= 10)
        bcd |= (value % 10) << shift;
    test::put32(out, bcd);
}
// terrestrial_delivery_system_descriptor; centreFrequency in units of 10 Hz.
inline Bytes terrestrialDelivery(uint32_t centreFrequency)
{
    Bytes body;
    test::put32(body, centreFrequency);
    test::putBytes(body, Bytes{0x1F, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF});  // 8 MHz, QPSK ..., reserved
    return test::descriptor(0x5A, body);
}
// cable_delivery_system_descriptor; frequency in units of 100 Hz.
inline Bytes cableDelivery(uint32_t frequency)
{
    Bytes body;
    putBcd32(body, frequency);
    test::putBytes(body, Bytes{0xFF, 0xF2, 0x03, 0x02, 0x74, 0x50, 0x03});  // FEC outer, 64-QAM, 6.9 Msym/s
    return test::descriptor(0x44, body);
}
// satellite_delivery_system_descriptor; frequency in units of 10 kHz, polarization 0 to 3.
inline Bytes satelliteDelivery(uint32_t frequency, uint8_t polarization)
{
    Bytes body;
    putBcd32(body, frequency);
    test::put16(body, 0x0192);                        // orbital_position 19.2
    test::put8(body, uint32_t(0x80 | (polarization & 3) << 5 | 0x01));  // east, polarization, QPSK
    test::putBytes(body, Bytes{0x02, 0x75, 0x00, 0x03});               // 27.5 Msym/s, FEC 3/4
    return test::descriptor(0x43, body);
}
// T2_delivery_system_descriptor with one cell: its centre_frequency (10 Hz) when tfs is 0, else a
// frequency loop of that one frequency.
inline Bytes t2Delivery(bool tfs, uint32_t frequency)
{
    Bytes body{0x01};                          // plp_id
    test::put16(body, 0x8001);                 // T2_system_id
    test::put8(body, 0x08);                    // SISO, 8 MHz
    test::put8(body, tfs ? 0x01 : 0x00);       // guard, transmission mode, tfs_flag
    test::put16(body, 0x0001);                 // cell_id
    if (tfs)
        test::put8(body, 4);                   // frequency_loop_length
    test::put32(body, frequency);
    test::put8(body, 0);                       // subcell_info_loop_length
    return extension(0x04, body);
}

}  // namespace orv::model
