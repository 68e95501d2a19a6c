// The rules of the DVB descriptors of tags 0x40 to 0x54, one table of cases per rule: descriptor
// bytes, where the descriptor stands, the specifier in force and the stored tables, to the exact
// rows.

#include "model/rules/descriptors/DescriptorRuleFixture.h"

namespace orv::test {
namespace {

const std::string kNitFirst = "NIT 0x3001 (ver5) 1st Loop";
const std::string kNitSecond = "NIT 0x3001 (ver5) 2nd Loop";
const std::string kSdt = "SDT 0x0004 (ver2) service 17";
const std::string kEit = "EITpf service 7 (ver4) event 0";
const std::string kPmtFirst = "PMT program 1 (ver0) 1st Loop";
const std::string kPmtSecond = "PMT program 1 (ver0) 2nd Loop";

// "{table}.DescriptorError|<where> Descriptor<tail>"
std::string errorRow(const std::string& table, const std::string& where, const std::string& tail)
{
    return table + ".DescriptorError|" + where + " Descriptor" + tail;
}

// A descriptor whose body is a text.
Bytes textDescriptor(uint8_t tag, std::string_view body) { return descriptor(tag, text(body)); }

using DvbDescriptorRules = DescriptorRuleTest;

TEST_F(DvbDescriptorRules, NetworkName)
{
    expectRows({
        {"a name", textDescriptor(0x40, "Rai"), {}, kNitFirstLoop},
        {"24 characters", textDescriptor(0x40, std::string(24, 'n')), {}, kNitFirstLoop},
        {"25 characters", textDescriptor(0x40, std::string(25, 'n')),
         {errorRow("NIT", kNitFirst, "(0x40) network name text length (25) exceeds STB profiles")}, kNitFirstLoop},
        {"empty", textDescriptor(0x40, ""),
         {"NIT.EmptyName|" + kNitFirst + " Descriptor(0x40) network name text field is empty"}, kNitFirstLoop},
        {"reserved character table", descriptor(0x40, Bytes{0x0C, 'R', 'a', 'i'}),
         {errorRow("NIT", kNitFirst, "(0x40) network name text character set (0x00) reserved"),
          errorRow("NIT", kNitFirst, "(0x40) network name text has STB decode error")},
         kNitFirstLoop},
    });
}

TEST_F(DvbDescriptorRules, ServiceListTypes)
{
    const auto at = [](const std::string& tail) { return errorRow("NIT", kNitSecond, "(0x41) " + tail); };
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
        return desc(0x43, {0x01, 0x17, 0x49, 0x50, 0x01, 0x92, flags, 0x02, 0x75, 0x00, 0x03});
    };
    const std::string at = kNitSecond;
    expectRows({
        {"DVB-S2 roll-off 0.20", satellite(0x16), {}, kNitSecondLoop},
        {"DVB-S2 roll-off 3 is reserved", satellite(0x1E),
         {errorRow("NIT", at, "(0x43) Satellite delivery roll_off (0x03) reserved")}, kNitSecondLoop},
        {"DVB-S: the roll-off bits are not read", satellite(0x1A), {}, kNitSecondLoop},
        {"ten bytes", desc(0x43, {0x01, 0x17, 0x49, 0x50, 0x01, 0x92, 0x1E, 0x02, 0x75, 0x00}),
         {errorRow("NIT", at, "(0x43) Satellite delivery descriptor length (10) illegal")}, kNitSecondLoop},
    });
}

TEST_F(DvbDescriptorRules, VbiData)
{
    const auto loopRow = [](const std::string& tail) {
        return "PMT.DescriptorError|" + kPmtSecond + " VBI data descriptor " + tail;
    };
    expectRows({
        {"empty", desc(0x45, {}), {errorRow("PMT", kPmtSecond, "(0x45) VBI data descriptor is empty")}, kPmtStreamLoop},
        {"an entry that runs past the descriptor is no entry", desc(0x45, {0x01, 0x05, 0x06}),
         {errorRow("PMT", kPmtSecond, "(0x45) VBI data descriptor is empty")}, kPmtStreamLoop},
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
    const auto at = [](const std::string& tail) { return errorRow("SDT", kSdt, "(0x48) " + tail); };
    const std::string longName = "SDT.LongName|" + kSdt + " Descriptor(0x48) service descriptor length ";
    Bytes oneMore = serviceDescriptor(0x01, "Rai", "Rai 1");
    oneMore[1] += 1;
    oneMore.push_back(0x00);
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

TEST_F(DvbDescriptorRules, ShortEvent)
{
    const auto at = [](const std::string& tail) { return errorRow("EITpf", kEit, "(0x4D) " + tail); };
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

TEST_F(DvbDescriptorRules, TimeShiftedAndStreamIdentifierLengths)
{
    expectRows({
        {"time shifted event of 4", desc(0x4F, {0x00, 0x01, 0x00, 0x02}), {}, kEitActual},
        {"time shifted event of 3", desc(0x4F, {0x00, 0x01, 0x00}),
         {errorRow("EITpf", kEit, "(0x4F) Time shifted event descriptor length (3) invalid")}, kEitActual},
        {"time shifted event of 5", desc(0x4F, {0x00, 0x01, 0x00, 0x02, 0x00}),
         {errorRow("EITpf", kEit, "(0x4F) Time shifted event descriptor length (5) invalid")}, kEitActual},
        {"time shifted service of 2", desc(0x4C, {0x00, 0x01}), {}, kSdtService},
        {"time shifted service of 3", desc(0x4C, {0x00, 0x01, 0x00}),
         {errorRow("SDT", kSdt, "(0x4C) Time shifted service descriptor length (3) invalid")}, kSdtService},
        {"stream identifier of 1", desc(0x52, {0x01}), {}, kPmtStreamLoop},
        {"stream identifier of 2", desc(0x52, {0x01, 0x02}),
         {errorRow("PMT", kPmtSecond, "(0x52) Stream Identifier descriptor length (2) illegal")}, kPmtStreamLoop},
    });
}

}  // namespace
}  // namespace orv::test
