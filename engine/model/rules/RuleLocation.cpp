/*
 * Builds the words that say where a finding was made, from the table_id, the id, the version and
 * whatever loop, service or event the caller has set so far. The loop and descriptor texts both
 * start from writeText and add to it, so a change there shows in all three. The setters must run
 * before a text is asked for, since each call formats the current values afresh.
 */
#include "engine/model/rules/RuleLocation.h"

#include <cstdarg>
#include <cstdio>

namespace orv {

namespace {

// Formats into one of the location's text stores, cutting at 127 characters.
__attribute__((format(printf, 2, 3))) void put(char* out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The bound is fixed, not taken from the argument, so out must always have room for kTextMax +
    // 1 characters.
    std::vsnprintf(out, RuleLocation::kTextMax + 1, format, args);
    va_end(args);
}

}  // namespace

RuleLocation::RuleLocation(uint8_t tableId, uint16_t id, uint8_t version)
    : tableId_(tableId), id_(id), version_(version), namer_(newTableNamer())
{
}

const char* RuleLocation::name() const
{
    return namer_ ? namer_->tableName(tableId_) : "";
}

const char* RuleLocation::getTableName()
{
    put(tableName_, "%s", name());
    return tableName_;
}

void RuleLocation::writeText(char* out) const
{
    if (!namer_) {
        out[0] = '\0';
        return;
    }
    // The table_id decides what the id means: 0x4E to 0x6F print it as a service with its event,
    // while tables without a case of their own print it in hex, so id 12289 at version 5 reads
    // "0x3001 (ver5)" after the name.
    if (tableId_ == 0x02)
        put(out, "%s program %d (ver%d)", name(), id_, version_);
    else if (tableId_ == 0x70 || tableId_ == 0x73)
        put(out, "%s", name());
    else if (tableId_ >= 0x4E && tableId_ <= 0x6F)
        put(out, "%s service %d (ver%d) event %d", name(), id_, version_, eventId_);
    else if (tableId_ == 0x76)
        put(out, "%s service %d (ver%d)", name(), id_, version_);
    else
        put(out, "%s 0x%04X (ver%d)", name(), id_, version_);
}

const char* RuleLocation::getText()
{
    writeText(text_);
    return text_;
}

const char* RuleLocation::getLoopText()
{
    // Built in a local buffer, because shared_ cannot be both source and target of one format call
    // and text_ must keep what getText returned.
    char location[kTextMax + 1];
    writeText(location);
    shared_[0] = '\0';
    if (hasLoops())
        put(shared_, "%s %s", location, loopWord());
    else if (tableId_ == 0x42)
        put(shared_, "%s service %d", location, serviceId_);
    else
        put(shared_, "%s", location);
    return shared_;
}

const char* RuleLocation::getDescriptorText(int32_t extensionTag, uint8_t tag)
{
    char location[kTextMax + 1];
    writeText(location);
    // The extension tag only selects the wording; its value is not printed.
    const char* word = extensionTag == -1 ? "Descriptor" : "Extension Descriptor";
    if (hasLoops())
        put(shared_, "%s %s %s(0x%02X)", location, loopWord(), word, tag);
    else if (tableId_ == 0x42)
        put(shared_, "%s service %d %s(0x%02X)", location, serviceId_, word, tag);
    else
        put(shared_, "%s %s(0x%02X)", location, word, tag);
    return shared_;
}

std::unique_ptr<RuleLocation> newRuleLocation(uint8_t tableId, uint16_t id, uint8_t version)
{
    return std::make_unique<RuleLocation>(tableId, id, version);
}

}  // namespace orv
