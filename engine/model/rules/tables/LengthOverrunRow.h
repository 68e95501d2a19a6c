#pragma once

namespace orv {

class RuleLocation;
class TableObject;
class ViolationLog;

// The row of a table one of whose length fields claimed more than its section had left
// (TableObject::lengthOverrun): "{table}.SyntaxError", naming the field, what it claimed and what
// the section had left; what followed it in that section was not read. Nothing when every length
// kept to its section.
void reportLengthOverrun(const TableObject& table, RuleLocation& location, ViolationLog* log);

}  // namespace orv
