// The rules of the extension descriptors (tag 0x7F) and of the user-private descriptors, one
// table of cases per rule: descriptor bytes, where the descriptor stands, the specifier in force,
// to the exact rows.

#include "model/rules/descriptors/DescriptorRuleFixture.h"

namespace orv::test {
namespace {

// Specifier values for the optional last field of a case. Cases that leave it out cover the rules
// with no specifier given, so adding or dropping it changes what a case tests.
constexpr uint32_t kUkDtt = 0x233A;
constexpr uint32_t kFsat = 0x46534154;

// Builds a DescriptorError row as table, row kind, place and message. Rows of another kind, such
// as EmptyName, LCNAssignment or InactiveMultiplex, can't come from here and are spelled out in
// the cases.
std::string extensionRow(const std::string& table, const std::string& where, const std::string& tail)
{
    return table + ".DescriptorError|" + where + " " + tail;
}

using ExtensionDescriptorRules = DescriptorRuleTest;

// The lengths in the case names and rows count the extension tag byte, so {0x04, 0x00, 0x00} is
// length 3. An empty list of rows means that the descriptor must pass without a report.
TEST_F(ExtensionDescriptorRules, T2Delivery)
{
    const auto at = [](const std::string& tail) { return extensionRow("NIT", kNitSecond, "Descriptor(0x7F) " + tail); };
    // The two parameter bytes are packed bit fields. 0x98 is 10 0110 00, giving SISO-MISO 2 and
    // bandwidth 6; 0xF8 is 111 110 00, giving guard interval 7 and transmission mode 6. With 0x98
    // alone, at length 5, the same reserved codes must go unreported, because the parameters count
    // as 0 until both bytes are there.
    expectRows({
        {"length 3 stops", desc(0x7F, {0x04, 0x00, 0x00}), {at("T2 Delivery descriptor length (3) invalid")}, kNitSecondLoop},
        {"length 4: plp_id and T2_system_id only", desc(0x7F, {0x04, 0x01, 0x00, 0x01}), {}, kNitSecondLoop},
        {"8 MHz, 32k", desc(0x7F, {0x04, 0x01, 0x00, 0x01, 0x08, 0x0C}), {}, kNitSecondLoop},
        {"every reserved code, in order", desc(0x7F, {0x04, 0x01, 0x00, 0x01, 0x98, 0xF8}),
         {at("SISO-MISO (2) reserved value"), at("bandwidth (6) reserved value"), at("guard_interval (7) reserved value"),
          at("transmission_mode (6) reserved value")},
         kNitSecondLoop},
        {"length 5 reads the parameters as 0", desc(0x7F, {0x04, 0x01, 0x00, 0x01, 0x98}), {}, kNitSecondLoop},
    });
}

TEST_F(ExtensionDescriptorRules, SupplementaryAudio)
{
    // These rows name the extension tag, 0x06, where the T2 rows name the outer tag 0x7F. The two
    // prefixes aren't interchangeable, since rows are compared as text.
    const auto at = [](const std::string& tail) {
        return extensionRow("PMT", kPmtSecond, "Extension Descriptor(0x06) supplementary audio descriptor " + tail);
    };
    // The byte after the tag holds the editorial code in bits 2 to 6 and the language flag in bit
    // 0. So 0x05 is editorial 1 with a language to follow, 0x84 is editorial 1 without one, 0x40
    // is editorial 16 and 0x44 is 17. {0x06, 0x05} promises a language that isn't there and is
    // reported with length 2, the tag included.
    expectRows({
        {"audio description in French", desc(0x7F, {0x06, 0x05, 'f', 'r', 'a'}), {}, kPmtStreamLoop},
        {"the language announced but missing", desc(0x7F, {0x06, 0x05}), {at("length(2) invalid")}, kPmtStreamLoop},
        {"no language", desc(0x7F, {0x06, 0x84}), {}, kPmtStreamLoop},
        {"editorial 16", desc(0x7F, {0x06, 0x40}), {at("editorial(16) reserved")}, kPmtStreamLoop},
        {"editorial 17 is user defined", desc(0x7F, {0x06, 0x44}), {}, kPmtStreamLoop},
        {"the extension tag alone", desc(0x7F, {0x06}), {at("length(1) invalid")}, kPmtStreamLoop},
    });
}

// One change of a network change notification: id, duration (hh, mm, ss in BCD), receiver
// category and change type.
Bytes change(uint8_t id, uint8_t hours, uint8_t minutes, uint8_t seconds, uint8_t category, uint8_t type)
{
    // An entry is 11 bytes long. The category takes the top three bits of the tenth byte and the
    // type the low four, so category 2 with type 4 gives 0x44. Keep type below 16: bit 4 must stay
    // clear, as in the DVB layout it announces further fields that this entry doesn't carry.
    return Bytes{id, 0x01, 0xE7, 0x5C, 0x12, 0x00, 0x00, hours, minutes, seconds, uint8_t(category << 5 | type), 0x00};
}

// Wraps the changes in a descriptor with a single cell. extraLength is added to the loop length
// but not to the bytes, so one change with extraLength 1 announces 12 bytes where 11 follow. The
// length is cut to one byte, which limits the changes to 255 bytes.
Bytes notify(uint16_t cellId, const Bytes& changes, int extraLength = 0)
{
    Bytes body{0x07};
    put16(body, cellId);
    body.push_back(uint8_t(changes.size() + extraLength));
    putBytes(body, changes);
    return descriptor(0x7F, body);
}

TEST_F(ExtensionDescriptorRules, NetworkChangeNotify)
{
    const auto at = [](const std::string& tail) {
        return extensionRow("NIT", kNitFirst, "Extension Descriptor(0x07) cell Id (0x0001) network change ID " + tail);
    };
    // The duration limit lies between 11:59:59, which passes, and 12:00:00, which doesn't. The
    // change in the overrunning cell has a bad duration, category and type at once, yet no row is
    // expected: a cell whose loop doesn't fit is dropped before its changes are checked.
    expectRows({
        {"11:59:59, category 1, types 3 and 8",
         notify(1, concat({change(5, 0x11, 0x59, 0x59, 1, 3), change(6, 0x00, 0x30, 0x00, 0, 8)})), {}, kNitFirstLoop},
        {"12:00:00", notify(1, change(5, 0x12, 0x00, 0x00, 0, 1)), {at("(5) duration is invalid")}, kNitFirstLoop},
        {"category 2", notify(1, change(5, 0x01, 0x00, 0x00, 2, 1)), {at("(5) receiver category (2) reserved")},
         kNitFirstLoop},
        {"types 4 and 12", notify(1, concat({change(5, 0x01, 0x00, 0x00, 0, 4), change(6, 0x01, 0x00, 0x00, 0, 12)})),
         {at("(5) change type (4) reserved"), at("(6) change type (12) reserved")}, kNitFirstLoop},
        {"a cell whose loop runs past the descriptor", notify(1, change(5, 0x12, 0x00, 0x00, 2, 4), 1), {}, kNitFirstLoop},
        {"no cells", desc(0x7F, {0x07}), {}, kNitFirstLoop},
    });
}

TEST_F(ExtensionDescriptorRules, Message)
{
    const auto at = [](const std::string& tail) { return extensionRow("NIT", kNitFirst, "Descriptor(0x7F) " + tail); };
    // At length 3 the message id byte is 1, but the row must say message_id (0): a descriptor too
    // short for its language code has neither field read. The empty text is an EmptyName row and
    // not a DescriptorError.
    expectRows({
        {"a message", desc(0x7F, {0x08, 0x01, 'e', 'n', 'g', 'H', 'i'}), {}, kNitFirstLoop},
        {"length 3", desc(0x7F, {0x08, 0x01, 'e'}), {at("lang_code invalid"), at("message_id (0) invalid")}, kNitFirstLoop},
        {"message_id 0 and ENG", desc(0x7F, {0x08, 0x00, 'E', 'N', 'G', 'H', 'i'}),
         {at("lang_code invalid"), at("message_id (0) invalid")}, kNitFirstLoop},
        {"an empty text", desc(0x7F, {0x08, 0x01, 'e', 'n', 'g'}),
         {"NIT.EmptyName|" + kNitFirst + " Descriptor(0x7F) message_id (1) text field is empty"}, kNitFirstLoop},
        {"a 201-character text", descriptor(0x7F, concat({Bytes{0x08, 0x02, 'e', 'n', 'g'}, text(std::string(201, 'm'))})),
         {at("message_id (2) text length (201) exceeds STB profiles")}, kNitFirstLoop},
    });
}

TEST_F(ExtensionDescriptorRules, TargetRegionAndName)
{
    const std::string invalid =
        extensionRow("SDT", kSdt, "Extension Descriptor(0x09) target region country code invalid");
    // Region name rows stand in the NIT under the outer tag 0x7F, while the target region row
    // above stands in the SDT under 0x09.
    const auto name = [](const std::string& tail) { return extensionRow("NIT", kNitSecond, "Descriptor(0x7F) " + tail); };
    // Tag, country and language of a region name. The cases append a byte with the depth in its
    // top two bits and the name length in the low six, so 1 << 6 | 5 announces depth 1 and the
    // five letters of Wales.
    const Bytes head{0x0A, 'G', 'B', 'R', 'e', 'n', 'g'};
    // In a target region entry, bit 2 says that the entry has a country code of its own: 0x05 is
    // followed by 'fra', 0x01 directly by a region code. For region names, the length row comes
    // before the depth row, an empty name gives no EmptyName row, and a descriptor cut off inside
    // the language is reported as a bad country code even though GBR is complete.
    expectRows({
        {"GBR", desc(0x7F, {0x09, 'G', 'B', 'R'}), {}, kSdtService},
        {"an entry of its own fra", desc(0x7F, {0x09, 'G', 'B', 'R', 0x05, 'f', 'r', 'a', 0x01}), {invalid}, kSdtService},
        {"an entry without its own code", desc(0x7F, {0x09, 'G', 'B', 'R', 0x01, 0x01}), {}, kSdtService},
        {"gbr", desc(0x7F, {0x09, 'g', 'b', 'r'}), {invalid}, kSdtService},
        {"too short for a code", desc(0x7F, {0x09, 'G'}), {invalid}, kSdtService},
        {"region Wales", descriptor(0x7F, concat({head, Bytes{1 << 6 | 5}, text("Wales"), Bytes{0x01}})), {}, kNitSecondLoop},
        {"depth 0 after the name's checks",
         descriptor(0x7F, concat({head, Bytes{0 << 6 | 33}, text(std::string(33, 'r'))})),
         {name("region name text length (33) exceeds STB profiles"), name("target region name depth(0) reserved")},
         kNitSecondLoop},
        {"an empty name is absent", descriptor(0x7F, concat({head, Bytes{2 << 6 | 0, 0x01, 0x02}})), {}, kNitSecondLoop},
        {"gbr region name", desc(0x7F, {0x0A, 'g', 'b', 'r', 'e', 'n', 'g'}), {name("country code invalid")}, kNitSecondLoop},
        {"too short for the country", desc(0x7F, {0x0A, 'G', 'B', 'R', 'e'}), {name("country code invalid")},
         kNitSecondLoop},
    });
}

using PrivateDescriptorRules = DescriptorRuleTest;

TEST_F(PrivateDescriptorRules, NamesAndServiceAttributes)
{
    // Takes the tag as an argument because this table covers four descriptors, 0x84 to 0x87. The
    // prefix has 17 characters, so it fits the buffer with room to spare.
    const auto at = [](uint8_t tag, const std::string& tail) {
        char text[32];
        std::snprintf(text, sizeof text, "Descriptor(0x%02X) ", tag);
        return extensionRow("SDT", kSdt, text + tail);
    };
    // Service attribute entries are three bytes each, so 6 passes and 7 is illegal, while 0 has a
    // message of its own. An empty short service name gives two rows, first the DescriptorError
    // and then the EmptyName. The last case repeats those bytes under the other specifier and must
    // stay silent.
    expectRows({
        {"a preferred name", desc(0x84, {'e', 'n', 'g', 1, 0x01, 3, 'B', 'B', 'C'}), {}, kSdtService, kUkDtt},
        {"name_id 0 and a name of 9", desc(0x84, {'E', 'N', 'G', 1, 0x00, 9, 'B', 'B', 'C', ' ', 'O', 'N', 'E', 'H', 'D'}),
         {at(0x84, "lang_code invalid"), at(0x84, "preferred name_id(0) not permitted"),
          at(0x84, "preferred name text length (9) exceeds STB profiles")},
         kSdtService, kUkDtt},
        {"preferred name identifier of 1", desc(0x85, {0x01}), {}, kSdtService, kUkDtt},
        {"preferred name identifier of 2", desc(0x85, {0x01, 0x02}),
         {at(0x85, "preferred name descriptor length(2) invalid")}, kSdtService, kUkDtt},
        {"no rule without the UK specifier", desc(0x85, {0x01, 0x02}), {}, kSdtService},
        {"service attributes of 6", desc(0x86, {0x10, 0x44, 0xFF, 0x10, 0x45, 0xFF}), {}, kSdtService, kUkDtt},
        {"service attributes of 7", desc(0x86, {0x10, 0x44, 0xFF, 0x10, 0x45, 0xFF, 0x00}),
         {at(0x86, "service attribute descriptor length (7) illegal")}, kSdtService, kUkDtt},
        {"service attributes of 0", desc(0x86, {}), {at(0x86, "service attribute descriptor is empty")}, kSdtService, kUkDtt},
        {"short service name", descriptor(0x87, text("BBC ONE")), {}, kSdtService, kUkDtt},
        {"short service name of 9", descriptor(0x87, text("BBC ONE H")),
         {at(0x87, "short service name text length (9) exceeds STB profiles")}, kSdtService, kUkDtt},
        {"empty short service name", desc(0x87, {}),
         {at(0x87, "short service name descriptor length(0) is empty"),
          "SDT.EmptyName|" + kSdt + " Descriptor(0x87) short service name text field is empty"},
         kSdtService, kUkDtt},
        {"no rule under FSAT", desc(0x87, {}), {}, kSdtService, kFsat},
    });
}

TEST_F(PrivateDescriptorRules, LogicalChannels)
{
    // Each entry is a two-byte service id and a two-byte field with the channel number in its low
    // ten bits: 0xFC, 0x01 is channel 1 and 0xFC, 0x00 is channel 0.
    const Bytes twoOfThreeZero = desc(0x83, {0x10, 0x44, 0xFC, 0x01, 0x10, 0x45, 0xFC, 0x00, 0x10, 0x46, 0xFC, 0x00});
    // The zero channels of a descriptor are counted into one row, unlike those of 0x88, whose row
    // names the service.
    const std::string zeros = "NIT.LCNAssignment|" + kNitSecond + " contains 2 undefined (zero) LCNs";
    const auto hd = [](const std::string& tail) {
        return extensionRow("NIT", kNitSecond, "Descriptor(0x88) HD simulcast LCN descriptor " + tail);
    };
    // Tag 0x83 is checked with the UK specifier, with none and with 0x28, but not under FSAT. The
    // two tags treat leftovers differently: 0x83 ignores a trailing partial entry, while 0x88
    // reports length 6 and still checks the whole entry before it, service 0x1044, printed as
    // 4164.
    expectRows({
        {"channels 1 and 2", desc(0x83, {0x10, 0x44, 0xFC, 0x01, 0x10, 0x45, 0xFC, 0x02}), {}, kNitSecondLoop, kUkDtt},
        {"two of three numbers 0", twoOfThreeZero, {zeros}, kNitSecondLoop, kUkDtt},
        {"the same without a specifier", twoOfThreeZero, {zeros}, kNitSecondLoop},
        {"the same under a profile of the LCN only", twoOfThreeZero, {zeros}, kNitSecondLoop, 0x28},
        {"no rule under FSAT", twoOfThreeZero, {}, kNitSecondLoop, kFsat},
        {"empty in a BAT keeps the NIT's id", desc(0x83, {}),
         {"NIT.InactiveMultiplex|BAT 0x1001 (ver1) multiplex LCN descriptor has 0 services"}, kBat, kUkDtt},
        {"a partial entry is no entry", desc(0x83, {0x10, 0x44, 0xFC}),
         {"NIT.InactiveMultiplex|" + kNitSecond + " multiplex LCN descriptor has 0 services"}, kNitSecondLoop, kUkDtt},
        {"a trailing partial entry is ignored", desc(0x83, {0x10, 0x44, 0xFC, 0x01, 0x00, 0x00}), {}, kNitSecondLoop, kUkDtt},
        {"HD simulcast", desc(0x88, {0x10, 0x44, 0xFC, 0x65}), {}, kNitSecondLoop, kUkDtt},
        {"HD simulcast of 6", desc(0x88, {0x10, 0x44, 0xFC, 0x00, 0x10, 0x45}),
         {hd("length (6) illegal"), hd("assigns Service (4164) undefined LCN (0)")}, kNitSecondLoop, kUkDtt},
        {"HD simulcast of 0", desc(0x88, {}), {hd("is empty")}, kNitSecondLoop, kUkDtt},
    });
}

TEST_F(PrivateDescriptorRules, Guidance)
{
    // Shared by the DescriptorError rows and the EmptyName row, which differ in the row kind
    // before this text.
    const std::string kEitText = kEit + " Descriptor(0x89) ";
    const auto at = [&](const std::string& tail) { return "EITpf.DescriptorError|" + kEitText + tail; };
    // The language code follows the type byte, or the mode byte when the type is 1. A reserved
    // type ends the checks, so the ENG in the type 2 case goes unreported. An empty descriptor
    // reads as type 0xFF and takes that same path, whereas type 0 with too few bytes for a
    // language gives no row.
    expectRows({
        {"type 0", descriptor(0x89, concat({Bytes{0x00}, text("engViolence")})), {}, kEitActual, kUkDtt},
        {"type 1 with its mode byte", descriptor(0x89, concat({Bytes{0x01, 0x01}, text("engViolence")})), {}, kEitActual,
         kUkDtt},
        {"type 2 reports the type only", descriptor(0x89, concat({Bytes{0x02}, text("ENGx")})),
         {at("guidance_type (2) reserved")}, kEitActual, kUkDtt},
        {"type 0, deu and 80 characters", descriptor(0x89, concat({Bytes{0x00}, text("deu"), text(std::string(80, 'g'))})),
         {at("guidance text length (80) exceeds STB profiles")}, kEitActual, kUkDtt},
        {"DEU", descriptor(0x89, concat({Bytes{0x00}, text("DEUGewalt")})), {at("lang_code invalid")}, kEitActual, kUkDtt},
        {"an empty text", descriptor(0x89, concat({Bytes{0x00}, text("eng")})),
         {"EITpf.EmptyName|" + kEitText + "guidance text field is empty"}, kEitActual, kUkDtt},
        {"too short for a language code", desc(0x89, {0x00, 'd'}), {}, kEitActual, kUkDtt},
        {"empty reads type 0xFF", desc(0x89, {}), {at("guidance_type (255) reserved")}, kEitActual, kUkDtt},
    });
}

}  // namespace
}  // namespace orv::test
