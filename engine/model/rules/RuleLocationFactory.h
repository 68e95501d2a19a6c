#pragma once

#include <memory>

#include "engine/model/rules/RuleLocation.h"

namespace orv {

class PatTable;
class PmtTable;

// Makes the location of each table kind a table rule checks; each location belongs to the caller.
// The other kinds follow the same pattern once their table objects exist: SDT 0x42 (actual and
// other) by transport_stream_id, NIT 0x40 by network_id, BAT 0x4A by bouquet_id, RCT 0x76 by the
// requested program number, TDT/TOT by their own table_id with id and version 0, EIT 0x4E
// (present/following) or 0x50 (schedule) by service_id with version 0. CAT and AIT get none.
class RuleLocationFactory {
public:
    // table_id 0x00, transport_stream_id, version_number.
    std::unique_ptr<RuleLocation> forPat(const PatTable* pat) const;
    // table_id 0x02, program_number, version_number.
    std::unique_ptr<RuleLocation> forPmt(const PmtTable* pmt) const;
};

std::unique_ptr<RuleLocationFactory> newRuleLocationFactory();

}  // namespace orv
