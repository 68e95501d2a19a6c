/*
 * Checks what the text validator reports about a decoded DVB string: too long or empty for its
 * kind of field, a reserved character table, undecodable bytes, or illegal codes. Bytes go through
 * the real decoder, the validator examines the string and writes to a violation log, and the log's
 * rows land in a recording view that the tests read. The location and the field text passed with
 * the call form the start of each message. Most tests use the fixture's check(), which returns
 * just the rows added by that call.
 */
#include "engine/model/rules/DvbTextValidator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine/ListViewSet.h"
#include "engine/model/rules/RuleLocation.h"
#include "engine/model/violations/ViolationLog.h"
#include "engine/si/text/DvbTextDecoder.h"
#include "model/RecordingViews.h"

namespace orv {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes text(const std::string& s, std::vector<uint8_t> prefix = {})
{
    Bytes bytes(prefix);
    bytes.insert(bytes.end(), s.begin(), s.end());
    return bytes;
}

struct ValidatorFixture : ::testing::Test {
    // Table id 0x42, extension 4 and version 2, with service 17 set below, are what the messages
    // show as "SDT 0x0004 (ver2) service 17".
    ValidatorFixture() : set(&views), log(newViolationLog(nullptr, &set)), location(newRuleLocation(0x42, 4, 2))
    {
        location->setServiceId(17);
    }
    // Every row the validator gives for the field, as "id|message".
    std::vector<std::string> check(const Bytes& field, int32_t kind, int32_t extensionTag = -1, uint8_t tag = 0x48)
    {
        DvbString* string = decoder.decode(field);
        auto validator = newDvbTextValidator(string, kind);
        // The view keeps its rows for the whole test, so the count before the call marks where the
        // new ones start. Without it the second case of a table would see the rows of the first as
        // well.
        size_t before = views.list("VIOLATIONS")->rows.size();
        validator->checkDvbText(location.get(), extensionTag, tag, log.get(), "%s", "service name");
        std::vector<std::string> rows;
        const auto& all = views.list("VIOLATIONS")->rows;
        for (size_t i = before; i < all.size(); ++i)
            rows.push_back(all[i].cells[0] + "|" + all[i].cells[1]);
        return rows;
    }

    // The order of these members matters: set points to views and log points to set, so each must
    // be built after, and destroyed before, the one it uses.
    test::RecordingViewManager views;
    ListViewSet set;
    std::unique_ptr<ViolationLog> log;
    std::unique_ptr<RuleLocation> location;
    DvbTextDecoder decoder;
};

const std::string kAt = "SDT 0x0004 (ver2) service 17 Descriptor(0x48) service name";

TEST_F(ValidatorFixture, LengthLimitsAndEmptyFieldsByKind)
{
    struct Case {
        const char* what;
        int32_t kind;
        size_t length;
        std::vector<std::string> rows;
    };
    // The pairs around a limit pin it down: 32 characters pass for a service name and 33 do not, 8
    // and 9 do the same for a short name. Being empty is a finding for the service name but not
    // for the provider, component or data broadcast text. An unknown kind such as 99 is treated
    // like kTextNoField, which has neither limit nor empty check.
    const std::vector<Case> cases = {
        {"service name at its limit", kTextServiceName, 32, {}},
        {"service name one over", kTextServiceName, 33,
         {"SDT.DescriptorError|" + kAt + " text length (33) exceeds STB profiles"}},
        {"short service name at its limit", kTextShortServiceName, 8, {}},
        {"short service name one over", kTextShortServiceName, 9,
         {"SDT.DescriptorError|" + kAt + " text length (9) exceeds STB profiles"}},
        {"bouquet name one over", kTextBouquetName, 26,
         {"SDT.DescriptorError|" + kAt + " text length (26) exceeds STB profiles"}},
        {"empty service name", kTextServiceName, 0, {"SDT.EmptyName|" + kAt + " text field is empty"}},
        {"empty provider name", kTextServiceProviderName, 0, {}},
        {"empty component text", kTextComponentText, 0, {}},
        {"empty data broadcast text", kTextDataBroadcastText, 0, {}},
        {"no field kind", kTextNoField, 600, {}},
        {"unknown kind as no field", 99, 0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(check(text(std::string(c.length, 'a')), c.kind), c.rows) << c.what;
}

TEST_F(ValidatorFixture, LengthFindingNamesTheExtensionDescriptor)
{
    // An extension tag other than the default -1 changes the wording to "Extension Descriptor",
    // while the number in brackets is still the descriptor tag 0x7F, not 0x08.
    auto rows = check(text(std::string(201, 'm')), kTextMessageText, 0x08, 0x7F);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], "SDT.DescriptorError|SDT 0x0004 (ver2) service 17 Extension Descriptor(0x7F) service name "
                       "text length (201) exceeds STB profiles");
}

TEST_F(ValidatorFixture, CodingFindings)
{
    // A reserved selector: reserved table and undecodable.
    auto rows = check(Bytes{0x0C, 'a', 'b'}, kTextServiceName);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], "SDT.DescriptorError|" + kAt + " text character set (0x00) reserved");
    EXPECT_EQ(rows[1], "SDT.DescriptorError|" + kAt + " text has STB decode error");

    // Malformed UTF-8.
    rows = check(Bytes{0x15, 'a', 0xC0, 0x80, 'b'}, kTextServiceName);
    // Only parts of the message are compared, so neither the number of bad sequences nor the
    // number of rows is fixed here.
    ASSERT_FALSE(rows.empty());
    EXPECT_NE(rows[0].find(" text has "), std::string::npos);
    EXPECT_NE(rows[0].find("malformed or overlong UTF-8 byte sequences"), std::string::npos);
}

TEST_F(ValidatorFixture, IllegalCodesNameTheirTable)
{
    // ISO/IEC 8859-5 (selector 0x01) with two control codes that mean nothing in DVB text.
    const Bytes field{0x01, 'a', 0x80, 0x81};
    // Makes sure first that the decoder counts two illegal codes; otherwise a decoder fault would
    // show up as a wrong validator message.
    ASSERT_EQ(decoder.decode(field)->getIllegalCodeCount(), 2);
    auto rows = check(field, kTextServiceName);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], "SDT.DescriptorError|" + kAt + " text has 2 illegal ISO 8859-5 character codes");

    // The default table is named ISO 6937.
    rows = check(Bytes{'a', 0x80}, kTextServiceName);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], "SDT.DescriptorError|" + kAt + " text has 1 illegal ISO 6937 character codes");
}

TEST_F(ValidatorFixture, FieldTextIsCutTo125Characters)
{
    DvbString* string = decoder.decode(Bytes{});
    auto validator = newDvbTextValidator(string, kTextServiceName);
    std::string longField(300, 'f');
    // Called directly because check() always passes "service name" as the field text. The 300
    // characters are cut to 125, and the finding's own words still follow complete.
    validator->checkDvbText(location.get(), -1, 0x48, log.get(), "%s", longField.c_str());
    const auto& rows = views.list("VIOLATIONS")->rows;
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].cells[1], "SDT 0x0004 (ver2) service 17 Descriptor(0x48) " + std::string(125, 'f') +
                                    " text field is empty");
}

TEST_F(ValidatorFixture, NothingWithoutTextLocationOrLog)
{
    DvbTextValidator noText(nullptr, kTextServiceName);
    noText.checkDvbText(location.get(), -1, 0x48, log.get(), "x");
    // An empty service name is a finding when everything is supplied, so silence in the two calls
    // below can only come from the missing location or log.
    DvbString* string = decoder.decode(Bytes{});
    DvbTextValidator validator(string, kTextServiceName);
    validator.checkDvbText(nullptr, -1, 0x48, log.get(), "x");
    validator.checkDvbText(location.get(), -1, 0x48, nullptr, "x");
    EXPECT_TRUE(views.list("VIOLATIONS")->rows.empty());
}

}  // namespace
}  // namespace orv
