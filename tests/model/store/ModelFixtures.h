/*
 * Makes ready-parsed tables for tests without any stream input. Most helpers encode one section,
 * put it in a TestSectionSet on a PID and construct the table from that set; timeTable hands the
 * section bytes and the PID straight to TdtTotTable. The section set is a local that is gone when
 * the helper returns, and the caller owns the table it gets back.
 */
#pragma once

// Kept tables for the model builder tests, made from the section builder's fixtures.

#include <memory>
#include <vector>

#include "engine/si/tables/CatTable.h"
#include "engine/si/tables/NitTable.h"
#include "engine/si/tables/PatTable.h"
#include "engine/si/tables/PmtTable.h"
#include "engine/si/tables/SdtTable.h"
#include "engine/si/tables/TdtTotTable.h"
#include "si/tables/TestSectionSet.h"
#include "support/SectionBuilder.h"

namespace orv::test {

inline std::unique_ptr<PatTable> patTable(uint16_t transportStreamId, const std::vector<PatEntry>& programs)
{
    TestSectionSet sections(0x0000, {pat(transportStreamId, programs)});
    return std::make_unique<PatTable>(sections);
}

inline std::unique_ptr<PmtTable> pmtTable(uint16_t programNumber, uint16_t pcrPid,
                                          const std::vector<test::PmtStream>& streams, uint8_t version = 0,
                                          const Bytes& programInfo = {})
{
    SectionHeader header;
    header.version = version;
    // The PMT is fed on PID 0x1000 whatever its program number, so a test that cares about a
    // program's PMT PID sets it through the entry in patTable.
    TestSectionSet sections(0x1000, {pmt(programNumber, pcrPid, programInfo, streams, header)});
    return std::make_unique<PmtTable>(sections, nullptr);
}

inline std::unique_ptr<CatTable> catTable(const Bytes& descriptors)
{
    TestSectionSet sections(0x0001, {cat(descriptors)});
    return std::make_unique<CatTable>(sections, nullptr);
}

inline std::unique_ptr<SdtTable> sdtTable(uint16_t transportStreamId, const std::vector<SdtService>& services,
                                          uint16_t pid = 0x0011)
{
    TestSectionSet sections(pid, {sdt(true, transportStreamId, 0x233A, services)});
    return std::make_unique<SdtTable>(sections, nullptr);
}

inline std::unique_ptr<NitTable> nitTable(uint16_t networkId, const std::vector<TransportStreamEntry>& streams,
                                          uint16_t pid = 0x0010)
{
    TestSectionSet sections(pid, {nit(true, networkId, {}, streams)});
    return std::make_unique<NitTable>(sections, nullptr, nullptr);
}

inline std::unique_ptr<BatTable> batTable(uint16_t bouquetId, uint16_t pid = 0x0011)
{
    // The default PID is also sdtTable's, so a BAT and an SDT stored together share PID 0x0011
    // unless a test passes another.
    TestSectionSet sections(pid, {bat(bouquetId, {}, {})});
    return std::make_unique<BatTable>(sections, nullptr);
}

// Both kinds carry the same UTC time; the flag only picks which section is encoded.
inline std::unique_ptr<TdtTotTable> timeTable(bool tot)
{
    const uint64_t utc = utcTime(2015, 2, 5, 12, 0, 0);
    const Bytes section = tot ? test::tot(utc, {}) : tdt(utc);
    return std::make_unique<TdtTotTable>(section, nullptr, 0x0014);
}

}  // namespace orv::test
