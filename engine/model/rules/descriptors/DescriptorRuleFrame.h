#pragma once

// The frame every descriptor rule shares: the rule reads its descriptor through its typed
// accessor, runs its checks in the order of its row table and reports each finding as one
// "VIOLATIONS" row by naming the row. A rule that needs the registry or the table store checks
// nothing without it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "engine/model/rules/DescriptorRule.h"
#include "engine/model/rules/DvbTextKinds.h"
#include "engine/model/rules/RuleFormat.h"
#include "engine/model/rules/RuleLocation.h"
#include "engine/si/descriptors/DescriptorAccessor.h"
#include "engine/si/registry/DvbRegistry.h"

namespace orv {

class DvbString;
class ViolationLog;

enum DescriptorRuleNeeds : uint8_t {
    kNeedsNothing = 0,
    kNeedsRegistry = 1,
    kNeedsStore = 2,
};

// Where a value of a user-defined range stands: under no private_data_specifier (the "without
// scoping specifier" rows), under one the registry does not know (the "scoped by illegal
// specifier (0x%04X)" rows), or under a known one (allowed).
enum class SpecifierScope : uint8_t { Omitted, Illegal, Known };

// Omitted when the registry says the specifier is 0, Illegal when it does not know it; without a
// registry every specifier is Illegal (both tests fail).
SpecifierScope specifierScope(const DvbRegistry* registry, uint32_t privateDataSpecifier);

// One row: the id built from the format's id pattern and the location's table name (at most 63
// characters), the message from the format and its arguments.
void reportDescriptorFinding(ViolationLog& log, RuleLocation& location, const RuleFormat* format, ...);

// The text checks of one DVB text field (DvbTextValidator), the field named by `label` and its
// arguments; nothing for an absent text.
void checkDescriptorText(ViolationLog& log, RuleLocation& location, uint8_t tag, DvbString* text, int32_t kind,
                         const char* label, ...);

// Derived gives its rows as `static constexpr std::array<RuleFormat, N> kFormats`, may say what
// it needs (`static constexpr uint8_t kNeeds`), and runs its checks in `void run(ViolationLog&)`.
template <class Derived, class AccessorType>
class DescriptorRuleFrame : public TypedDescriptorRule<AccessorType> {
    using Base = TypedDescriptorRule<AccessorType>;

public:
    using Base::Base;

    static constexpr uint8_t kNeeds = kNeedsNothing;

    int32_t check(ViolationLog* log) final
    {
        if (log == nullptr || this->location() == nullptr)
            return 0;
        if ((Derived::kNeeds & kNeedsRegistry) != 0 && this->registry() == nullptr)
            return 0;
        if ((Derived::kNeeds & kNeedsStore) != 0 && this->store() == nullptr)
            return 0;
        static_cast<Derived*>(this)->run(*log);
        return 0;
    }

protected:
    // Reports row `Row` of the rule's table with its arguments after the id.
    template <size_t Row, class... Args>
    void report(ViolationLog& log, Args... args) const
    {
        static_assert(Row < Derived::kFormats.size(), "no such row");
        static_assert(rule_format::takes<Args...>(Derived::kFormats[Row].message),
                      "the arguments do not fit the row's message");
        reportDescriptorFinding(log, *this->location(), &Derived::kFormats[Row], rule_format::passed(args)...);
    }

    // The shared specifier test of a value from a user-defined range: row OmittedRow without a
    // specifier, row IllegalRow (with the specifier as its last argument) under an unknown one.
    template <size_t OmittedRow, size_t IllegalRow, class... Args>
    void reportUnscoped(ViolationLog& log, Args... args) const
    {
        switch (scope()) {
        case SpecifierScope::Omitted:
            report<OmittedRow>(log, args...);
            break;
        case SpecifierScope::Illegal:
            report<IllegalRow>(log, args..., this->privateDataSpecifier());
            break;
        case SpecifierScope::Known:
            break;
        }
    }

    void checkText(ViolationLog& log, DvbString* text, int32_t kind, const char* label) const
    {
        checkDescriptorText(log, *this->location(), tag(), text, kind, "%s", label);
    }
    // A label with the three characters of a language code: "network name (%c%c%c)".
    void checkText(ViolationLog& log, DvbString* text, int32_t kind, const char* label, const char* code) const
    {
        checkDescriptorText(log, *this->location(), tag(), text, kind, label, code[0], code[1], code[2]);
    }
    void checkText(ViolationLog& log, DvbString* text, int32_t kind, const char* label, int number) const
    {
        checkDescriptorText(log, *this->location(), tag(), text, kind, label, number);
    }

    // descriptor_length: the length byte, whatever the descriptor really holds.
    uint8_t length() const { return this->descriptor().getLength(); }
    uint8_t tag() const { return this->descriptor().getTag(); }
    const char* descriptorText() const { return this->location()->getDescriptorText(-1, tag()); }
    const char* extensionText(uint8_t extensionTag) const
    {
        return this->location()->getDescriptorText(0x7F, extensionTag);
    }
    const char* loopText() const { return this->location()->getLoopText(); }
    SpecifierScope scope() const { return specifierScope(this->registry(), this->privateDataSpecifier()); }

    // Whether a code the accessor copied (copied is 0) is three lower-case letters (an ISO 639
    // language) or three upper-case letters (an ISO 3166 country); a code it could not copy, or
    // any code without a registry, is not.
    bool isLanguage(int copied, const char* code) const
    {
        return copied == 0 && this->registry() != nullptr && this->registry()->isLanguageCode(std::string_view(code, 3));
    }
    bool isCountry(int copied, const char* code) const
    {
        return copied == 0 && this->registry() != nullptr && this->registry()->isCountryCode(std::string_view(code, 3));
    }

    // Puts a loop accessor back at its first entry (aimed again at its own bytes).
    void restart() const
    {
        uint16_t wholeLength = 0;
        const uint8_t* bytes = this->descriptor().DescriptorAccessor::getBytes(wholeLength);
        if (bytes != nullptr)
            this->descriptor().aim(std::span<const uint8_t>(bytes, wholeLength),
                                   this->descriptor().getSpecifierInForce());
    }
};

// A rule whose one row reports a descriptor_length other than Length, with the descriptor text
// and the length.
template <class Derived, class AccessorType, uint8_t Length>
class FixedLengthDescriptorRule : public DescriptorRuleFrame<Derived, AccessorType> {
public:
    using DescriptorRuleFrame<Derived, AccessorType>::DescriptorRuleFrame;

    void run(ViolationLog& log)
    {
        if (this->length() != Length)
            this->template report<0>(log, this->descriptorText(), this->length());
    }
};

}  // namespace orv
