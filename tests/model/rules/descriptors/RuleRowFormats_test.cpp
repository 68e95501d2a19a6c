// The check that every row of a rule reads back as one of its formats: it must tell a row of the
// format from a row that only looks alike.

#include <gtest/gtest.h>

#include "model/rules/descriptors/RuleRowFormats.h"

namespace orv::test {
namespace {

// Each case puts a printf-style format beside a finished text and says whether readsAs() may
// accept the pair. The last argument of readsAs() is false for row texts and true for the dotted
// names further down.
TEST(RuleRowFormats, ReadsRowsBackAsTheirFormat)
{
    struct Case {
        const char* format;
        const char* text;
        bool reads;
    };
    // Hex digits must have the letter case of their conversion, so %02x takes 0x1f and not 0x1F. A
    // %d takes a minus sign but needs a digit, a %s may span spaces, and text left over after the
    // format fails the row. "TOT country (" still reads: it is what a C string keeps when the
    // first %c prints a NUL byte.
    const Case cases[] = {
        {"%s CA_PID (0x%04X) ECM is reserved PID", "PMT program 1 (ver0) CA_PID (0x0010) ECM is reserved PID", true},
        {"%s CA_PID (0x%04X) ECM is reserved PID", "x CA_PID (0x001g) ECM is reserved PID", false},
        {"%s CA_PID (0x%04X) ECM is reserved PID", "x CA_PID (0x0010) EMM is reserved PID", false},
        {"%s has service type (0x%02x) DVB reserved", "x has service type (0x1f) DVB reserved", true},
        {"%s has service type (0x%02x) DVB reserved", "x has service type (0x1F) DVB reserved", false},
        {"%s frequency (%d) invalid", "x frequency (-1) invalid", true},
        {"%s frequency (%d) invalid", "x frequency () invalid", false},
        {"%s PIL label (%d/%d %02d:%02d) invalid", "x PIL label (0/12 23:59) invalid", true},
        {"TOT country (%c%c%c) will not change", "TOT country (GBR) will not change", true},
        {"TOT country (%c%c%c) will not change", "TOT country (", true},
        {"%s %s text field is empty", "a b c text field is empty", true},
        {"%s lang_code invalid", "x lang_code invalid and more", false},
        {"100%% %s", "100% x", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readsAs(c.format, c.text, false), c.reads) << c.format << " / " << c.text;
    // For names the %s must stand for a non-empty word without a space: "EITpf" passes, while ""
    // and "PMT 1" fail.
    EXPECT_TRUE(readsAs("%s.DescriptorError", "EITpf.DescriptorError", true));
    EXPECT_FALSE(readsAs("%s.DescriptorError", ".DescriptorError", true));
    EXPECT_FALSE(readsAs("%s.DescriptorError", "PMT 1.DescriptorError", true));
    EXPECT_FALSE(readsAs("%s.DescriptorError", "PMT.LongName", true));
    EXPECT_TRUE(readsAs("NIT.LCNAssignment", "NIT.LCNAssignment", true));
    EXPECT_FALSE(readsAs("NIT.LCNAssignment", "BAT.LCNAssignment", true));
}

TEST(RuleRowFormats, MatchesTheSeverityByThePriority)
{
    RowFormatSet set;
    const RuleFormat formats[] = {{"TOT.NoTimeChange", 3, "TOT country (%c%c%c) will not change"}};
    set.add(formats);
    RecordedRow information;
    information.cells = {"TOT.NoTimeChange", "TOT country (GBR) will not change"};
    // The copy differs only in its priority, so nothing but the severity can turn the match into
    // null.
    RecordedRow error = information;
    error.priority = 1;
    EXPECT_NE(set.match(information), nullptr);
    EXPECT_EQ(set.match(error), nullptr);
}

}  // namespace
}  // namespace orv::test
