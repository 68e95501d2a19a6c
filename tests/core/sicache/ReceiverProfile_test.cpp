/*
 * Checks how the receiver's profile, country and language settings decide which country codes,
 * language codes and private data specifiers it accepts. The table-driven tests set up a new
 * ReceiverProfile for each row, so no setting carries over to the next, and stream the row's
 * inputs to identify a failing one. The last test covers the private SI and EIT schedule flags and
 * the shared instance.
 */
#include <gtest/gtest.h>

#include "engine/core/common/ReceiverProfile.h"

namespace orv {
namespace {

TEST(ReceiverProfile, StartsAsTheUkProfile)
{
    ReceiverProfile profile;
    EXPECT_EQ(profile.getProfile(), 0u);
    EXPECT_EQ(profile.getCountry(), 12u);
    EXPECT_EQ(profile.getLanguage(), 0u);
    EXPECT_FALSE(profile.isPrivateSi());
    EXPECT_FALSE(profile.isEitSchedule());
}

struct CountryCase {
    uint32_t country;
    const char* code;
    bool accepted;
};

TEST(ReceiverProfile, CountryCodes)
{
    // Case is ignored and only the first three characters count, so "GbRx" passes for country 12.
    // Country 0 accepts neither code.
    const CountryCase cases[] = {
        {12, "GBR", true}, {12, "gbr", true}, {12, "GbRx", true}, {12, "IRL", false},
        {20, "IRL", true}, {20, "irl", true}, {20, "GBR", false},
        {0, "GBR", false}, {0, "IRL", false},
    };
    for (const CountryCase& c : cases) {
        ReceiverProfile profile;
        profile.setCountry(c.country);
        EXPECT_EQ(profile.isCountryCode(c.code), c.accepted) << c.country << " " << c.code;
    }
    // A null code must be answered with false, not read.
    EXPECT_FALSE(ReceiverProfile().isCountryCode(nullptr));
}

struct LanguageCase {
    uint32_t profile;
    uint32_t language;
    const char* code;
    int score;
};

TEST(ReceiverProfile, LanguageScores)
{
    // The score depends on both settings: under profile 0, "eng" still gets 50 when language 1 is
    // set, but under profile 11 it gets 0. "und" scores 100 only in the row with profile 0 and
    // language 0.
    const LanguageCase cases[] = {
        {11, 0, "eng", 100}, {11, 0, "und", 0}, {11, 0, "fre", 0},
        {0, 0, "eng", 100}, {0, 0, "ENG", 100}, {0, 0, "und", 100}, {0, 0, "fre", 0},
        {0, 1, "cym", 100}, {0, 1, "wel", 100}, {0, 1, "und", 0}, {0, 1, "eng", 50},
        {11, 1, "eng", 0},
        {0, 2, "gla", 100}, {0, 3, "gle", 100}, {0, 3, "gla", 0},
        {0, 9, "eng", 50}, {0, 9, "und", 0},
    };
    for (const LanguageCase& c : cases) {
        ReceiverProfile profile;
        profile.setProfile(c.profile);
        profile.setLanguage(c.language);
        EXPECT_EQ(profile.languageScore(c.code), c.score) << c.profile << "/" << c.language << " " << c.code;
        // Only a full score counts as preferred, so the fallback of 50 does not.
        EXPECT_EQ(profile.isPreferredLanguage(c.code), c.score == 100);
    }
}

struct SpecifierCase {
    uint32_t profile;
    uint32_t specifier;
    bool known;
};

TEST(ReceiverProfile, KnownPrivateDataSpecifiers)
{
    // The same specifier can change sides with the profile: 0x233A is known to profile 0 but not
    // to 1 or 3.
    const SpecifierCase cases[] = {
        {0, 0x233A, true}, {0, 0x28, false}, {0, 0x46534154, false},
        {3, 0x46534154, true}, {3, 0x233A, false},
        {7, 0x28, true}, {11, 0x28, true}, {11, 0, true}, {11, 0xFFFFFFFF, true},
        {1, 0x233A, false}, {5, 0x46534154, false},
    };
    for (const SpecifierCase& c : cases) {
        ReceiverProfile profile;
        profile.setProfile(c.profile);
        EXPECT_EQ(profile.isKnownPrivateDataSpecifier(c.specifier), c.known) << c.profile << " " << c.specifier;
    }
}

TEST(ReceiverProfile, FlagsAndTheProcessWideProfile)
{
    ReceiverProfile profile;
    profile.setPrivateSi(0x1234);
    EXPECT_TRUE(profile.isPrivateSi());
    EXPECT_EQ(profile.getPrivateSiValue(), 0x1234u);
    // Clearing must reset the stored value as well as the flag.
    profile.clearPrivateSi();
    EXPECT_FALSE(profile.isPrivateSi());
    EXPECT_EQ(profile.getPrivateSiValue(), 0u);
    profile.setEitSchedule(1);
    EXPECT_TRUE(profile.isEitSchedule());
    // Equal addresses show that both calls return one object, not copies.
    EXPECT_EQ(&getReceiverProfile(), &getReceiverProfile());
}

}  // namespace
}  // namespace orv
