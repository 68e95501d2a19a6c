/*
 * Holds receiver settings as independent relaxed atomics and answers matching questions from them.
 * Setters store whatever value they are given and return 0; an unrecognised value shows up only
 * later, when a query's switch falls to its default. Code comparisons go through one
 * three-character helper, and a language counts as preferred exactly when its score reaches 100.
 */
#include "engine/core/common/ReceiverProfile.h"

#include <cctype>

namespace orv {

namespace {

// First three characters of both sides, upper-cased, equal. `reference` is a literal.
bool sameCode(const char* code, const char* reference)
{
    if (code == nullptr)
        return false;
    // Stops at the first difference, so a terminated "en" compared with "eng" ends at its
    // terminator and is read no further.
    for (int i = 0; i < 3; ++i) {
        // toupper is undefined for negative values other than EOF, hence the cast to unsigned
        // char.
        int a = std::toupper(static_cast<unsigned char>(code[i]));
        int b = std::toupper(static_cast<unsigned char>(reference[i]));
        if (a != b)
            return false;
    }
    return true;
}

constexpr uint32_t kSpecifierUk = 0x233A;
constexpr uint32_t kSpecifierFsat = 0x46534154;  // "FSAT"

}  // namespace

int ReceiverProfile::setProfile(uint32_t value)
{
    profile_.store(value, std::memory_order_relaxed);
    return 0;
}

int ReceiverProfile::setCountry(uint32_t value)
{
    country_.store(value, std::memory_order_relaxed);
    return 0;
}

int ReceiverProfile::setLanguage(uint32_t value)
{
    language_.store(value, std::memory_order_relaxed);
    return 0;
}

bool ReceiverProfile::isCountryCode(const char* code) const
{
    switch (getCountry()) {
    case kCountryGbr:
        return sameCode(code, "GBR");
    case kCountryIrl:
        return sameCode(code, "IRL");
    default:
        return false;
    }
}

bool ReceiverProfile::isPreferredLanguage(const char* code) const
{
    return languageScore(code) == 100;
}

int ReceiverProfile::languageScore(const char* code) const
{
    if (code == nullptr)
        return 0;
    // Each setting is loaded once, so a concurrent setter cannot change it halfway through the
    // scoring.
    uint32_t language = getLanguage();
    uint32_t profile = getProfile();
    bool preferred = false;
    switch (language) {
    case kLanguageEnglish:
        preferred = sameCode(code, "eng");
        break;
    case kLanguageWelsh:
        preferred = sameCode(code, "wel") || sameCode(code, "cym");
        break;
    case kLanguageGaelic:
        preferred = sameCode(code, "gla");
        break;
    case kLanguageIrish:
        preferred = sameCode(code, "gle");
        break;
    default:
        break;
    }
    if (preferred)
        return 100;
    if (sameCode(code, "und"))
        return (profile == kProfileUk && language == kLanguageEnglish) ? 100 : 0;
    // With profile 0 and Welsh, "CYM" has already returned 100 and "und" 0, while "eng" gets 50
    // here.
    if (profile == kProfileUk && sameCode(code, "eng"))
        return 50;
    return 0;
}

bool ReceiverProfile::isKnownPrivateDataSpecifier(uint32_t privateDataSpecifier) const
{
    switch (getProfile()) {
    case kProfileUk:
        return privateDataSpecifier == kSpecifierUk;
    case kProfileFreesat:
        return privateDataSpecifier == kSpecifierFsat;
    // Value 7 accepts every specifier, just as kProfileAll does.
    case 7:
    case kProfileAll:
        return true;
    default:
        return false;
    }
}

int ReceiverProfile::setPrivateSi(uint32_t value)
{
    // The flag is separate from the value, so setPrivateSi(0) still turns isPrivateSi() on.
    privateSiValue_.store(value, std::memory_order_relaxed);
    privateSi_.store(true, std::memory_order_relaxed);
    return 0;
}

int ReceiverProfile::clearPrivateSi()
{
    privateSi_.store(false, std::memory_order_relaxed);
    privateSiValue_.store(0, std::memory_order_relaxed);
    return 0;
}

int ReceiverProfile::setEitSchedule(uint8_t value)
{
    eitSchedule_.store(value != 0, std::memory_order_relaxed);
    return 0;
}

ReceiverProfile& getReceiverProfile()
{
    // C++11 initialises a local static once, even when several threads make the first call
    // together.
    static ReceiverProfile profile;
    return profile;
}

}  // namespace orv
