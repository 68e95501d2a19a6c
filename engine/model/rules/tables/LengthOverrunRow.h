#pragma once

#include <memory>

#include "engine/model/rules/SIRule.h"

namespace orv {

class RuleLocation;
class TableObject;
class ViolationLog;

// The row of a table one of whose length fields claimed more than its section had left
// (TableObject::lengthOverrun): "{table}.SyntaxError", naming the field, what it claimed and what
// the section had left (for a descriptor, what its descriptor loop had left); what followed it in
// that section (in that loop) was not read. Nothing when every length kept to its section.
void reportLengthOverrun(const TableObject& table, RuleLocation& location, ViolationLog* log);

// The rule of a table that has no other (the CAT, the AIT): its length overrun alone.
class LengthOverrunRule : public SIRule {
public:
    LengthOverrunRule(const TableObject& table, std::unique_ptr<RuleLocation> location);
    ~LengthOverrunRule() override;
    int32_t check(ViolationLog* log) override;

private:
    const TableObject& table_;
    std::unique_ptr<RuleLocation> location_;
};

}  // namespace orv
