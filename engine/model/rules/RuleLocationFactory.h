#pragma once

#include <memory>

#include "engine/model/rules/RuleLocation.h"

namespace orv {

class PatTable;
class PmtTable;
class SdtTable;
class NitTable;
class BatTable;
class TdtTotTable;
class RctTable;
class EitTable;

// Makes the location of each table kind a table rule checks; each location belongs to the caller;
// null for a null table. CAT and AIT get none.
class RuleLocationFactory {
public:
    // table_id 0x00, transport_stream_id, version_number.
    std::unique_ptr<RuleLocation> forPat(const PatTable* pat) const;
    // table_id 0x02, program_number, version_number.
    std::unique_ptr<RuleLocation> forPmt(const PmtTable* pmt) const;
    // table_id 0x42 (an SDT other too), transport_stream_id, version_number.
    std::unique_ptr<RuleLocation> forSdt(const SdtTable* sdt) const;
    // table_id 0x40 (a NIT other too), network_id, version_number.
    std::unique_ptr<RuleLocation> forNit(const NitTable* nit) const;
    // table_id 0x4A, bouquet_id, version_number.
    std::unique_ptr<RuleLocation> forBat(const BatTable* bat) const;
    // The table's own table_id (0x70 or 0x73), id 0, version 0.
    std::unique_ptr<RuleLocation> forTimeTable(const TdtTotTable* table) const;
    // table_id 0x76, the program number the RCT was requested for, version_number.
    std::unique_ptr<RuleLocation> forRct(const RctTable* rct) const;
    // table_id 0x4E (present/following) or 0x50 (schedule), actual and other alike; service_id;
    // version 0 (the EIT has none of its own; the rule sets each event's).
    std::unique_ptr<RuleLocation> forEit(const EitTable* eit) const;
};

std::unique_ptr<RuleLocationFactory> newRuleLocationFactory();

}  // namespace orv
