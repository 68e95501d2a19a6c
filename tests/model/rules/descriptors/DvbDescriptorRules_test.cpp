// The rules of the DVB descriptors of tags 0x40 to 0x54, one table of cases per rule: descriptor
// bytes, where the descriptor stands, the specifier in force and the stored tables, to the exact
// rows.

#include "model/rules/descriptors/DescriptorRuleFixture.h"

namespace orv::test {
namespace {

// "{table}.DescriptorError|<where> Descriptor<tail>"
std::string dvbRow(const std::string& table, const std::string& where, const std::string& tail)
{
    // The text before the bar is the row's key and the text after it the message. No space is put
    // before the tail, so a tail of "(0x40) x" gives "Descriptor(0x40) x". Rows with another key,
    // such as EmptyName or LinkageRefError, are spelled out in the tests.
    return table + ".DescriptorError|" + where + " Descriptor" + tail;
}

// A descriptor whose body is a text.
Bytes textDescriptor(uint8_t tag, std::string_view body) { return descriptor(tag, text(body)); }

using DvbDescriptorRules = DescriptorRuleTest;

// Pins the length limit from both sides: 24 characters give no row, 25 give one. An empty name is
// reported under the key EmptyName, not DescriptorError. A first byte of 0x0C selects a reserved
// character table and gives two rows, the first of which prints the set as 0x00 and not as the
// byte found.
TEST_F(DvbDescriptorRules, NetworkName)
{
    // A case reads: label, descriptor bytes, expected rows in order, and place in the tables. Two
    // optional values follow: the specifier in force, and a function that stores tables through
    // the fixture. To give the function without a specifier, a case must write 0 in between.
    expectRows({
        {"a name", textDescriptor(0x40, "Rai"), {}, kNitFirstLoop},
        {"24 characters", textDescriptor(0x40, std::string(24, 'n')), {}, kNitFirstLoop},
        {"25 characters", textDescriptor(0x40, std::string(25, 'n')),
         {dvbRow("NIT", kNitFirst, "(0x40) network name text length (25) exceeds STB profiles")}, kNitFirstLoop},
        {"empty", textDescriptor(0x40, ""),
         {"NIT.EmptyName|" + kNitFirst + " Descriptor(0x40) network name text field is empty"}, kNitFirstLoop},
        {"reserved character table", descriptor(0x40, Bytes{0x0C, 'R', 'a', 'i'}),
         {dvbRow("NIT", kNitFirst, "(0x40) network name text character set (0x00) reserved"),
          dvbRow("NIT", kNitFirst, "(0x40) network name text has STB decode error")},
         kNitFirstLoop},
    });
}

// An entry is three bytes, a service_id and a type, so {0x00, 0x11, 0x01} is service 17 of type
// 0x01. Types 0x80 and 0xFE are judged by the specifier, while 0xFF counts as reserved. The
// digits' case is part of the expected text: the reserved row prints 0x1f, the private row 0xFE.
// Five bytes hold one entry and two left over, which are dropped without a row.
TEST_F(DvbDescriptorRules, ServiceListTypes)
{
    const auto at = [](const std::string& tail) { return dvbRow("NIT", kNitSecond, "(0x41) " + tail); };
    expectRows({
        {"type 0x01", desc(0x41, {0x00, 0x11, 0x01}), {}, kNitSecondLoop},
        {"types 0x11, 0x16 and 0x1E", desc(0x41, {0x00, 0x11, 0x11, 0x00, 0x12, 0x16, 0x00, 0x13, 0x1E}), {}, kNitSecondLoop},
        {"type 0x12 is reserved", desc(0x41, {0x00, 0x11, 0x12}), {at("has service type (0x12) DVB reserved")},
         kNitSecondLoop},
        {"lower-case hex digits", desc(0x41, {0x00, 0x11, 0x1F}), {at("has service type (0x1f) DVB reserved")},
         kNitSecondLoop},
        {"type 0xFF is reserved", desc(0x41, {0x00, 0x11, 0xFF}), {at("has service type (0xff) DVB reserved")},
         kNitSecondLoop},
        {"type 0x00 is reserved", desc(0x41, {0x00, 0x11, 0x00}), {at("has service type (0x00) DVB reserved")},
         kNitSecondLoop},
        {"type 0x80 without a specifier", desc(0x41, {0x00, 0x11, 0x80}),
         {at("unknown private service type (0x80) without scoping specifier")}, kNitSecondLoop},
        {"type 0xFE under an unallocated specifier", desc(0x41, {0x00, 0x11, 0xFE}),
         {at("unknown private service type (0xFE) scoped by illegal specifier (0x1234)")}, kNitSecondLoop, 0x1234},
        {"type 0x80 under 0x0000233A", desc(0x41, {0x00, 0x11, 0x80}), {}, kNitSecondLoop, 0x233A},
        {"a trailing partial entry", desc(0x41, {0x00, 0x11, 0x01, 0x00, 0x12}), {}, kNitSecondLoop},
        {"rows entry by entry", desc(0x41, {0x00, 0x11, 0x12, 0x00, 0x12, 0x80}),
         {at("has service type (0x12) DVB reserved"), at("unknown private service type (0x80) without scoping specifier")},
         kNitSecondLoop},
    });
}

TEST_F(DvbDescriptorRules, SatelliteDeliveryRollOff)
{
    // frequency, orbital position, west_east/polarization/roll_off/modulation_system/type, symbol rate, FEC
    const auto satellite = [](uint8_t flags) {
        // The bytes are BCD: frequency 011.74950 GHz, position 019.2 degrees and symbol rate
        // 027.5000, whose last byte also carries FEC 3 in its low half. Only the flags byte
        // changes between cases, and the body is the full 11 bytes.
        return desc(0x43, {0x01, 0x17, 0x49, 0x50, 0x01, 0x92, flags, 0x02, 0x75, 0x00, 0x03});
    };
    const std::string at = kNitSecond;
    // In the flags byte the roll-off is bits 4 and 3 and the modulation system bit 2. 0x16 is
    // 00010110: roll-off 2 with DVB-S2. 0x1E is 00011110: roll-off 3 with DVB-S2, which is
    // reported. 0x1A is 00011010: roll-off 3 again, but bit 2 is clear, so it gives no row. The
    // ten-byte case also carries 0x1E, yet only its length is reported, so a wrong length keeps
    // the roll-off from being judged.
    expectRows({
        {"DVB-S2 roll-off 0.20", satellite(0x16), {}, kNitSecondLoop},
        {"DVB-S2 roll-off 3 is reserved", satellite(0x1E),
         {dvbRow("NIT", at, "(0x43) Satellite delivery roll_off (0x03) reserved")}, kNitSecondLoop},
        {"DVB-S: the roll-off bits are not read", satellite(0x1A), {}, kNitSecondLoop},
        {"ten bytes", desc(0x43, {0x01, 0x17, 0x49, 0x50, 0x01, 0x92, 0x1E, 0x02, 0x75, 0x00}),
         {dvbRow("NIT", at, "(0x43) Satellite delivery descriptor length (10) illegal")}, kNitSecondLoop},
    });
}

TEST_F(DvbDescriptorRules, VbiData)
{
    // Rows about a single entry name the descriptor in words and leave out "Descriptor(0x45)", so
    // dvbRow cannot build them. The row for an empty descriptor does have the tag.
    const auto loopRow = [](const std::string& tail) {
        return "PMT.DescriptorError|" + kPmtSecond + " VBI data descriptor " + tail;
    };
    expectRows({
        {"empty", desc(0x45, {}), {dvbRow("PMT", kPmtSecond, "(0x45) VBI data descriptor is empty")}, kPmtStreamLoop},
        {"an entry that runs past the descriptor is no entry", desc(0x45, {0x01, 0x05, 0x06}),
         {dvbRow("PMT", kPmtSecond, "(0x45) VBI data descriptor is empty")}, kPmtStreamLoop},
        {"EBU teletext on line 6", desc(0x45, {0x01, 0x01, 0x06}), {loopRow("line_offset (6) invalid")}, kPmtStreamLoop},
        {"lines 0, 7 and 22", desc(0x45, {0x01, 0x03, 0x00, 0x27, 0x16}), {}, kPmtStreamLoop},
        {"line 23 with field parity", desc(0x45, {0x02, 0x01, 0x37}), {loopRow("line_offset (23) invalid")}, kPmtStreamLoop},
        {"data_service_id 0xF0", desc(0x45, {0xF0, 0x00}), {loopRow("data_service_id (240) invalid")}, kPmtStreamLoop},
        {"data_service_id 0", desc(0x45, {0x00, 0x01, 0xFF}), {loopRow("data_service_id (0) invalid")}, kPmtStreamLoop},
        {"data_service_id 3 has no lines", desc(0x45, {0x03, 0x01, 0x01}), {}, kPmtStreamLoop},
        {"entry by entry", desc(0x45, {0x08, 0x01, 0x01, 0x07, 0x02, 0x01, 0x1F}),
         {loopRow("data_service_id (8) invalid"), loopRow("line_offset (1) invalid"), loopRow("line_offset (31) invalid")},
         kPmtStreamLoop},
        {"VBI teletext never reports", desc(0x46, {'e', 'n', 'g', 0x09, 0x00}), {}, kPmtStreamLoop},
        {"VBI teletext empty", desc(0x46, {}), {}, kPmtStreamLoop},
    });
}

TEST_F(DvbDescriptorRules, ServiceDescriptor)
{
    const auto at = [](const std::string& tail) { return dvbRow("SDT", kSdt, "(0x48) " + tail); };
    // A length that does not match the two names is reported under the key LongName, whatever the
    // length of the names themselves.
    const std::string longName = "SDT.LongName|" + kSdt + " Descriptor(0x48) service descriptor length ";
    // The body is type, provider length, 3 bytes, name length and 5 bytes, 11 in all. The length
    // byte and the data both grow by one, so the descriptor still agrees with itself at 12 and
    // only the sum of its names falls short.
    Bytes oneMore = serviceDescriptor(0x01, "Rai", "Rai 1");
    oneMore[1] += 1;
    oneMore.push_back(0x00);
    // The wording differs from the service list rule: "private service type" without "unknown",
    // and 0xFF in upper case. In {0x01, 0x00, 0x05, 'R', 'a'} the name claims 5 bytes but 2
    // remain, so it counts as 0; type and two length bytes make 3 against a length of 5, which
    // gives the length row and no EmptyName row. An empty descriptor reads type 0, so the reserved
    // type is reported first and the length second. An empty provider name is accepted, an empty
    // service name is not.
    expectRows({
        {"digital television", serviceDescriptor(0x01, "Rai", "Rai 1"), {}, kSdtService},
        {"empty provider name", serviceDescriptor(0x19, "", "Rai 1 HD"), {}, kSdtService},
        {"type 0xFE without a specifier", serviceDescriptor(0xFE, "Rai", "Rai 1"),
         {at("private service type (0xFE) without scoping specifier")}, kSdtService},
        {"type 0xFE under an unallocated specifier", serviceDescriptor(0xFE, "Rai", "Rai 1"),
         {at("private service type (0xFE) scoped by illegal specifier (0x1234)")}, kSdtService, 0x1234},
        {"type 0x80 under 0x0000233A", serviceDescriptor(0x80, "BBC", "BBC ONE"), {}, kSdtService, 0x233A},
        {"type 0x00 is reserved", serviceDescriptor(0x00, "Rai", "Rai 1"), {at("unknown service type (0x00) DVB reserved")},
         kSdtService},
        {"type 0xFF is reserved", serviceDescriptor(0xFF, "Rai", "Rai 1"), {at("unknown service type (0xFF) DVB reserved")},
         kSdtService},
        {"one byte more than the names", oneMore, {longName + "(12) error"}, kSdtService},
        {"a name that runs past the descriptor counts 0", desc(0x48, {0x01, 0x00, 0x05, 'R', 'a'}),
         {longName + "(5) error"}, kSdtService},
        {"empty service name", serviceDescriptor(0x01, "Rai", ""),
         {"SDT.EmptyName|" + kSdt + " Descriptor(0x48) service name text field is empty"}, kSdtService},
        {"33-character service name", serviceDescriptor(0x01, "Rai", std::string(33, 's')),
         {at("service name text length (33) exceeds STB profiles")}, kSdtService},
        {"21-character provider name", serviceDescriptor(0x01, std::string(21, 'p'), "Rai 1"),
         {at("service provider name text length (21) exceeds STB profiles")}, kSdtService},
        {"empty descriptor", desc(0x48, {}), {at("unknown service type (0x00) DVB reserved"), longName + "(0) error"},
         kSdtService},
    });
}

// The language code is not looked at here, unlike in the extended event rule, so "123" gives no
// row. An empty name and an empty description both go under the key EmptyName, but only when the
// field is really there. With four body bytes, or a description claiming 5 bytes where 1 remains,
// no row is given at all, not even for the length.
TEST_F(DvbDescriptorRules, ShortEvent)
{
    const auto at = [](const std::string& tail) { return dvbRow("EITpf", kEit, "(0x4D) " + tail); };
    expectRows({
        {"name and text", shortEventDescriptor("ita", "TG1", "Telegiornale"), {}, kEitActual},
        {"a language code of digits is not checked", shortEventDescriptor("123", "TG1", "News"), {}, kEitActual},
        {"empty event name", shortEventDescriptor("eng", "", "News"),
         {"EITpf.EmptyName|" + kEit + " Descriptor(0x4D) event name text field is empty"}, kEitActual},
        {"empty description", shortEventDescriptor("eng", "News", ""),
         {"EITpf.EmptyName|" + kEit + " Descriptor(0x4D) event description text field is empty"}, kEitActual},
        {"41-character name", shortEventDescriptor("eng", std::string(41, 'n'), "News"),
         {at("event name text length (41) exceeds STB profiles")}, kEitActual},
        {"201-character description", shortEventDescriptor("eng", "News", std::string(201, 't')),
         {at("event description text length (201) exceeds STB profiles")}, kEitActual},
        {"four body bytes: no texts", desc(0x4D, {'e', 'n', 'g', 0x00}), {}, kEitActual},
        {"a description that runs past the descriptor", desc(0x4D, {'e', 'n', 'g', 0x01, 'N', 0x05, 'x'}), {}, kEitActual},
    });
}

// These three rules compare the length with one exact value: 4 for 0x4F (service and event
// reference), 2 for 0x4C and 1 for 0x52. A byte too many is reported like a byte too few. The
// stream identifier row ends in "illegal" and the other two in "invalid", and the texts are
// matched to the letter.
TEST_F(DvbDescriptorRules, TimeShiftedAndStreamIdentifierLengths)
{
    expectRows({
        {"time shifted event of 4", desc(0x4F, {0x00, 0x01, 0x00, 0x02}), {}, kEitActual},
        {"time shifted event of 3", desc(0x4F, {0x00, 0x01, 0x00}),
         {dvbRow("EITpf", kEit, "(0x4F) Time shifted event descriptor length (3) invalid")}, kEitActual},
        {"time shifted event of 5", desc(0x4F, {0x00, 0x01, 0x00, 0x02, 0x00}),
         {dvbRow("EITpf", kEit, "(0x4F) Time shifted event descriptor length (5) invalid")}, kEitActual},
        {"time shifted service of 2", desc(0x4C, {0x00, 0x01}), {}, kSdtService},
        {"time shifted service of 3", desc(0x4C, {0x00, 0x01, 0x00}),
         {dvbRow("SDT", kSdt, "(0x4C) Time shifted service descriptor length (3) invalid")}, kSdtService},
        {"stream identifier of 1", desc(0x52, {0x01}), {}, kPmtStreamLoop},
        {"stream identifier of 2", desc(0x52, {0x01, 0x02}),
         {dvbRow("PMT", kPmtSecond, "(0x52) Stream Identifier descriptor length (2) illegal")}, kPmtStreamLoop},
    });
}

}  // namespace
}  // namespace orv::test

namespace orv::test {
namespace {

// A cable_delivery_system_descriptor: frequency (BCD), FEC_outer, modulation, FEC_inner.
Bytes cable(std::initializer_list<uint8_t> frequency, uint8_t fecOuter, uint8_t modulation, uint8_t fecInner)
{
    Bytes body(frequency);
    // With the four frequency bytes this makes the 11 bytes the rule wants. The symbol rate is
    // fixed at BCD 006.9000, and its last byte holds FEC_inner in the low half. FEC_outer sits in
    // the low half of its byte, with the other four bits set to 1.
    body.insert(body.end(), {0xFF, uint8_t(0xF0 | fecOuter), modulation, 0x00, 0x69, 0x00, uint8_t(0x00 | fecInner)});
    return descriptor(0x44, body);
}

TEST_F(DvbDescriptorRules, CableDelivery)
{
    const auto at = [](const std::string& tail) { return dvbRow("NIT", kNitSecond, "(0x44) Cable delivery " + tail); };
    // The frequency row has its own wording, with a capital D in "Delivery" and no
    // "Descriptor(0x44)", so it is built apart from the others.
    const std::string frequencyRow = "NIT.DescriptorError|" + kNitSecond + " Cable Delivery descriptor frequency ";
    // The frequency is eight BCD digits, four of them after the point, and the row prints them as
    // one number: 00 06 50 00 is 6.5 MHz and prints 65000. 7 MHz and 1000 MHz both pass, and one
    // unit above, 10000001, does not. Rows come in the order frequency, FEC_outer, modulation,
    // FEC_inner, length. With five bytes each field reads 0, which is reported for the frequency
    // and FEC_inner but accepted for FEC_outer and modulation.
    expectRows({
        {"346 MHz, FEC_outer 2, modulation 5, FEC_inner 15", cable({0x03, 0x46, 0x00, 0x00}, 2, 5, 15), {}, kNitSecondLoop},
        {"6.5 MHz", cable({0x00, 0x06, 0x50, 0x00}, 2, 3, 3), {frequencyRow + "(65000) invalid"}, kNitSecondLoop},
        {"7 MHz", cable({0x00, 0x07, 0x00, 0x00}, 2, 3, 3), {}, kNitSecondLoop},
        {"1000 MHz", cable({0x10, 0x00, 0x00, 0x00}, 2, 3, 3), {}, kNitSecondLoop},
        {"1000.0001 MHz", cable({0x10, 0x00, 0x00, 0x01}, 2, 3, 3), {frequencyRow + "(10000001) invalid"}, kNitSecondLoop},
        {"FEC_inner 0", cable({0x03, 0x46, 0x00, 0x00}, 2, 3, 0), {at("fec_inner (0x00) reserved")}, kNitSecondLoop},
        {"reserved codes", cable({0x03, 0x46, 0x00, 0x00}, 3, 6, 10),
         {at("fec_outer (0x03) reserved"), at("modulation (0x06) reserved"), at("fec_inner (0x0A) reserved")},
         kNitSecondLoop},
        {"five bytes read every field as 0", desc(0x44, {0x03, 0x46, 0x00, 0x00, 0xFF}),
         {frequencyRow + "(0) invalid", at("fec_inner (0x00) reserved"), at("descriptor length (5) illegal")},
         kNitSecondLoop},
    });
}

// The limit is one character more than for a network name: 25 pass and 26 do not. An empty name
// gives no row here, while the network name rule reports it. In the last case the header declares
// 5 bytes but only 2 follow; the row prints the 2 that are there.
TEST_F(DvbDescriptorRules, BouquetName)
{
    const std::string at = "BAT 0x1001 (ver1) Descriptor(0x47) ";
    expectRows({
        {"a name", textDescriptor(0x47, "Sky Italia"), {}, kBat},
        {"25 characters", textDescriptor(0x47, std::string(25, 'b')), {}, kBat},
        {"26 characters", textDescriptor(0x47, std::string(26, 'b')),
         {"BAT.DescriptorError|" + at + "bouquet name text length (26) exceeds STB profiles"}, kBat},
        {"empty: no name, nothing to report", textDescriptor(0x47, ""), {}, kBat},
        {"a name cut short by its loop", Bytes{0x47, 0x05, 'S', 'k'},
         {"BAT.DescriptorError|" + at + "bouquet name length (2) error"}, kBat},
    });
}

// The body is one flag byte and then three bytes per country, so lengths 4 and 7 pass and 5 does
// not. The flag byte alone, length 1, is as illegal as an empty body. The availability flag itself
// has no effect on the rows: 0x80 and 0x00 are both accepted.
TEST_F(DvbDescriptorRules, CountryAvailability)
{
    const auto at = [](const std::string& tail) { return dvbRow("SDT", kSdt, "(0x49) Country availability descriptor " + tail); };
    expectRows({
        {"GBR", desc(0x49, {0x80, 'G', 'B', 'R'}), {}, kSdtService},
        {"GBR and ITA", desc(0x49, {0x00, 'G', 'B', 'R', 'I', 'T', 'A'}), {}, kSdtService},
        {"length 0", desc(0x49, {}), {at("length (0) illegal")}, kSdtService},
        {"length 1", desc(0x49, {0x80}), {at("length (1) illegal")}, kSdtService},
        {"length 5", desc(0x49, {0x80, 'G', 'B', 'R', 'I'}), {at("length (5) illegal")}, kSdtService},
        {"gb1", desc(0x49, {0x80, 'g', 'b', '1'}), {at("country invalid")}, kSdtService},
    });
}

// A linkage_descriptor to service 17 of transport stream 4 of network 1.
Bytes linkage(uint8_t linkageType, std::initializer_list<uint8_t> privateBytes = {})
{
    // The bytes run transport stream, network, service, type, whereas the rows print network,
    // transport stream, service, with the service in decimal: 0x0001/0x0004/17.
    Bytes body{0x00, 0x04, 0x00, 0x01, 0x00, 0x11, linkageType};
    body.insert(body.end(), privateBytes);
    return descriptor(0x4A, body);
}

TEST_F(DvbDescriptorRules, Linkage)
{
    // The returned function keeps an initializer_list, which only points at the array behind the
    // braces. That array lives until the end of the expectRows statement, so the function must be
    // built inside the call and not stored in a variable before it.
    const auto actualNitListing = [](std::initializer_list<uint8_t> serviceList) {
        return [serviceList](DescriptorRuleTest& t) {
            t.storeNit(true, 0x3001, {{0x0004, 0x0001, descriptor(0x41, Bytes(serviceList))}});
        };
    };
    // This NIT has transport stream 5 only, so a link to transport stream 4 finds nothing. The
    // next helper stores the same content as a NIT other, to show that such a table does not
    // count.
    const auto actualNitWithout = [](DescriptorRuleTest& t) { t.storeNit(true, 0x3001, {{0x0005, 0x0001, Bytes{}}}); };
    const auto otherNitOnly = [](DescriptorRuleTest& t) { t.storeNit(false, 0x3002, {{0x0005, 0x0001, Bytes{}}}); };
    // Two keys are in play: LinkageError for a linkage type that is not valid where it stands,
    // LinkageRefError for a target that is not found.
    const std::string error = "SDT.LinkageError|" + kSdt + " Descriptor(0x4A) ";
    const std::string reference = "SDT.LinkageRefError|" + kSdt + " Descriptor(0x4A) ";
    // The target is looked up only when an actual NIT is stored; without one, a missing service
    // gives no row. {0x00, 0x10, 0x01} lists service 16 alone, so service 17 is reported, and
    // adding {0x00, 0x11, 0x01} clears it. The name in the row follows the type: TS for 0x0C,
    // Service replacement for 0x05, Event for 0x0D. Type 0xFF gives a type row and then a
    // reference row. Six bytes are too few, so ids and type all read 0, and the only row is the
    // one for the reference.
    expectRows({
        {"no actual NIT stored", linkage(0x0C), {}, kSdtService},
        {"only a NIT other stored", linkage(0x0C), {}, kSdtService, 0, otherNitOnly},
        {"the actual NIT lists the service", linkage(0x0C), {}, kSdtService, 0,
         actualNitListing({0x00, 0x10, 0x01, 0x00, 0x11, 0x01})},
        {"the actual NIT's service list lacks it", linkage(0x0C),
         {reference + "TS Linkage to service not found (0x0001/0x0004/17)"}, kSdtService, 0,
         actualNitListing({0x00, 0x10, 0x01})},
        {"the actual NIT lacks the transport stream", linkage(0x05),
         {reference + "Service replacement Linkage to service not found (0x0001/0x0004/17)"}, kSdtService, 0,
         actualNitWithout},
        {"never tested in a NIT", linkage(0x0C), {}, kNitFirstLoop, 0, actualNitWithout},
        {"nor in a NIT other", linkage(0x0C), {}, Where{0x41, 0x3002, 1, 1}, 0, actualNitWithout},
        {"in an EIT", linkage(0x0D, {0x00, 0x01, 0x00}),
         {"EITpf.LinkageRefError|" + kEit + " Descriptor(0x4A) Event Linkage to service not found (0x0001/0x0004/17)"},
         kEitActual, 0, actualNitWithout},
        {"user-defined type without a specifier", linkage(0x90, {1, 2, 3, 4, 5}),
         {error + "Linkage type (0x90) not valid as specifier omitted"}, kSdtService},
        {"user-defined type under an unallocated specifier", linkage(0x90),
         {error + "Linkage type (0x90) not valid as illegal specifier (0x1234)"}, kSdtService, 0x1234},
        {"user-defined type under a known specifier", linkage(0x90, {1}), {}, kSdtService, 0x233A},
        {"reserved type with private bytes", linkage(0x20, {0x01, 0x02}),
         {error + "unknown Linkage type (0x20) not defined by DVB",
          "SDT.DescriptorError|" + kSdt + " Descriptor(0x4A) Linkage Descriptor private bytes not valid without specifier"},
         kSdtService},
        {"reserved type with private bytes under an unallocated specifier", linkage(0x20, {0x01, 0x02}),
         {error + "unknown Linkage type (0x20) not defined by DVB",
          "SDT.DescriptorError|" + kSdt +
              " Descriptor(0x4A) Linkage Descriptor private bytes not valid as illegal specifier (0x1234)"},
         kSdtService, 0x1234},
        {"type 0x0F", linkage(0x0F), {error + "unknown Linkage type (0x0F) not defined by DVB"}, kSdtService},
        {"type 0xFF named Reserved", linkage(0xFF),
         {error + "unknown Linkage type (0xFF) not defined by DVB",
          reference + "Reserved Linkage to service not found (0x0001/0x0004/17)"},
         kSdtService, 0, actualNitWithout},
        {"six bytes read as zeros", desc(0x4A, {0x00, 0x04, 0x00, 0x01, 0x00, 0x11}),
         {reference + "Reserved Linkage to service not found (0x0000/0x0000/0)"}, kSdtService, 0, actualNitWithout},
    });
}

// An extended_event_descriptor with its items and text.
Bytes extendedEvent(uint8_t number, uint8_t last, std::string_view language,
                    const std::vector<std::pair<std::string, std::string>>& items, std::string_view eventText)
{
    // The items are gathered in their own buffer because their total size has to be written ahead
    // of them. Each item is a description and a text, both led by a length byte, so {"Cast",
    // "Fellini"} takes 1 + 4 + 1 + 7 = 13 bytes.
    Bytes itemBytes;
    for (const auto& [description, item] : items) {
        put8(itemBytes, uint32_t(description.size()));
        putBytes(itemBytes, text(description));
        put8(itemBytes, uint32_t(item.size()));
        putBytes(itemBytes, text(item));
    }
    // The descriptor number is in the high half and the last number in the low half: 3 of 2 gives
    // 0x32. Both must stay below 16.
    Bytes body{uint8_t(number << 4 | last)};
    putBytes(body, text(language));
    put8(body, uint32_t(itemBytes.size()));
    putBytes(body, itemBytes);
    put8(body, uint32_t(eventText.size()));
    putBytes(body, text(eventText));
    return descriptor(0x4E, body);
}

TEST_F(DvbDescriptorRules, ExtendedEvent)
{
    const auto at = [](const std::string& tail) { return dvbRow("EITpf", kEit, "(0x4E) " + tail); };
    // Without items the body is 1 + 3 + 1 + 1 + 7 = 13 bytes. Raising the length byte and adding a
    // zero gives a consistent descriptor of 14 whose fields fill only 13.
    Bytes oneMore = extendedEvent(0, 0, "fre", {}, "Un film");
    oneMore[1] += 1;
    oneMore.push_back(0x00);
    // A descriptor number above the last number is reported, while 0 of 1 passes. The language
    // must be lower case here: "ENG" gives a row. Empty texts go under EmptyName, texts of 41
    // characters under DescriptorError. When the body is empty or ends before the text length
    // byte, the length row stands alone and no field is reported as empty.
    expectRows({
        {"items and a text", extendedEvent(0, 1, "fre", {{"Realisateur", "Fellini"}}, "Un film"), {}, kEitActual},
        {"descriptor 3 of last 2", extendedEvent(3, 2, "fre", {}, "Un film"),
         {at("Extended Event descriptor number (3) invalid")}, kEitActual},
        {"ENG", extendedEvent(0, 0, "ENG", {}, "A film"), {at("lang_code invalid")}, kEitActual},
        {"an empty item description", extendedEvent(0, 0, "fre", {{"", "Fellini"}}, "Un film"),
         {"EITpf.EmptyName|" + kEit + " Descriptor(0x4E) itemised description text field is empty"}, kEitActual},
        {"a 41-character item", extendedEvent(0, 0, "fre", {{"Cast", std::string(41, 'i')}}, "Un film"),
         {at("itemised text length (41) exceeds STB profiles")}, kEitActual},
        {"no text", extendedEvent(0, 0, "fre", {{"Cast", "Fellini"}}, ""),
         {"EITpf.EmptyName|" + kEit + " Descriptor(0x4E) non-itemised text field is empty"}, kEitActual},
        {"a 41-character text", extendedEvent(0, 0, "fre", {}, std::string(41, 't')),
         {at("non-itemised text length (41) exceeds STB profiles")}, kEitActual},
        {"one byte more than items and text", oneMore, {at("Extended event length (14) invalid")}, kEitActual},
        {"empty", desc(0x4E, {}), {at("Extended event length (0) invalid")}, kEitActual},
        {"too short for the language code", desc(0x4E, {0x00, 'f', 'r', 'e', 0x00}),
         {at("Extended event length (5) invalid")}, kEitActual},
    });
}

// A component_descriptor with stream_content, component_type, component_tag, "ita" and a text.
Bytes component(uint8_t streamContent, uint8_t componentType, uint8_t componentTag, std::string_view componentText = "")
{
    // stream_content is the low half of the first byte and the high half is filled with ones, so
    // content 0x5 becomes 0xF5. No length byte precedes the text, which runs to the end of the
    // descriptor.
    Bytes body{uint8_t(0xF0 | streamContent), componentType, componentTag, 'i', 't', 'a'};
    putBytes(body, text(componentText));
    return descriptor(0x50, body);
}

TEST_F(DvbDescriptorRules, Component)
{
    const auto at = [](const std::string& tail) { return dvbRow("EITpf", kEit, "(0x50) " + tail); };
    // Service 7's PMT: MPEG-2 video with component_tag 1, AVC video with component_tag 2.
    const auto pmtOfService = [](DescriptorRuleTest& t) {
        // Each stream is a stream_type, a PID and its descriptors. The 0x52 descriptor is what
        // gives a stream the component_tag by which the rule can find it.
        t.storePmt(7, {{0x02, 0x100, desc(0x52, {0x01})}, {0x1B, 0x101, desc(0x52, {0x02})}});
    };
    // Table id 0x4F is the present/following EIT of another transport stream. The service id is
    // still 7, so only the table id keeps the stored PMT from being used.
    const Where eitOfService7Other{0x4F, 7, 4, 0, 7, 0};
    // A private stream_content gives two rows, one for the content and one for the component_type;
    // a known specifier clears both. With a PMT stored, the content is compared with the
    // stream_type of the stream that carries the tag: AVC content (0x5) on tag 1 meets stream_type
    // 0x02 and is reported, on tag 2 it meets 0x1B and passes. A tag missing from the PMT gives no
    // row here, in contrast to the multilingual component rule. An empty descriptor reads content
    // and type as 0, which is a reserved pair.
    expectRows({
        {"MPEG-2 video 16:9", component(0x1, 0x03, 0x01, "Video"), {}, kEitActual},
        {"stream_content 0xC without a specifier", component(0xC, 0x01, 0x01),
         {at("private stream content (0x0C) without scoping specifier"),
          at("component_type (0x0C,0x01) without scoping specifier")},
         kEitActual},
        {"stream_content 0xC under an unallocated specifier", component(0xC, 0x01, 0x01),
         {at("private stream content (0x0C) scoped by illegal specifier (0x1234)"),
          at("component_type (0x0C,0x01) scoped by illegal specifier (0x1234)")},
         kEitActual, 0x1234},
        {"stream_content 0xC under a known specifier", component(0xC, 0x01, 0x01), {}, kEitActual, 0x233A},
        {"a reserved component_type", component(0x5, 0x02, 0x01), {at("component_type (0x05,0x02) DVB reserved value")},
         kEitActual},
        {"a user-defined component_type", component(0x1, 0xB0, 0x01),
         {at("component_type (0x01,0xB0) without scoping specifier")}, kEitActual},
        {"a 41-character text", component(0x1, 0x03, 0x01, std::string(41, 'c')),
         {at("component text length (41) exceeds STB profiles")}, kEitActual},
        {"empty", desc(0x50, {}), {at("component_type (0x00,0x00) DVB reserved value")}, kEitActual},
        {"AVC content on an MPEG-2 stream", component(0x5, 0x01, 0x01),
         {at("component_descriptor tag(1) different type to current programme PMT (0x02)")}, kEitActual, 0,
         pmtOfService},
        {"AVC content on the AVC stream", component(0x5, 0x01, 0x02), {}, kEitActual, 0, pmtOfService},
        {"MPEG-2 content on the MPEG-2 stream", component(0x1, 0x03, 0x01), {}, kEitActual, 0, pmtOfService},
        {"a tag the PMT does not carry", component(0x5, 0x01, 0x09), {}, kEitActual, 0, pmtOfService},
        {"content without a required type", component(0x8, 0x01, 0x01), {}, kEitActual, 0, pmtOfService},
        {"an EIT of another transport stream", component(0x5, 0x01, 0x01), {},
         eitOfService7Other, 0, pmtOfService},
        {"no PMT stored", component(0x5, 0x01, 0x01), {}, kEitActual},
    });
}

TEST_F(DvbDescriptorRules, CaIdentifierAndContent)
{
    const auto ca = [](const std::string& tail) { return dvbRow("SDT", kSdt, "(0x53) " + tail); };
    const auto content = [](const std::string& tail) { return dvbRow("EITpf", kEit, "(0x54) content descriptor " + tail); };
    // CA identifiers are two bytes each, so in the five-byte case 0x0B00 and 0xFFFF are read and
    // the odd last byte is dropped. In a content entry the first byte holds the two levels: 0x19
    // is (1, 9) and 0xF3 is (15, 3). Only the first content entry is judged, so a 0x19 in second
    // place goes unreported. An empty CA descriptor gives no row, while an empty content
    // descriptor reads (0, 0), which is not defined.
    expectRows({
        {"allocated systems", desc(0x53, {0x0B, 0x00, 0x01, 0x00}), {}, kSdtService},
        {"0xFFFF is not allocated", desc(0x53, {0x0B, 0x00, 0xFF, 0xFF, 0xFF}), {ca("CA Identifier (0xFFFF) reserved")},
         kSdtService},
        {"empty", desc(0x53, {}), {}, kSdtService},
        {"movie", desc(0x54, {0x10, 0x00}), {}, kEitActual},
        {"(0x1, 0x9) is not defined", desc(0x54, {0x19, 0x00}), {content("(0x01,0x09) not defined")}, kEitActual},
        {"only the first entry", desc(0x54, {0x10, 0x00, 0x19, 0x00}), {}, kEitActual},
        {"empty reads (0, 0)", desc(0x54, {}), {content("(0x00,0x00) not defined")}, kEitActual},
        {"user defined without a specifier", desc(0x54, {0xF3, 0x00}),
         {content("(0x0F,0x03) without scoping specifier")}, kEitActual},
        {"user defined under an unallocated specifier", desc(0x54, {0xF3, 0x00}),
         {content("(0x0F,0x03) scoped by illegal specifier (0x1234)")}, kEitActual, 0x1234},
        {"user defined under a known specifier", desc(0x54, {0xF3, 0x00}), {}, kEitActual, 0x233A},
    });
}

}  // namespace
}  // namespace orv::test

namespace orv::test {
namespace {

TEST_F(DvbDescriptorRules, ParentalRating)
{
    const auto at = [](const std::string& tail) { return dvbRow("EITpf", kEit, "(0x55) Parental rating " + tail); };
    // An entry is three country letters and a rating. Rating 0x10 is reported only when there is
    // no specifier at all; unlike in many of the other rules, an unallocated one such as 0x1234 is
    // enough to clear it. Within an entry the rating row comes before the country row, as the
    // second entry of "entry by entry" shows: 0x10 first, then "fra". Bytes that do not fill an
    // entry are dropped without a row.
    expectRows({
        {"rating 0x0F", desc(0x55, {'G', 'B', 'R', 0x0F}), {}, kEitActual},
        {"rating 0 is undefined", desc(0x55, {'G', 'B', 'R', 0x00}), {at("(0x00) undefined")}, kEitActual},
        {"rating 0x10 without a specifier", desc(0x55, {'G', 'B', 'R', 0x10}),
         {at("(0x10) private without scoping specifier")}, kEitActual},
        {"rating 0x10 under an unallocated specifier", desc(0x55, {'G', 'B', 'R', 0x10}), {}, kEitActual, 0x1234},
        {"country gbr", desc(0x55, {'g', 'b', 'r', 0x05}), {at("descriptor country code invalid")}, kEitActual},
        {"entry by entry", desc(0x55, {'I', 'T', 'A', 0x00, 'f', 'r', 'a', 0x10}),
         {at("(0x00) undefined"), at("(0x10) private without scoping specifier"), at("descriptor country code invalid")},
         kEitActual},
        {"a trailing partial entry", desc(0x55, {'G', 'B', 'R', 0x05, 'F', 'R'}), {}, kEitActual},
    });
}

// A teletext entry: language, teletext_type and magazine, page.
Bytes teletextEntry(std::string_view language, uint8_t type, uint8_t page = 0x00)
{
    Bytes entry = text(language);
    // The type takes the upper five bits and the magazine, fixed at 1, the lower three: type 5
    // gives 0x29 and type 6 gives 0x31.
    entry.insert(entry.end(), {uint8_t(type << 3 | 1), page});
    return entry;
}

TEST_F(DvbDescriptorRules, Teletext)
{
    const auto at = [](const std::string& tail) { return dvbRow("PMT", kPmtSecond, "(0x56) " + tail); };
    // A page takes five bytes, so four bytes count as no page and give the same row as an empty
    // descriptor. In the last case both rows come from the second entry, the language before the
    // type; here "ITA" must be lower case, unlike a country code.
    expectRows({
        {"subtitle page of type 5", descriptor(0x56, teletextEntry("ita", 5, 0x88)), {}, kPmtStreamLoop},
        {"no page", desc(0x56, {}), {at("teletext descriptor 0 services")}, kPmtStreamLoop},
        {"four bytes are no page", desc(0x56, {'i', 't', 'a', 0x09}), {at("teletext descriptor 0 services")}, kPmtStreamLoop},
        {"type 0", descriptor(0x56, teletextEntry("ita", 0)), {at("Teletext descriptor teletext_type(0) reserved")},
         kPmtStreamLoop},
        {"type 6 and ITA", descriptor(0x56, concat({teletextEntry("ita", 1), teletextEntry("ITA", 6)})),
         {at("lang_code invalid"), at("Teletext descriptor teletext_type(6) reserved")}, kPmtStreamLoop},
    });
}

// A local time offset entry: country, region, polarity, offset and next offset (hh, mm in BCD).
Bytes timeOffsetEntry(std::string_view country, uint8_t region, bool negative, uint8_t hours, uint8_t minutes,
                      uint8_t nextHours, uint8_t nextMinutes)
{
    Bytes entry = text(country);
    // The region is the upper six bits and the polarity the lowest bit; the bit between them is
    // set to 1. Region 60 gives 0xF2 and region 61 gives 0xF6, or 0xF7 when negative.
    entry.push_back(uint8_t(region << 2 | 0x02 | (negative ? 1 : 0)));
    // The date and time of change are fixed, as no case here depends on them. The entry comes to 3
    // + 1 + 2 + 5 + 2 = 13 bytes, the step the descriptor length is held to.
    entry.insert(entry.end(), {hours, minutes, 0xC0, 0x79, 0x12, 0x00, 0x00, nextHours, nextMinutes});
    return entry;
}

TEST_F(DvbDescriptorRules, LocalTimeOffset)
{
    // The TOT has no id or version in its rows, and the text names the TOT even when the
    // descriptor stands elsewhere. The last case puts it in an SDT and still expects TOT in both
    // key and message.
    const auto at = [](const std::string& tail) { return "TOT.DescriptorError|TOT Descriptor(0x58) local time offset " + tail; };
    const Bytes gbr = timeOffsetEntry("GBR", 0, false, 0x00, 0x00, 0x01, 0x00);
    const Bytes ita = timeOffsetEntry("ITA", 0, false, 0x01, 0x00, 0x02, 0x00);
    // Lengths 13 and 26 pass, and 14 is reported although its first entry is complete. Region 60
    // is the highest accepted. NoTimeChange compares the present offset with the next one: 01:00
    // to 01:00 is reported, 00:00 to 01:00 is not. The polarity plays no part, since one bit
    // applies to both offsets and equal values stay equal.
    expectRows({
        {"one entry", descriptor(0x58, gbr), {}, kTot},
        {"two entries", descriptor(0x58, concat({gbr, ita})), {}, kTot},
        {"length 14: one entry and a byte", descriptor(0x58, concat({gbr, Bytes{0x00}})),
         {at("descriptor length (14) illegal")}, kTot},
        {"region 60", descriptor(0x58, timeOffsetEntry("ESP", 60, false, 0x01, 0x00, 0x02, 0x00)), {}, kTot},
        {"region 61", descriptor(0x58, timeOffsetEntry("ESP", 61, false, 0x01, 0x00, 0x02, 0x00)),
         {at("descriptor region id (61) reserved")}, kTot},
        {"country gbr", descriptor(0x58, timeOffsetEntry("gbr", 0, false, 0x00, 0x00, 0x01, 0x00)),
         {at("descriptor country invalid")}, kTot},
        {"01:00 stays 01:00", descriptor(0x58, timeOffsetEntry("GBR", 0, false, 0x01, 0x00, 0x01, 0x00)),
         {"TOT.NoTimeChange|TOT local time offset descriptor country (GBR) will not change by receiver"}, kTot},
        {"whatever the polarity", descriptor(0x58, timeOffsetEntry("GBR", 0, true, 0x01, 0x00, 0x01, 0x00)),
         {"TOT.NoTimeChange|TOT local time offset descriptor country (GBR) will not change by receiver"}, kTot},
        {"the TOT wording wherever it stands", descriptor(0x58, timeOffsetEntry("FRA", 0, false, 0x02, 0x00, 0x02, 0x00)),
         {"TOT.NoTimeChange|TOT local time offset descriptor country (FRA) will not change by receiver"}, kSdtService},
    });
}

// A subtitling entry: language, subtitling_type, composition and ancillary pages.
Bytes subtitlingEntry(std::string_view language, uint8_t type)
{
    Bytes entry = text(language);
    // The type is followed by two page ids of two bytes, both 1, so an entry is 8 bytes.
    entry.insert(entry.end(), {type, 0x00, 0x01, 0x00, 0x01});
    return entry;
}

TEST_F(DvbDescriptorRules, Subtitling)
{
    const auto at = [](const std::string& tail) { return dvbRow("PMT", kPmtSecond, "(0x59) " + tail); };
    // The length must be a multiple of 8. For 8 + 4 = 12 the length row comes first and then only
    // the whole entry is examined: "FRA" is reported, but the 0x16 in the partial second entry is
    // not. Type 0x16 is reserved whatever the specifier field of the case says; 0xB0 is private,
    // and its row depends on the specifier.
    expectRows({
        {"HD subtitles 0x14", descriptor(0x59, subtitlingEntry("fra", 0x14)), {}, kPmtStreamLoop},
        {"0x16 is reserved", descriptor(0x59, subtitlingEntry("fra", 0x16)), {at("subtitling_type(0x16) reserved value")},
         kPmtStreamLoop},
        {"0xB0 without a specifier", descriptor(0x59, subtitlingEntry("fra", 0xB0)),
         {at("Subtitling stream private type (0xB0) without scoping specifier")}, kPmtStreamLoop},
        {"0xB0 under 0x0000233A", descriptor(0x59, subtitlingEntry("fra", 0xB0)), {}, kPmtStreamLoop, 0x233A},
        {"0xB0 under an unallocated specifier", descriptor(0x59, subtitlingEntry("fra", 0xB0)),
         {at("Subtitling stream private type (0xB0) scoped by illegal specifier (0x1234)")}, kPmtStreamLoop, 0x1234},
        {"length 12: one entry examined", descriptor(0x59, concat({subtitlingEntry("FRA", 0x10), Bytes{'e', 'n', 'g', 0x16}})),
         {at("subtitling descriptor length (12) illegal"), at("lang_code invalid")}, kPmtStreamLoop},
        {"empty", desc(0x59, {}), {at("empty subtitling descriptor")}, kPmtStreamLoop},
    });
}

// A terrestrial_delivery_system_descriptor: centre frequency (10 Hz), bandwidth, constellation,
// code rates HP and LP, transmission mode.
Bytes terrestrial(uint32_t frequency, uint8_t bandwidth = 0, uint8_t constellation = 2, uint8_t codeRateHp = 2,
                  uint8_t codeRateLp = 0, uint8_t transmissionMode = 1)
{
    Bytes body;
    put32(body, frequency);
    // The bandwidth is the upper three bits. The defaults of this builder give the bytes 0x1F,
    // 0x82 and 0x02 here and in the two lines below, none of which draws a row. The "reserved
    // codes" case gives 0x9F, 0xC5 and 0xE6. Four bytes of 0xFF then complete the length of 11.
    body.push_back(uint8_t(bandwidth << 5 | 0x1F));
    body.push_back(uint8_t(constellation << 6 | codeRateHp));
    body.push_back(uint8_t(codeRateLp << 5 | transmissionMode << 1));
    body.insert(body.end(), {0xFF, 0xFF, 0xFF, 0xFF});
    return descriptor(0x5A, body);
}

TEST_F(DvbDescriptorRules, TerrestrialDelivery)
{
    const auto at = [](const std::string& tail) {
        return dvbRow("NIT", kNitSecond, "(0x5A) Terrestrial Delivery descriptor " + tail);
    };
    // Frequencies are in units of 10 Hz, so 474 MHz is 47400000. The accepted values lie in two
    // bands: 173 and 230 MHz pass and so do 474 and 851 MHz, but 300 MHz between them does not.
    // The ends 173 and 851 are inside, and a single unit beyond is reported. The row prints the
    // value as signed, which turns 0xFFFFFFFF into -1. In the ten-byte case the length row comes
    // first, the reverse of the cable rule, and of the zero fields only the frequency is reported.
    expectRows({
        {"474 MHz", terrestrial(47400000), {}, kNitSecondLoop},
        {"173 MHz", terrestrial(17300000), {}, kNitSecondLoop},
        {"230 MHz", terrestrial(23000000), {}, kNitSecondLoop},
        {"851 MHz", terrestrial(85100000), {}, kNitSecondLoop},
        {"10 Hz below 173 MHz", terrestrial(17299999), {at("frequency (17299999) invalid")}, kNitSecondLoop},
        {"10 Hz above 851 MHz", terrestrial(85100001), {at("frequency (85100001) invalid")}, kNitSecondLoop},
        {"300 MHz", terrestrial(30000000), {at("frequency (30000000) invalid")}, kNitSecondLoop},
        {"0xFFFFFFFF prints -1", terrestrial(0xFFFFFFFF), {at("frequency (-1) invalid")}, kNitSecondLoop},
        {"bandwidth 3", terrestrial(47400000, 3), {}, kNitSecondLoop},
        {"reserved codes", terrestrial(47400000, 4, 3, 5, 7, 3),
         {at("bandwidth (4) reserved"), at("constellation (3) reserved"), at("code_rate HP (5) reserved"),
          at("code_rate LP (7) reserved"), at("transmission_mode (3) reserved")},
         kNitSecondLoop},
        {"ten bytes read every field as 0", desc(0x5A, {0x02, 0xD3, 0x4B, 0x00, 0x1F, 0x82, 0x02, 0xFF, 0xFF, 0xFF}),
         {at("length (10) invalid"), at("frequency (0) invalid")}, kNitSecondLoop},
    });
}

// A multilingual name entry: language and name.
Bytes nameEntry(std::string_view language, std::string_view name)
{
    Bytes entry = text(language);
    // The length is one byte, so the name may not exceed 255 bytes. The same entry layout serves
    // tags 0x5B and 0x5C, and 0x5E after its component_tag.
    put8(entry, uint32_t(name.size()));
    putBytes(entry, text(name));
    return entry;
}

TEST_F(DvbDescriptorRules, MultilingualNames)
{
    const std::string network = "NIT.DescriptorError|" + kNitFirst + " Descriptor(0x5B) ";
    const std::string bouquet = "BAT.DescriptorError|BAT 0x1001 (ver1) Descriptor(0x5C) ";
    const std::string service = "SDT 0x0004 (ver2) service 17 Descriptor(0x5D) ";
    // A service entry holds two names, each with its own length byte, so nameEntry does not fit
    // it. Both lengths are narrowed to one byte.
    const auto serviceEntry = [](std::string_view language, std::string_view provider, std::string_view name) {
        return concat({text(language), Bytes{uint8_t(provider.size())}, text(provider), Bytes{uint8_t(name.size())}, text(name)});
    };
    // The limits match the single-language rules: 25 characters are too many for a network name
    // but fit a bouquet name, where 26 are reported. The rows quote the language code as it stands
    // in the bytes, so after the row for "ENG" the length row says "(ENG)". An invalid code does
    // not stop the check of the name. A name claiming 5 bytes where 1 remains counts as absent and
    // gives no row, not even EmptyName. An empty provider name is accepted, an empty service name
    // is not.
    expectRows({
        {"network name", descriptor(0x5B, nameEntry("eng", "Rai")), {}, kNitFirstLoop},
        {"ENG is reported and its name still checked", descriptor(0x5B, nameEntry("ENG", std::string(25, 'n'))),
         {network + "lang_code invalid", network + "network name (ENG) text length (25) exceeds STB profiles"},
         kNitFirstLoop},
        {"an empty network name", descriptor(0x5B, concat({nameEntry("ita", "Rai"), nameEntry("eng", "")})),
         {"NIT.EmptyName|" + kNitFirst + " Descriptor(0x5B) network name (eng) text field is empty"}, kNitFirstLoop},
        {"a name that runs past the descriptor is absent", desc(0x5B, {'e', 'n', 'g', 0x05, 'R'}), {}, kNitFirstLoop},
        {"a bouquet name of 25", descriptor(0x5C, nameEntry("eng", std::string(25, 'b'))), {}, kBat},
        {"a bouquet name of 26", descriptor(0x5C, nameEntry("eng", std::string(26, 'b'))),
         {bouquet + "bouquet name (eng) text length (26) exceeds STB profiles"}, kBat},
        {"service names", descriptor(0x5D, serviceEntry("eng", "BBC", "BBC ONE")), {}, kSdtService},
        {"an empty provider name", descriptor(0x5D, serviceEntry("eng", "", "BBC ONE")), {}, kSdtService},
        {"an empty service name", descriptor(0x5D, serviceEntry("eng", "BBC", "")),
         {"SDT.EmptyName|" + service + "service name (eng) text field is empty"}, kSdtService},
        {"a 21-character provider in 1st", descriptor(0x5D, serviceEntry("1st", std::string(21, 'p'), "BBC ONE")),
         {"SDT.DescriptorError|" + service + "lang_code invalid",
          "SDT.DescriptorError|" + service + "service provider name (1st) text length (21) exceeds STB profiles"},
         kSdtService},
    });
}

TEST_F(DvbDescriptorRules, MultilingualComponent)
{
    // This hides the component() builder above, which makes a descriptor of tag 0x50 with another
    // layout.
    const auto component = [](uint8_t tag, std::string_view language, std::string_view name) {
        return descriptor(0x5E, concat({Bytes{tag}, nameEntry(language, name)}));
    };
    // The only component_tag in this PMT is 1, so tag 9 is the missing one.
    const auto pmtOfService = [](DescriptorRuleTest& t) { t.storePmt(7, {{0x02, 0x100, desc(0x52, {0x01})}}); };
    const std::string at = kEit + " Descriptor(0x5E) ";
    // The tag is compared with the PMT only if one is stored and the EIT is for the actual
    // transport stream; otherwise tag 9 gives no row. A missing tag is reported here, while the
    // component rule passes over it. A body of one byte has no name entry, yet its tag is still
    // looked up. For "ENG" the language row precedes the length row.
    expectRows({
        {"no PMT stored", component(0x09, "eng", "Video"), {}, kEitActual},
        {"the PMT carries the tag", component(0x01, "eng", "Video"), {}, kEitActual, 0, pmtOfService},
        {"the PMT lacks the tag: information", component(0x09, "eng", "Video"),
         {"EITpf.DescriptorError|" + at + "multilingual component description tag(9) not currently active PMT component"},
         kEitActual, 0, pmtOfService},
        {"an EIT of another transport stream", component(0x09, "eng", "Video"), {}, kEitOther, 0, pmtOfService},
        {"ENG and a 41-character text", component(0x01, "ENG", std::string(41, 'c')),
         {"EITpf.DescriptorError|" + at + "lang_code invalid",
          "EITpf.DescriptorError|" + at + "multilingual component name (ENG) text length (41) exceeds STB profiles"},
         kEitActual},
        {"only the component_tag", desc(0x5E, {0x09}),
         {"EITpf.DescriptorError|" + at + "multilingual component description tag(9) not currently active PMT component"},
         kEitActual, 0, pmtOfService},
    });
}

// Groups three small rules. Service move must be exactly 6 bytes, which is three two-byte ids.
// Related content must be empty, so a single byte is reported.
TEST_F(DvbDescriptorRules, ServiceMovePdcAndRelatedContent)
{
    const auto pdc = [](const std::string& tail) { return dvbRow("EITpf", kEit, "(0x69) " + tail); };
    // A PIL is the low 20 bits of three bytes: day 5, month 4, hour 5, minute 6. 0xFFE5FB leaves
    // 0xFE5FB, which splits into 11111, 1100, 10111 and 111011, or 31/12 23:59. 0xF02B1E gives day
    // 0, month 5, 12:30, and the row prints day and month without padding but the time with two
    // digits. With two bytes the label reads 0 throughout, so the length row is followed by a
    // label row for 0/0 00:00.
    expectRows({
        {"service move of 6", desc(0x60, {0x00, 0x01, 0x00, 0x04, 0x00, 0x11}), {}, kSdtService},
        {"service move of 5", desc(0x60, {0x00, 0x01, 0x00, 0x04, 0x00}),
         {dvbRow("SDT", kSdt, "(0x60) Service move descriptor length (5) illegal")}, kSdtService},
        {"PIL 31/12 23:59", desc(0x69, {0xFF, 0xE5, 0xFB}), {}, kEitActual},
        {"PIL 15/13 00:00", desc(0x69, {0xF7, 0xE8, 0x00}), {pdc("PIL label (15/13 00:00) invalid")}, kEitActual},
        {"PIL day 0", desc(0x69, {0xF0, 0x2B, 0x1E}), {pdc("PIL label (0/5 12:30) invalid")}, kEitActual},
        {"PDC of 2 bytes reads 0", desc(0x69, {0xFF, 0xE5}),
         {pdc("PDC descriptor length (2) illegal"), pdc("PIL label (0/0 00:00) invalid")}, kEitActual},
        {"related content of 0", desc(0x74, {}), {}, kPmtStreamLoop},
        {"related content of 1", desc(0x74, {0x00}),
         {dvbRow("PMT", kPmtSecond, "(0x74) Related Content descriptor length(1) illegal")}, kPmtStreamLoop},
    });
}

}  // namespace
}  // namespace orv::test

namespace orv::test {
namespace {

// A frequency_list_descriptor of a coding type and centre frequencies (units of 10 Hz).
Bytes frequencyList(uint8_t codingType, std::initializer_list<uint32_t> frequencies)
{
    // The coding type is the lowest two bits and the six above are ones: type 3 gives 0xFF and
    // type 0 gives 0xFC.
    Bytes body{uint8_t(0xFC | codingType)};
    for (uint32_t frequency : frequencies)
        put32(body, frequency);
    return descriptor(0x62, body);
}

TEST_F(DvbDescriptorRules, FrequencyList)
{
    const auto at = [](const std::string& tail) { return dvbRow("NIT", kNitSecond, "(0x62) " + tail); };
    // The duplicate row names the descriptor in words without its tag, so it does not go through
    // the helper above.
    const std::string duplicated = "NIT.DescriptorError|" + kNitSecond + " Frequency List Descriptor has duplicated frequencies";
    // The coding type is reported once per frequency: three entries under type 0 give three equal
    // rows, and no entries give none. Duplicates work the other way round: 47400000 stands in the
    // list three times and gives one row. Two zeros are each reported as invalid but not as
    // duplicates. A list that ends inside a frequency, with two of its four bytes, gives no row.
    expectRows({
        {"474 and 482 MHz", frequencyList(3, {47400000, 48200000}), {}, kNitSecondLoop},
        {"474 MHz twice: one row", frequencyList(3, {47400000, 48200000, 47400000, 47400000}), {duplicated}, kNitSecondLoop},
        {"450 MHz", frequencyList(3, {45000000}), {at("centre frequency (45000000) invalid")}, kNitSecondLoop},
        {"coding_type 0, once per entry", frequencyList(0, {47400000, 48200000, 49000000}),
         {at("Coding_type(0) not defined"), at("Coding_type(0) not defined"), at("Coding_type(0) not defined")},
         kNitSecondLoop},
        {"zeros are not duplicates", frequencyList(3, {0, 0}),
         {at("centre frequency (0) invalid"), at("centre frequency (0) invalid")}, kNitSecondLoop},
        {"no entries", frequencyList(0, {}), {}, kNitSecondLoop},
        {"empty", desc(0x62, {}), {}, kNitSecondLoop},
        {"a partial entry", desc(0x62, {0xFF, 0x02, 0xD3}), {}, kNitSecondLoop},
    });
}

// A data_broadcast_descriptor: id, component tag, selector, language and text.
Bytes dataBroadcast(uint16_t id, std::initializer_list<uint8_t> selector, std::string_view language,
                    std::string_view description)
{
    Bytes body;
    put16(body, id);
    body.push_back(0x01);
    // The selector length is a single byte, so a case may not pass more than 255 selector bytes.
    body.push_back(uint8_t(selector.size()));
    body.insert(body.end(), selector);
    putBytes(body, text(language));
    put8(body, uint32_t(description.size()));
    putBytes(body, text(description));
    return descriptor(0x64, body);
}

TEST_F(DvbDescriptorRules, DataBroadcastAndId)
{
    // Tag 0x64 is the only one tested for; any other value gives the text for 0x66, so a further
    // tag would need its own branch.
    const auto at = [](uint8_t tag, const std::string& tail) {
        return dvbRow("PMT", kPmtSecond, (tag == 0x64 ? "(0x64) " : "(0x66) ") + tail);
    };
    // The body is 2 + 1 + 1 + 2 + 3 + 1 + 5 = 15 bytes. One more in the length byte and one zero
    // at the end make 16, which the fields no longer fill.
    Bytes oneMore = dataBroadcast(0x0106, {0x01, 0x02}, "eng", "MHEG5");
    oneMore[1] += 1;
    oneMore.push_back(0x00);
    // A 0x64 body needs at least 8 bytes, so 7 gives a length row. An empty description is
    // accepted. In 0x66 an application entry is a two-byte type, one further byte and a data
    // length. In the case with data, type 0x0102 has length 2; the walk skips 0x05, 0x05 and reads
    // the next type as 0x0505, which gives no row. With a single byte the id reads 0xFFFF and is
    // reported before the length.
    expectRows({
        {"selector of 2, text of 5: length 15", dataBroadcast(0x0106, {0x01, 0x02}, "eng", "MHEG5"), {}, kPmtStreamLoop},
        {"length 16", oneMore, {at(0x64, "data broadcast descriptor length(16) invalid")}, kPmtStreamLoop},
        {"an unallocated id", dataBroadcast(0x0FFF, {}, "eng", ""), {at(0x64, "data_broadcast_id(0x0FFF) DVB reserved")},
         kPmtStreamLoop},
        {"ENG", dataBroadcast(0x0106, {}, "ENG", ""), {at(0x64, "lang_code invalid")}, kPmtStreamLoop},
        {"a 201-byte description", dataBroadcast(0x0106, {}, "eng", std::string(201, 'd')),
         {at(0x64, "data broadcast description text length (201) exceeds STB profiles")}, kPmtStreamLoop},
        {"too short for a language code", desc(0x64, {0x01, 0x06, 0x01, 0x00, 'e', 'n', 'g'}),
         {at(0x64, "data broadcast descriptor length(7) invalid")}, kPmtStreamLoop},
        {"MHEG-5 types 0x0101 and 0x0102", desc(0x66, {0x01, 0x06, 0x01, 0x01, 0x00, 0x00, 0x01, 0x02, 0x00, 0x00}),
         {at(0x66, "MHEG-5 application type (0x0102) reserved")}, kPmtStreamLoop},
        {"the walk steps over application specific data",
         desc(0x66, {0x01, 0x06, 0x01, 0x02, 0x00, 0x02, 0x05, 0x05, 0x05, 0x05, 0x00, 0x00}),
         {at(0x66, "MHEG-5 application type (0x0102) reserved")}, kPmtStreamLoop},
        {"SSU", desc(0x66, {0x00, 0x0A}), {}, kPmtStreamLoop},
        {"one byte", desc(0x66, {0x01}),
         {at(0x66, "data_broadcast_id(0xFFFF) DVB reserved"), at(0x66, "data broadcast id descriptor length(1) illegal")},
         kPmtStreamLoop},
    });
}

// Groups four audio rules by how they read optional or absent bytes. Rows are built with the tag
// in the tail, since the tags differ from case to case.
TEST_F(DvbDescriptorRules, AudioDescriptors)
{
    const auto at = [](const std::string& tail) { return dvbRow("PMT", kPmtSecond, tail); };
    // In AC-3 each of the top four bits announces one byte: 0x90 has two set, so 1 + 2 = 3 is the
    // least length and more is accepted. The DTS sample rate code is the top four bits of its
    // first byte; it is judged at length 4 but not when the body is empty. The AAC_type counts
    // only if bit 7 of the second byte is set; if it is then missing it reads 0xFF and is
    // reported, and 0xB0 gives both a reserved row and a specifier row. An empty AAC descriptor
    // gives no row, an empty ancillary one gives two.
    expectRows({
        {"AC-3 with two flags and length 3", desc(0x6A, {0x90, 0x42, 0x01}), {}, kPmtStreamLoop},
        {"AC-3 with additional info", desc(0x6A, {0x90, 0x42, 0x01, 0xAA}), {}, kPmtStreamLoop},
        {"AC-3 with two flags and length 2", desc(0x6A, {0x90, 0x42}), {at("(0x6A) AC-3 descriptor length (2) invalid")},
         kPmtStreamLoop},
        {"AC-3 without flags", desc(0x6A, {0x00}), {}, kPmtStreamLoop},
        {"AC-3 empty", desc(0x6A, {}), {at("(0x6A) AC-3 descriptor length (0) invalid")}, kPmtStreamLoop},
        {"DTS of 5", desc(0x7B, {0xD0, 0x00, 0x00, 0x00, 0x00}), {}, kPmtStreamLoop},
        {"DTS of 4 with code 0", desc(0x7B, {0x00, 0x00, 0x00, 0x00}),
         {at("(0x7B) DTS descriptor length(4) invalid"), at("(0x7B) sample_rate_code(0) invalid")}, kPmtStreamLoop},
        {"DTS empty", desc(0x7B, {}), {at("(0x7B) DTS descriptor length(0) invalid")}, kPmtStreamLoop},
        {"AAC HE-AAC level 2", desc(0x7C, {0x58}), {}, kPmtStreamLoop},
        {"AAC 0x14 of length 1: the profile only", desc(0x7C, {0x14}), {at("(0x7C) profile_and_level(0x14) reserved")},
         kPmtStreamLoop},
        {"AAC_type 0xB0 without a specifier", desc(0x7C, {0x58, 0x80, 0xB0}),
         {at("(0x7C) AAC_type(0xB0) reserved value"), at("(0x7C) AAC_type (0xB0) without scoping specifier")},
         kPmtStreamLoop},
        {"AAC_type 0xB0 under an unallocated specifier", desc(0x7C, {0x58, 0x80, 0xB0}),
         {at("(0x7C) AAC_type(0xB0) reserved value"), at("(0x7C) AAC_type (0xB0) scoped by illegal specifier (0x1234)")},
         kPmtStreamLoop, 0x1234},
        {"AAC_type 0x05", desc(0x7C, {0x58, 0x80, 0x05}), {}, kPmtStreamLoop},
        {"AAC_type flag clear", desc(0x7C, {0x58, 0x00, 0xB0}), {}, kPmtStreamLoop},
        {"AAC_type missing reads 0xFF", desc(0x7C, {0x58, 0x80}), {at("(0x7C) AAC_type(0xFF) reserved value")},
         kPmtStreamLoop},
        {"AAC empty reads 0xFF", desc(0x7C, {}), {}, kPmtStreamLoop},
        {"ancillary data 0x01", desc(0x6B, {0x01}), {}, kPmtStreamLoop},
        {"ancillary data bit 7", desc(0x6B, {0x81}), {at("(0x6B) ancillary_data_identifier (0x81) reserved")},
         kPmtStreamLoop},
        {"ancillary data empty", desc(0x6B, {}),
         {at("(0x6B) Ancillary descriptor length (0) invalid"), at("(0x6B) ancillary_data_identifier (0xFF) reserved")},
         kPmtStreamLoop},
    });
}

TEST_F(DvbDescriptorRules, SignallingDescriptors)
{
    const auto at = [](const std::string& tail) { return dvbRow("PMT", kPmtSecond, tail); };
    // An application entry is three bytes, and its type is the lower 15 bits of the first two, so
    // 0x80, 0x00 reads as type 0x0000. Four bytes are an illegal length, but no entries at all are
    // accepted. An empty adaptation field descriptor gives two rows, the length and then the
    // absent identifier read as 0xFF. An empty default authority gives one.
    expectRows({
        {"application type 0x0010", desc(0x6F, {0x00, 0x10, 0xC1}), {}, kPmtStreamLoop},
        {"application type 0", desc(0x6F, {0x80, 0x00, 0xC1}), {at("(0x6F) Application type (0x0000) reserved")},
         kPmtStreamLoop},
        {"four bytes", desc(0x6F, {0x00, 0x10, 0xC1, 0x00}),
         {at("(0x6F) Application Signalling descriptor length (4) invalid")}, kPmtStreamLoop},
        {"no entries", desc(0x6F, {}), {}, kPmtStreamLoop},
        {"adaptation field data 0x03", desc(0x70, {0x03}), {}, kPmtStreamLoop},
        {"adaptation field data 0x05", desc(0x70, {0x05}), {at("(0x70) adaptation field_data_identifier (0x05) reserved")},
         kPmtStreamLoop},
        {"adaptation field data empty", desc(0x70, {}),
         {at("(0x70) Adaptation field data descriptor length (0) illegal"),
          at("(0x70) adaptation field_data_identifier (0xFF) reserved")},
         kPmtStreamLoop},
        {"default authority", textDescriptor(0x73, "bbc.co.uk"), {}, kSdtService},
        {"empty default authority", desc(0x73, {}),
         {dvbRow("SDT", kSdt, "(0x73) Default Authority length (0) is empty")}, kSdtService},
    });
}

TEST_F(DvbDescriptorRules, ContentIdentifier)
{
    const auto at = [](const std::string& tail) { return dvbRow("EITpf", kEit, "(0x76) CRID " + tail); };
    // The type is the upper six bits and the location the lower two, left at 0 here, which means
    // that the CRID itself follows. Type 0x31 gives 0xC4. Cases with another location write the
    // byte by hand: 0x01 << 2 | 1 is type 1 with location 1, followed by a two-byte reference and
    // no length.
    const auto crid = [](uint8_t type, std::string_view value) {
        return concat({Bytes{uint8_t(type << 2), uint8_t(value.size())}, text(value)});
    };
    // Locations 2 and 3 give two rows and end the walk, because the size of such an entry is
    // unknown; the type 0x04 after it is therefore not reported, though it is when it stands
    // alone. A private type is cleared by any specifier, even an unallocated one. Several control
    // bytes give one row. A CRID that claims more than is left is cut: the length row uses the
    // claimed 80 from 0x50, while the encoding is judged on the one byte present.
    expectRows({
        {"a series CRID and a reference", descriptor(0x76, concat({crid(0x02, "/series1"), Bytes{0x01 << 2 | 1, 0x00, 0x05}})),
         {}, kEitActual},
        {"a 70-byte CRID", descriptor(0x76, crid(0x02, std::string(70, 'c'))), {at("data byte length(70) exceeds STB profile")},
         kEitActual},
        {"location 2 gives two rows and ends the walk", descriptor(0x76, concat({Bytes{0x02 << 2 | 2}, crid(0x04, "/x")})),
         {at("location (0x02) DVB reserved value"), at("location (0x2) is reserved")}, kEitActual},
        {"location 3", desc(0x76, {0x01 << 2 | 3}), {at("location (0x03) DVB reserved value"), at("location (0x3) is reserved")},
         kEitActual},
        {"type 0x04", descriptor(0x76, crid(0x04, "/a")), {at("type (0x04) DVB reserved value")}, kEitActual},
        {"private type without a specifier", descriptor(0x76, crid(0x31, "/a")),
         {dvbRow("EITpf", kEit, "(0x76) private CRID type (0x31) without scoping specifier")}, kEitActual},
        {"private type under an unallocated specifier", descriptor(0x76, crid(0x31, "/a")), {}, kEitActual, 0x1234},
        {"control bytes, one row", descriptor(0x76, crid(0x01, "/a\x01\x02")), {at("data byte encoding illegal")}, kEitActual},
        {"a CRID longer than the descriptor is cut", desc(0x76, {0x02 << 2, 0x10, '/', 'a'}), {}, kEitActual},
        {"cut, long and not printable", desc(0x76, {0x02 << 2, 0x50, 0x01}),
         {at("data byte length(80) exceeds STB profile"), at("data byte encoding illegal")}, kEitActual},
        {"no crid_length byte", desc(0x76, {0x02 << 2}), {}, kEitActual},
        {"empty", desc(0x76, {}), {}, kEitActual},
    });
}

TEST_F(DvbDescriptorRules, FtaContentManagement)
{
    const auto at = [](const std::string& tail) { return dvbRow("SDT", kSdt, "(0x7E) " + tail); };
    // Bit 7 is user_defined, bit 3 do_not_scramble and bits 2 and 1 the remote access control.
    // 0x7A is 01111010, hence state (1,1). user_defined and the specifier must agree: either one
    // without the other is reported. At any length but 1 the fields read 0, so in the two-byte
    // cases the state of 0x7A goes unreported, and 0xFA under a specifier is reported as user
    // defined=0 although its top bit is set.
    expectRows({
        {"plain, no specifier", desc(0x7E, {0x70}), {}, kSdtService},
        {"user defined without a specifier", desc(0x7E, {0xF0}),
         {at("FTA CMG descriptor user defined=1 without scoping specifier")}, kSdtService},
        {"user defined under a specifier", desc(0x7E, {0xF0}), {}, kSdtService, 0x233A},
        {"not user defined under a specifier", desc(0x7E, {0x70}),
         {at("FTA CMG descriptor user defined=0 yet specifier present")}, kSdtService, 0x233A},
        {"do_not_scramble with remote access 1: information", desc(0x7E, {0x7A}),
         {at("FTA CMG descriptor state (1,1) reserved value")}, kSdtService},
        {"two bytes read zeros", desc(0x7E, {0x7A, 0x00}), {at("FTA Content Manage descriptor length (2) illegal")},
         kSdtService},
        {"two bytes under a specifier", desc(0x7E, {0xFA, 0x00}),
         {at("FTA Content Manage descriptor length (2) illegal"), at("FTA CMG descriptor user defined=0 yet specifier present")},
         kSdtService, 0x233A},
    });
}

// An image_icon_descriptor (descriptor 0 of 0, icon 1) with transport mode, optional position,
// icon type and data or URL.
Bytes imageIcon(uint8_t mode, std::optional<std::array<uint8_t, 4>> position, std::string_view type,
                std::string_view payload)
{
    // The bytes are the extension tag 0x00, the descriptor numbers 0 of 0, and icon 1 in the lower
    // three bits below five ones.
    Bytes body{0x00, 0x00, 0xF9};
    if (position) {
        const auto& [system, x, y, unused] = *position;
        (void)unused;
        // Bit 5 says that a position follows; the co-ordinate system is bits 4 to 2. Mode 0 with
        // system 2 gives 0x2B. Without a position the byte is closed with 0x1F, which leaves bit 5
        // clear, and the three origin bytes must be left out too.
        body.push_back(uint8_t(mode << 6 | 0x20 | system << 2 | 0x03));
        // x and y take 12 bits each. A byte times ten is at most 2550, which fits: 70 and 57
        // become 700 and 570, or 0x2BC23A.
        const uint32_t origin = uint32_t(x) * 10 << 12 | uint32_t(y) * 10;
        put24(body, origin);
    } else {
        body.push_back(uint8_t(mode << 6 | 0x1F));
    }
    put8(body, uint32_t(type.size()));
    putBytes(body, text(type));
    put8(body, uint32_t(payload.size()));
    putBytes(body, text(payload));
    return descriptor(0x7F, body);
}

TEST_F(DvbDescriptorRules, ImageIcon)
{
    const auto at = [](const std::string& tail) {
        // Rows of extension descriptors print the extension tag 0x00, not the descriptor tag 0x7F,
        // and start with "Extension Descriptor", so dvbRow does not fit.
        return "EITpf.DescriptorError|" + kEit + " Extension Descriptor(0x00) " + tail;
    };
    // Positions are given in tens of pixels (one byte each).
    const std::array<uint8_t, 4> inside{0, 70, 57, 0};
    // In co-ordinate system 0 the picture is 720x576, so y = 600 is outside while x = 700 is not.
    const std::array<uint8_t, 4> outside{0, 70, 60, 0};
    // The same origin as above under system 3 gives a row for the system only, as there is no
    // picture size to compare it with.
    const std::array<uint8_t, 4> system3{3, 70, 60, 0};
    const std::array<uint8_t, 4> hd{2, 190, 100, 0};
    // What counts as missing depends on the mode: mode 0 needs data bytes, mode 1 a URL. Types are
    // accepted as "image/png" or the short "/png". Only descriptor number 0 is read beyond the
    // icon id, so in the case 1 of 1 the broken rest gives no row. 0x21 is number 2 of last 1, and
    // 0xF8 is icon 0; both are reported. If the transport mode byte is missing it reads 255, and
    // the absent icon type is reported as well.
    expectRows({
        {"a PNG carried", imageIcon(0, std::nullopt, "image/png", "PNG"), {}, kEitActual},
        {"a JPEG by URL", imageIcon(1, std::nullopt, "image/jpeg", "http://a"), {}, kEitActual},
        {"type /png", imageIcon(0, std::nullopt, "/png", "PNG"), {}, kEitActual},
        {"type image/gif", imageIcon(0, std::nullopt, "image/gif", "GIF"), {at("image icon type encoding not standard STB profile")},
         kEitActual},
        {"type shorter than image/png", imageIcon(0, std::nullopt, "image/pn", "PNG"),
         {at("image icon type encoding not standard STB profile")}, kEitActual},
        {"no data", imageIcon(0, std::nullopt, "image/png", ""), {at("image icon ID (1) descriptor (0) has no image data bytes")},
         kEitActual},
        {"no URL", imageIcon(1, std::nullopt, "image/png", ""), {at("image icon ID (1) URL is not valid encoding")}, kEitActual},
        {"mode 2", imageIcon(2, std::nullopt, "image/png", "PNG"), {at("image icon ID (1) transport mode (2) reserved value")},
         kEitActual},
        {"origin inside 720x576", imageIcon(0, inside, "image/png", "PNG"), {}, kEitActual},
        {"origin (700, 600) outside 720x576", imageIcon(0, outside, "image/png", "PNG"),
         {at("image icon origin xy (700,600) exceeds co-ordinate system")}, kEitActual},
        {"origin (1900, 1000) in 1920x1080", imageIcon(0, hd, "image/png", "PNG"), {}, kEitActual},
        {"co-ordinate system 3", imageIcon(0, system3, "image/png", "PNG"),
         {at("image icon co-ordinate system (3) reserved value")}, kEitActual},
        {"descriptor 1 of 1 checks numbers and icon_id only", desc(0x7F, {0x00, 0x11, 0xF9, 0x04, 'a'}), {}, kEitActual},
        {"descriptor 2 of 1, icon 0", desc(0x7F, {0x00, 0x21, 0xF8, 0x04, 'a'}),
         {at("descriptor number (2) exceeds last"), at("image icon ID (0) is not allowed")}, kEitActual},
        {"the transport mode byte missing reads 255", desc(0x7F, {0x00, 0x00, 0xF9}),
         {at("image icon ID (1) transport mode (255) reserved value"), at("image icon type encoding not standard STB profile")},
         kEitActual},
    });
}

}  // namespace
}  // namespace orv::test
