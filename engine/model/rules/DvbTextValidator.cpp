/*
 * Turns what a DvbString knows of one decoded text field into rows of the violation log.
 * checkDvbText picks the limits of the field's kind, reads length, character set and emptiness up
 * front, then runs six tests in a row. No test ends the run, so one field can give several rows.
 * The caller's printf arguments word the field in each message, through a buffer of the object
 * that all findings share.
 */
#include "engine/model/rules/DvbTextValidator.h"

#include <cstdarg>
#include <cstdio>

#include "engine/model/rules/RuleLocation.h"
#include "engine/model/violations/ViolationLog.h"
#include "engine/model/violations/ViolationText.h"
#include "engine/si/text/DvbTextDecoder.h"

namespace orv {

namespace {

const DvbTextKindRow& rowOf(int32_t kind)
{
    // A kind of -1 or 15 falls back to row 0, for which neither an empty field nor a length up to
    // 65535 is a finding.
    if (kind < 0 || static_cast<size_t>(kind) >= kDvbTextKinds.size())
        return kDvbTextKinds[0];
    // Direct indexing holds only while the rows of the table stay in the order of the enum values.
    return kDvbTextKinds[static_cast<size_t>(kind)];
}

}  // namespace

int DvbTextValidator::checkDvbText(RuleLocation* location, int32_t extensionTag, uint8_t tag, ViolationLog* log,
                                   const char* fieldFormat, ...)
{
    if (text_ == nullptr || location == nullptr || log == nullptr)
        return 0;
    const DvbTextKindRow& row = rowOf(kind_);
    const int length = text_->getTextLength();
    uint8_t part = 0;
    const uint8_t characterSet = text_->getCharacterSet(part);
    const bool empty = text_->isEmpty();

    // Room for the longest table name the location can hold, so that no id is ever cut.
    char errorId[RuleLocation::kTextMax + sizeof ".DescriptorError"];
    // sizeof the suffix literal counts its terminating null, so the buffer fits name, suffix and
    // terminator.
    std::snprintf(errorId, sizeof errorId, "%s.DescriptorError", location->getTableName());

    // The field text is formatted anew for every finding, as the caller's arguments say.
    va_list args;
    // Started after the null checks, so every path from here reaches va_end; a return added in
    // between would have to end args first.
    va_start(args, fieldFormat);
    // Each call walks a copy, since a va_list once read through cannot be read again for the next
    // finding. The pointer returned is to fieldText_, which the next call overwrites.
    auto field = [&]() -> const char* {
        va_list copy;
        va_copy(copy, args);
        formatViolationText(fieldText_, sizeof fieldText_, fieldFormat, copy);
        va_end(copy);
        return fieldText_;
    };

    if (row.emptyIsFinding && empty) {
        char emptyId[RuleLocation::kTextMax + sizeof ".EmptyName"];
        std::snprintf(emptyId, sizeof emptyId, "%s.EmptyName", location->getTableName());
        const char* text = field();
        log->reportViolation(location, emptyId, 0, "%s %s text field is empty", location->getDescriptorText(-1, tag),
                             text);
    }
    // The limit itself is allowed: a service name of 32 passes, one of 33 is reported.
    if (length > row.limit) {
        const char* text = field();
        log->reportViolation(location, errorId, 0, "%s %s text length (%d) exceeds STB profiles",
                             location->getDescriptorText(extensionTag, tag), text, length);
    }
    if (characterSet == kCharsetReserved && !empty) {
        const char* text = field();
        log->reportViolation(location, errorId, 0, "%s %s text character set (0x%02X) reserved",
                             location->getDescriptorText(-1, tag), text, characterSet);
    }
    if (uint32_t malformed = text_->getMalformedUtf8Count(); malformed > 0) {
        const char* text = field();
        log->reportViolation(location, errorId, 0, "%s %s text has %d malformed or overlong UTF-8 byte sequences",
                             location->getDescriptorText(-1, tag), text, static_cast<int>(malformed));
    }
    if (uint16_t illegal = text_->getIllegalCodeCount(); illegal > 0) {
        const char* text = field();
        // The table has nine names, so a kind of 9 or more is worded as "reserved" instead of
        // being read past the end.
        const char* name = characterSet < kCharacterSetNames.size() ? kCharacterSetNames[characterSet]
                                                                     : kCharacterSetNames[0];
        // Only this name carries a number: part 5 gives "ISO 8859-5".
        if (characterSet == kCharsetIso8859)
            std::snprintf(characterSetName_, sizeof characterSetName_, "ISO 8859-%d", part);
        else
            std::snprintf(characterSetName_, sizeof characterSetName_, "%s", name);
        log->reportViolation(location, errorId, 0, "%s %s text has %d illegal %s character codes",
                             location->getDescriptorText(-1, tag), text, static_cast<int>(illegal), characterSetName_);
    }
    if (text_->hasDecodeError()) {
        const char* text = field();
        log->reportViolation(location, errorId, 0, "%s %s text has STB decode error", location->getDescriptorText(-1, tag),
                             text);
    }
    va_end(args);
    return 0;
}

std::unique_ptr<DvbTextValidator> newDvbTextValidator(DvbString* text, int32_t kind)
{
    return std::make_unique<DvbTextValidator>(text, kind);
}

}  // namespace orv
