/*
 * Words the rows that say how a table differs from the one before it in its sub-table. A version
 * step gives at most one row, chosen by version_number first and content second. Changes counted
 * under one version_number give a row whose text is built from the named entries and the number
 * left over.
 */
#include "engine/model/rules/tables/VersionChange.h"

#include <cstdio>

#include "engine/model/rules/RuleLocation.h"

namespace orv {

std::string versionSubject(const char* tableName, uint16_t id)
{
    // snprintf cuts a long table name to fit the buffer, and a missing name leaves just a space
    // and the id.
    char subject[64];
    std::snprintf(subject, sizeof subject, "%s 0x%04X", tableName != nullptr ? tableName : "", id);
    return subject;
}

void reportVersionChange(ViolationLog* log, RuleLocation& location, const std::string& subject,
                         const VersionStep& step)
{
    // Equal version numbers always end in this branch, so contentsUnchanged matters only for a new
    // version.
    if (step.version == step.previousVersion) {
        if (!step.sameContent)
            reportRow<kVersionChangeFormats, VersionChangeRows::ContentWithoutNewVersion>(log, &location,
                                                                                        subject.c_str(), step.version);
        return;
    }
    // A kind that leaves contentsUnchanged unset falls to the plain update row, which claims
    // nothing about the contents.
    reportEither<kVersionChangeFormats, VersionChangeRows::UpdateContentsUnchanged, VersionChangeRows::Update>(
        step.contentsUnchanged.value_or(false), log, &location, subject.c_str(), step.version);
}

namespace {

// What an entry of a table's content is, in the table's own words.
std::string entryText(uint8_t tableId, const ContentChange& change)
{
    // Fixed phrases return directly; the cases that print an id fill this buffer and break to the
    // shared return.
    char text[96];
    switch (change.kind) {
    case ContentEntryKind::Own:
        switch (tableId) {
        case 0x02:
            return "PCR_PID or program descriptors";
        case 0x42:
        case 0x46:
            return "original_network_id";
        case 0x40:
        case 0x41:
            return "network descriptors";
        case 0x4A:
            return "bouquet descriptors";
        default:
            return "own fields";
        }
    case ContentEntryKind::Program:
        std::snprintf(text, sizeof text, "program %u", unsigned(change.id));
        break;
    case ContentEntryKind::Stream:
        std::snprintf(text, sizeof text, "stream on PID 0x%04X", unsigned(change.id));
        break;
    case ContentEntryKind::Service:
        std::snprintf(text, sizeof text, "service 0x%04X", unsigned(change.id));
        break;
    case ContentEntryKind::TransportStream:
        // The id packs two numbers: 0x00010002 reads as transport stream 0x0001 of original
        // network 0x0002.
        std::snprintf(text, sizeof text, "transport stream 0x%04X of original network 0x%04X",
                      unsigned(change.id >> 16), unsigned(change.id & 0xFFFF));
        break;
    case ContentEntryKind::Application:
        // Same split at bit 16, but the upper part is shown with eight digits: 0x120003 reads
        // 0x00000012/0x0003.
        std::snprintf(text, sizeof text, "application 0x%08X/0x%04X", unsigned(change.id >> 16),
                      unsigned(change.id & 0xFFFF));
        break;
    case ContentEntryKind::Rest:
        return "bytes after the last whole entry";
    }
    return text;
}

const char* howText(ContentChange::How how)
{
    switch (how) {
    case ContentChange::How::Added:
        return "added";
    case ContentChange::How::Removed:
        return "removed";
    case ContentChange::How::Changed:
        break;
    }
    return "changed";
}

}  // namespace

std::string contentChangeText(uint8_t tableId, const std::vector<ContentChange>& named, uint32_t count)
{
    std::string text;
    for (const ContentChange& change : named) {
        if (!text.empty())
            text += ", ";
        text += entryText(tableId, change) + " " + howText(change.how);
    }
    // The test keeps the unsigned subtraction from wrapping. A count of 5 with 2 named ends in
    // "and 3 more"; with none named the text is just "5 more".
    if (count > named.size())
        text += (text.empty() ? "" : " and ") + std::to_string(count - named.size()) + " more";
    return text.empty() ? "the same entries" : text;
}

void reportContentChanges(ViolationLog* log, RuleLocation& location, const ContentChanges& changes)
{
    // A PMT is named by its program number in decimal, as in "program 5"; other tables show the
    // extension in hex, as in 0x0005.
    const std::string subject = changes.tableId == 0x02
                                    ? std::string(location.getTableName()) + " program " +
                                          std::to_string(changes.extension)
                                    : versionSubject(location.getTableName(), changes.extension);
    const std::string times = changes.changes == 1 ? "once" : std::to_string(changes.changes) + " times";
    const std::string first = contentChangeText(changes.tableId, changes.first, changes.firstCount);
    reportRow<kVersionChangeFormats, VersionChangeRows::ContentChangesCounted>(
        log, &location, subject.c_str(), times.c_str(), int(changes.version), first.c_str());
}

}  // namespace orv
