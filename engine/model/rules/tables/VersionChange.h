#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/sicache/ContentChanges.h"
#include "engine/model/rules/RuleFormat.h"

namespace orv {

class RuleLocation;
class ViolationLog;

// The row of a table handed on while the store still holds the previous table of its sub-table
// (the PAT, a program's PMT, a transport stream's SDT, a network's NIT, a bouquet's BAT), in the
// same words for every kind. A new version_number is an update, a dynamic change; the PAT and the
// PMT also say when its content is what it was. Other content under the version_number the table
// had is the stream's fault, not an update: a receiver that holds that version never reads it
// again, so it keeps the content it had; the row is an error in the violations list. The same
// version_number with the same content (a request made anew) changes nothing and gives no row.
//
// The SI cache never hands on other content under the version_number it took (it keeps the
// content it had, as a receiver does): it counts such changes, and the end-of-input rule says them
// in one row per sub-table and version_number, with what the first change changed.
struct VersionChangeRows {
    enum Row : uint8_t { UpdateContentsUnchanged, Update, ContentWithoutNewVersion, ContentChangesCounted, Count };
};

inline constexpr std::array<RuleFormat, VersionChangeRows::Count> kVersionChangeFormats{{
    {"%s.VersionChange", 3, "%s update to version %d (contents unchanged)", FindingList::DynamicChanges},
    {"%s.VersionChange", 3, "%s update to version %d", FindingList::DynamicChanges},
    {"%s.VersionChange", 0,
     "%s changed its content without a new version_number (still version %d): a receiver keeps the content it had",
     FindingList::Violations},
    {"%s.VersionChange", 0,
     "%s changed its content %s without a new version_number (still version %d; first change: %s): a receiver keeps the "
     "content it had",
     FindingList::Violations},
}};

// The table handed on against the previous one of its sub-table.
struct VersionStep {
    uint8_t previousVersion = 0;
    uint8_t version = 0;
    // The same table however many sections each came in (TableObject::sameContent).
    bool sameContent = false;
    // Whether the update row of a new version_number says the contents are unchanged: given by the
    // kinds whose rows say so (the PAT and the PMT, by their equals), left out by the others.
    std::optional<bool> contentsUnchanged;
};

// "PAT 0x0001": the subject of the row of a table known by its table name and identifying id.
std::string versionSubject(const char* tableName, uint16_t id);

// The row of the step, about the subject, at the rule's location (its table name gives the
// rule id: "PAT.VersionChange"); none for the same version_number with the same content.
void reportVersionChange(ViolationLog* log, RuleLocation& location, const std::string& subject,
                         const VersionStep& step);

// The row of a sub-table whose content changed under one version_number (at its location, of
// that table_id, id and version_number): how often, and what the first change changed.
void reportContentChanges(ViolationLog* log, RuleLocation& location, const ContentChanges& changes);

// "program 3 added, service 0x0004 removed and 2 more": the entries a change changed.
std::string contentChangeText(uint8_t tableId, const std::vector<ContentChange>& named, uint32_t count);

}  // namespace orv
