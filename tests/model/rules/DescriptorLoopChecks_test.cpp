/*
 * Runs the checks that look at a descriptor loop as a whole: scoping by specifier or registration,
 * specifiers that scope nothing, repeated message ids, forbidden tags, undefined extensions and
 * empty descriptors. Small helpers build descriptors as bytes, which are joined into a loop,
 * wrapped in a PMT and passed through the rule factory. The resulting rows are compared in full
 * and in order, so they also contain what the descriptors' own rules report. The last test calls
 * the check functions directly with null arguments.
 */
#include "engine/model/rules/DescriptorLoopChecks.h"

#include <gtest/gtest.h>

#include "model/rules/RuleFixture.h"

namespace orv {
namespace {

using test::Bytes;
using test::concat;
using test::descriptor;
using test::specifierDescriptor;

Bytes lcn()
{
    return descriptor(0x83, Bytes{0x00, 0x01, 0xFC, 0x01});
}

// Copies exactly four bytes by pointer range, not up to a terminator, so a format of four zero
// characters works too. The argument must hold at least four characters.
Bytes registration(const char* format)
{
    return descriptor(0x05, Bytes(format, format + 4));
}

// The body is the extension tag 0x08, the message id, three language letters and one character of
// text. The id and the language together are what the duplicate check compares.
Bytes message(uint8_t messageId, const char* language)
{
    Bytes body{0x08, messageId, uint8_t(language[0]), uint8_t(language[1]), uint8_t(language[2]), 'x'};
    return descriptor(0x7F, body);
}

struct LoopCase {
    const char* what;
    Bytes loop;
    // Exact and in order: an extra, missing or moved row fails the case.
    std::vector<std::string> rows;
};

const std::string kAt = "PMT program 1 (ver0) 1st Loop";

using DescriptorLoopChecks = test::RuleFixture;

TEST_F(DescriptorLoopChecks, RowsOfOneProgramInfoLoop)
{
    test::ProfileScope profile(11);  // every specifier visible, so unscoped descriptors reach the checks
    const std::string unscoped = "PMT.DescriptorError|" + kAt + " Descriptor(0x83) private descriptor not scoped by specifier";
    // Some expected values worked out: the registration "CUEI" is reported as 0x43554549, its
    // letters in ASCII. Message ids 1, 2, 1 in one language give a single row, for id 1, while id
    // 1 in "eng" and "fre" gives none. A specifier at the end of a loop has nothing after it to
    // scope, so it is reported even when it repeats the one already in force.
    const LoopCase cases[] = {
        {"scoped by an allocated specifier", concat({specifierDescriptor(0x233A), lcn()}), {}},
        {"unscoped", lcn(), {unscoped}},
        // The rows of the loop checks come first, then those of each descriptor's own rule.
        {"scoped by specifier 0", concat({specifierDescriptor(0), lcn()}),
         {unscoped, "PMT.DescriptorError|" + kAt + " Descriptor(0x5F) private_data_indicator (0x0000) reserved"}},
        {"unallocated specifier", concat({specifierDescriptor(0x12345678), lcn()}),
         {"PMT.DescriptorError|" + kAt + " Descriptor(0x83) private descriptor scoped by illegal specifier (0x12345678)",
          "PMT.DescriptorError|" + kAt + " Descriptor(0x5F) private_data_indicator (0x12345678) reserved"}},
        {"indicator descriptor scopes too", concat({specifierDescriptor(0x233A, 0x0F), lcn()}), {}},
        {"registration silences the scope check", concat({registration("CUEI"), lcn()}), {}},
        {"registration with format 0", concat({registration("\0\0\0\0"), lcn()}),
         {unscoped, "PMT.DescriptorError|" + kAt + " Descriptor(0x05) has unknown format_identifier (0x0000)"}},
        {"trailing specifier", concat({specifierDescriptor(0x233A), lcn(), specifierDescriptor(0x233A)}),
         {"PMT.DescriptorError|" + kAt + " Descriptor(0x5F) scoping descriptor (0x233A) location has no effect to STB"}},
        {"single specifier", specifierDescriptor(0x233A),
         {"PMT.DescriptorError|" + kAt + " Descriptor(0x5F) scoping descriptor (0x233A) location has no effect to STB"}},
        {"trailing registration", registration("CUEI"),
         {"PMT.DescriptorError|" + kAt + " Descriptor(0x05) scoping descriptor (0x43554549) location has no effect to "
                                          "STB"}},
        {"message ids in two languages", concat({message(1, "eng"), message(1, "fre")}), {}},
        {"message id repeated in one language", concat({message(1, "eng"), message(2, "eng"), message(1, "eng")}),
         {"PMT.DescriptorError|" + kAt + " Descriptor(0x7F) Message Descriptor message_id (1) duplicate not allowed"}},
        {"forbidden tag", descriptor(0xFF, Bytes{0x00}),
         {"PMT.ForbiddenDescriptor|" + kAt + " has forbidden descriptor (0xFF)"}},
        {"extension 0x11 is defined", descriptor(0x7F, Bytes{0x11, 0x00}), {}},
        {"extension 0x12 is not", descriptor(0x7F, Bytes{0x12, 0x00}),
         {"PMT.DescriptorError|" + kAt + " Extension Descriptor(0x12) not defined by DVB"}},
        {"empty descriptor", descriptor(0x4B, Bytes{}),
         {"PMT.EmptyDescriptor|" + kAt + " Descriptor(0x4B) empty descriptor present"}},
        {"empty related content descriptor", descriptor(0x74, Bytes{}), {}},
    };
    for (const LoopCase& c : cases) {
        auto pmt = test::makePmt(c.loop);
        EXPECT_EQ(checkPmt(*pmt), c.rows) << c.what;
    }
}

TEST_F(DescriptorLoopChecks, EmptyDescriptorIsInformationOnly)
{
    // The program info loop is empty and the descriptor sits in the stream's loop, hence "2nd
    // Loop" in the row.
    auto pmt = test::makePmt({}, {{0x02, 0x200, descriptor(0x4B, Bytes{})}});
    // Runs the rule directly rather than through checkPmt, whose strings do not carry the priority
    // this test is about.
    runRule(factory->newPMTRule(pmt.get()), log.get());
    const auto& rows = views.list("VIOLATIONS")->rows;
    // Has to stop the test on failure, since rows[0] is read next.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].cells[1], "PMT program 1 (ver0) 2nd Loop Descriptor(0x4B) empty descriptor present");
    EXPECT_EQ(rows[0].priority, 0);
}

// The functions return nothing, so the test passes if the calls come back without a crash.
TEST(DescriptorLoopChecksInputs, MissingArgumentsDoNothing)
{
    checkForbiddenDescriptors(nullptr, nullptr, nullptr, nullptr);
    checkDescriptorScoping(nullptr, nullptr, nullptr, nullptr);
    checkEmptyDescriptor(nullptr, nullptr, nullptr, nullptr);
    checkMessageIdDuplicates(nullptr, nullptr, nullptr, nullptr);
}

}  // namespace
}  // namespace orv
