#pragma once

#include <cstdint>
#include <memory>

#include "engine/model/rules/DvbTextKinds.h"

namespace orv {

class DvbString;
class RuleLocation;
class ViolationLog;

// Tests one decoded DVB text field against the length limit of its kind and the DVB text coding
// rules (EN 300 468 Annex A): empty field, too long, reserved character table, malformed UTF-8,
// illegal codes of its table, undecodable. The decoding and its counts belong to the DvbString;
// the validator only reads them. A rule may also keep one as a plain member.
class DvbTextValidator {
public:
    static constexpr size_t kFieldTextMax = 125;

    DvbTextValidator(DvbString* text, int32_t kind) : text_(text), kind_(kind) {}

    // Reports every finding about the field, in a fixed order, as "{table}.EmptyName" or
    // "{table}.DescriptorError" rows (severity 0). extensionTag is -1 for a plain descriptor;
    // fieldFormat and its arguments describe the field in the messages ("service name"). Nothing
    // without a text, a location or a log. Returns 0.
    int checkDvbText(RuleLocation* location, int32_t extensionTag, uint8_t tag, ViolationLog* log,
                     const char* fieldFormat, ...) __attribute__((format(printf, 6, 7)));

private:
    DvbString* text_;
    int32_t kind_;
    char fieldText_[kFieldTextMax + 1] = {};
    char characterSetName_[32] = {};
};

std::unique_ptr<DvbTextValidator> newDvbTextValidator(DvbString* text, int32_t kind);

}  // namespace orv
