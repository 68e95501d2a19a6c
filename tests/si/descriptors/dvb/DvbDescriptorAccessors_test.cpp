/*
 * Feeds hand-written descriptor bytes to a DescriptorParser, casts the accessor it returns to the
 * expected type and checks what the getters give, for whole input and for input whose inner
 * lengths claim too much. Each test makes its own parser, which hands out plain pointers that the
 * tests do not free, and no test reads an accessor again after parsing another descriptor. Types
 * with a repeated part keep a cursor: getters read the current entry, next steps over it, and
 * stepping off the last entry still returns true, so only the following call returns false.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DvbDescriptorCases.h"
#include "engine/si/descriptors/DescriptorParser.h"
#include "engine/si/descriptors/dvb/AC3Descriptor.h"
#include "engine/si/descriptors/dvb/BouquetNameDescriptor.h"
#include "engine/si/descriptors/dvb/CAIdentifierDescriptor.h"
#include "engine/si/descriptors/dvb/CellFrequencyLinkDescriptor.h"
#include "engine/si/descriptors/dvb/CellListDescriptor.h"
#include "engine/si/descriptors/dvb/ContentDescriptor.h"
#include "engine/si/descriptors/dvb/ContentIdentifierDescriptor.h"
#include "engine/si/descriptors/dvb/CountryAvailabilityDescriptor.h"
#include "engine/si/descriptors/dvb/ExtendedEventDescriptor.h"
#include "engine/si/descriptors/dvb/FTAContentManagementDescriptor.h"
#include "engine/si/descriptors/dvb/FrequencyListDescriptor.h"
#include "engine/si/descriptors/dvb/LocalTimeOffsetDescriptor.h"
#include "engine/si/descriptors/dvb/MultilingualBouquetNameDescriptor.h"
#include "engine/si/descriptors/dvb/MultilingualComponentDescriptor.h"
#include "engine/si/descriptors/dvb/MultilingualServiceNameDescriptor.h"
#include "engine/si/descriptors/dvb/NetworkNameDescriptor.h"
#include "engine/si/descriptors/dvb/ParentalRatingDescriptor.h"
#include "engine/si/descriptors/dvb/ServiceDescriptor.h"
#include "engine/si/descriptors/dvb/ServiceListDescriptor.h"
#include "engine/si/descriptors/dvb/ShortEventDescriptor.h"
#include "engine/si/descriptors/dvb/SubtitlingDescriptor.h"
#include "engine/si/descriptors/dvb/TeletextDescriptor.h"
#include "engine/si/descriptors/dvb/VBIDataDescriptor.h"
#include "engine/si/descriptors/dvb/VBITeletextDescriptor.h"
#include "engine/si/descriptors/dvb/tables/DtsRateTables.h"
#include "engine/si/text/DvbTextDecoder.h"
#include "engine/si/time/UtcTimeHelper.h"

namespace orv {
namespace {

using test::AccessorCase;

// Gives a null text a visible marker, so one string comparison tells a text that could not be read
// ("<null>") from one that is there but empty (""). The getters treat the two cases differently,
// and the tests below rely on seeing which one they got.
std::string textOf(DvbString* text)
{
    return text == nullptr ? "<null>" : std::string(text->getText());
}

// The language and country getters fill three characters and the callers' arrays have no room for
// a terminator, so the count has to be given here. Building the string from the pointer alone
// would read on past the array.
std::string codeOf(const char* code)
{
    return std::string(code, 3);
}

// The array size N is deduced from the fixture, so the byte count handed to the parser cannot
// drift from the bytes. For {0x40, 0x03, 'N', 'e', 't'} N is 5 and descriptor_length 3 plus 2
// header bytes matches. A mismatch is reported but parsing goes on, as it is an EXPECT. Callers
// keep the fixture in a named array that outlives their use of the accessor.
template <class T, size_t N>
T* parseAs(DescriptorParser& parser, const uint8_t (&bytes)[N], uint32_t specifier = 0)
{
    // Fixtures are whole descriptors: descriptor_length matches the bytes.
    EXPECT_EQ(size_t{bytes[1]} + 2, N) << "fixture of tag " << int(bytes[0]);
    DescriptorAccessor* accessor = parser.parse({bytes, N}, 0, specifier);
    // The pointer form of the cast gives null both for a null accessor and for one of another
    // type, so a test that checks the result for null also checks which accessor class the parser
    // chose.
    return dynamic_cast<T*>(accessor);
}

// Every getter of the fixed-field types on every truncation of a valid descriptor; each truncation
// lives in a heap block of exactly its length, so AddressSanitizer sees any read past it.
TEST(DvbDescriptorAccessors, EveryGetterOnEveryTruncation)
{
    // One parser serves all cases and lengths, so this also covers parsing a long run of
    // descriptors of different kinds one after the other.
    auto parser = newDescriptorParser();
    for (const AccessorCase& c : test::dvbFixedFieldCases()) {
        // Starts at the tag byte alone and grows to the whole descriptor. Below full length the
        // descriptor_length byte, once present, claims more than is there, so getters that trusted
        // it rather than the number of bytes passed in would read past the block.
        for (size_t length = 1; length <= c.descriptor.size(); ++length) {
            auto bytes = std::make_unique<uint8_t[]>(length);
            std::copy(c.descriptor.begin(), c.descriptor.begin() + static_cast<long>(length), bytes.get());
            // The block is owned by this pass of the loop, so the accessor may be used only until
            // the end of the pass. The probes below all run before that.
            DescriptorAccessor* accessor = parser->parse({bytes.get(), length}, 0, 0);
            // A fatal check, because the probes dereference the accessor. It ends the whole test,
            // while the EXPECT on the probes lets the remaining ones report too.
            ASSERT_NE(accessor, nullptr) << c.name << " L=" << length;
            ASSERT_EQ(accessor->getKind(), c.kind) << c.name;
            // What a probe expects depends on the truncated length: its expected function is given
            // the number of bytes that were left, not the length of the full descriptor.
            for (const test::Probe& p : c.probes)
                EXPECT_EQ(p.read(*accessor), p.expected(length)) << c.name << " " << p.name << " L=" << length;
        }
    }
}

TEST(DeliverySystems, SatelliteS2RollOffOnlyWithModulationSystem1)
{
    auto parser = newDescriptorParser();
    const uint8_t s2[] = {0x43, 0x0B, 0x01, 0x17, 0x49, 0x50, 0x01, 0x92,
                          0x8E,  // west_east 1, polarization 0, roll_off 1, modulation_system 1, modulation_type 2
                          0x02, 0x75, 0x00, 0x03};
    auto* d = parseAs<SatelliteDeliverySystemDescriptor>(*parser, s2);
    ASSERT_NE(d, nullptr);
    // All three values come from the byte 0x8E, binary 1 00 01 1 10: after west_east and
    // polarization, the two roll_off bits are 01, the modulation_system bit is 1 and the two
    // modulation_type bits are 10, which is 2.
    EXPECT_EQ(d->getRollOff(), 1);
    EXPECT_EQ(d->getModulationSystem(), 1);
    EXPECT_EQ(d->getModulationType(), 2);
}

// The symbol rate digits of the satellite example read in a cable descriptor: the accessor's
// number is in units of 10 symbol/s, so the physical value stays 27.5 Msymbol/s.
TEST(DeliverySystems, CableSymbolRateUnitGivesThePhysicalValue)
{
    auto parser = newDescriptorParser();
    const uint8_t cable[] = {0x44, 0x0B, 0x01, 0x17, 0x49, 0x50, 0xFF, 0xF0, 0x05, 0x02, 0x75, 0x00, 0x03};
    auto* d = parseAs<CableDeliverySystemDescriptor>(*parser, cable);
    ASSERT_NE(d, nullptr);
    // The symbol rate is the first seven BCD digits of 02 75 00 03, that is 0275000, with the
    // decimal point after the third: 27.5 Msymbol/s. In units of 10 symbol/s that makes 2750000.
    // The last digit, 3, belongs to the next field and must not be taken into the number.
    EXPECT_EQ(d->getSymbolRate(), 2750000u);
    EXPECT_EQ(d->getSymbolRateSymbolsPerSecond(), 27500000u);
    EXPECT_EQ(d->getFrequency(), 1174950u);  // 117.4950 MHz in units of 100 Hz
    EXPECT_EQ(d->getFrequencyHz(), 117495000u);
}

// Entries begin after the coding_type byte and take four bytes each. The body of 10 bytes leaves 9
// for the list, which makes two entries and one stray byte.
TEST(DeliverySystems, FrequencyListEntriesFromByte3)
{
    auto parser = newDescriptorParser();
    const uint8_t list[] = {0x62, 0x0A,
                            0xFE,                    // reserved, coding_type 2 (cable)
                            0x03, 0x46, 0x00, 0x00,  // 346 MHz
                            0x03, 0x54, 0x00, 0x00,  // 354 MHz
                            0x03};                   // a cut entry (not counted)
    auto* d = parseAs<FrequencyListDescriptor>(*parser, list);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->getCodingType(), 2);
    std::vector<uint32_t> frequencies;
    while (d->hasEntry()) {
        frequencies.push_back(d->getCentreFrequency());
        d->next();
    }
    // The getter returns the four bytes as one big-endian number and does not decode the BCD
    // digits: 346 MHz comes back as 0x03460000, not as 346000000.
    EXPECT_EQ(frequencies, (std::vector<uint32_t>{0x03460000, 0x03540000}));
    // The loop above already stepped off the last entry, so there is nothing left to step over and
    // the getter falls back to 0.
    EXPECT_FALSE(d->next());
    EXPECT_EQ(d->getCentreFrequency(), 0u);
    // With an empty body there is no coding_type byte. The getter answers -1 because 0 is a value
    // that the two-bit field can hold.
    const uint8_t empty[] = {0x62, 0x00};
    EXPECT_EQ(parseAs<FrequencyListDescriptor>(*parser, empty)->getCodingType(), -1);
}

// Entries vary in size: 10 fixed bytes, then as many subcell bytes as subcell_info_loop_length
// says. The first entry here takes 10 + 8 = 18 bytes and the second 10, which fills the body of
// 28. A step that ignored the subcells would read subcell bytes as the next cell_id.
TEST(DeliverySystems, CellListStepsOverSubcells)
{
    auto parser = newDescriptorParser();
    const uint8_t cells[] = {0x6C, 0x1C,
                             0x00, 0x01,              // cell_id 1
                             0xC0, 0x00,              // cell_latitude -16384
                             0x20, 0x00,              // cell_longitude 8192
                             0x12, 0x34, 0x56,        // extents 0x123, 0x456
                             0x08,                    // subcell_info_loop_length 8
                             0x01, 0, 0, 0, 0, 0, 0, 0,  // one subcell
                             0x00, 0x02,              // cell_id 2
                             0x00, 0x10, 0x00, 0x20,  // latitude 16, longitude 32
                             0x00, 0x10, 0x01,        // extents 1, 1
                             0x00};                   // no subcells
    auto* d = parseAs<CellListDescriptor>(*parser, cells);
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(d->hasEntry());
    EXPECT_EQ(d->getCellId(), 1);
    // Latitude and longitude are signed 16-bit values: 0xC000 is 49152 unsigned, and 49152 - 65536
    // gives -16384. Reading it without the sign would put the cell on the wrong side of the
    // equator.
    EXPECT_EQ(d->getCellLatitude(), -16384);
    EXPECT_EQ(d->getCellLongitude(), 8192);
    // The two extents are 12 bits each and share three bytes: 12 34 56 splits in the middle of the
    // second byte into 0x123 and 0x456.
    EXPECT_EQ(d->getCellExtentOfLatitude(), 0x123);
    EXPECT_EQ(d->getCellExtentOfLongitude(), 0x456);
    ASSERT_TRUE(d->next());
    ASSERT_TRUE(d->hasEntry());
    EXPECT_EQ(d->getCellId(), 2);
    EXPECT_EQ(d->getCellLatitude(), 16);
    EXPECT_EQ(d->getCellExtentOfLongitude(), 1);
    // This step leaves the last entry and still succeeds. The end shows in hasEntry, and in the
    // next call after it, which returns false.
    ASSERT_TRUE(d->next());
    EXPECT_FALSE(d->hasEntry());
    EXPECT_FALSE(d->next());
}

// Each cell has 7 fixed bytes, the last of which counts the subcell bytes behind it. The first
// cell spans 7 + 5 = 12 bytes and the second 7, together the body of 19.
TEST(DeliverySystems, CellFrequencyLinkStepsOverSubcells)
{
    auto parser = newDescriptorParser();
    const uint8_t links[] = {0x6D, 0x13,
                             0x00, 0x07, 0x02, 0xD3, 0x44, 0x40, 0x05,  // cell 7, 474 MHz, one subcell
                             0x01, 0x02, 0xD3, 0x44, 0x40,              // subcell
                             0x00, 0x08, 0x03, 0x00, 0x00, 0x00, 0x00}; // cell 8, no subcells
    auto* d = parseAs<CellFrequencyLinkDescriptor>(*parser, links);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->getCellId(), 7);
    // Unlike the cable and satellite frequencies this field is plain binary: 0x02D34440 is
    // 47400000, in units of 10 Hz, hence 474 MHz.
    EXPECT_EQ(d->getFrequency(), 47400000u);
    ASSERT_TRUE(d->next());
    EXPECT_EQ(d->getCellId(), 8);
    EXPECT_EQ(d->getFrequency(), 0x03000000u);
    ASSERT_TRUE(d->next());
    EXPECT_FALSE(d->hasEntry());
}

// Empty names are where the two types differ: an empty network name is a text of no characters,
// while an empty bouquet name is a null pointer. Callers of getBouquetName therefore have to check
// for null even when the descriptor is well formed.
TEST(TextGetters, NetworkAndBouquetNames)
{
    auto parser = newDescriptorParser();
    const uint8_t network[] = {0x40, 0x03, 'N', 'e', 't'};
    EXPECT_EQ(textOf(parseAs<NetworkNameDescriptor>(*parser, network)->getNetworkName()), "Net");
    const uint8_t emptyNetwork[] = {0x40, 0x00};
    DvbString* empty = parseAs<NetworkNameDescriptor>(*parser, emptyNetwork)->getNetworkName();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(textOf(empty), "");
    const uint8_t emptyBouquet[] = {0x47, 0x00};
    EXPECT_EQ(parseAs<BouquetNameDescriptor>(*parser, emptyBouquet)->getBouquetName(), nullptr);
    const uint8_t bouquet[] = {0x47, 0x02, 'B', 'q'};
    EXPECT_EQ(textOf(parseAs<BouquetNameDescriptor>(*parser, bouquet)->getBouquetName()), "Bq");
}

// The service name has no fixed place: its length byte sits right behind the provider name. When
// the provider length does not fit, neither name can be found, but a bad service name length
// leaves the provider name readable.
TEST(TextGetters, ServiceDescriptorNamesThatDoNotFit)
{
    auto parser = newDescriptorParser();
    const uint8_t whole[] = {0x48, 0x0A, 0x01, 0x03, 'P', 'r', 'o', 0x04, 'N', 'a', 'm', 'e'};
    auto* d = parseAs<ServiceDescriptor>(*parser, whole);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->getServiceType(), 1);
    EXPECT_EQ(textOf(d->getServiceProviderName()), "Pro");
    EXPECT_EQ(textOf(d->getServiceName()), "Name");

    // service_provider_name_length 10 in a descriptor of 8 bytes.
    const uint8_t longProvider[] = {0x48, 0x06, 0x19, 0x0A, 'a', 'b', 'c', 'd'};
    d = parseAs<ServiceDescriptor>(*parser, longProvider);
    // The service_type byte lies before both names, so it still reads when their lengths are
    // wrong.
    EXPECT_EQ(d->getServiceType(), 0x19);
    EXPECT_EQ(d->getServiceProviderName(), nullptr);
    EXPECT_EQ(d->getServiceName(), nullptr);

    // The provider name fits, the service name claims more than is there.
    const uint8_t longName[] = {0x48, 0x07, 0x01, 0x02, 'P', 'r', 0x09, 'N', 'a'};
    d = parseAs<ServiceDescriptor>(*parser, longName);
    EXPECT_EQ(textOf(d->getServiceProviderName()), "Pr");
    EXPECT_EQ(d->getServiceName(), nullptr);

    // The provider name's bytes fit but the service name's length byte does not.
    const uint8_t noNameLength[] = {0x48, 0x04, 0x01, 0x02, 'P', 'r'};
    d = parseAs<ServiceDescriptor>(*parser, noNameLength);
    EXPECT_EQ(textOf(d->getServiceProviderName()), "Pr");
    EXPECT_EQ(d->getServiceName(), nullptr);

    // There is no body at all here, so even the service_type byte is absent and the getter gives
    // 0.
    const uint8_t typeOnly[] = {0x48, 0x00};
    EXPECT_EQ(parseAs<ServiceDescriptor>(*parser, typeOnly)->getServiceType(), 0);
}

TEST(TextGetters, ShortEventDescriptor)
{
    auto parser = newDescriptorParser();
    const uint8_t whole[] = {0x4D, 0x0B, 'd', 'e', 'u', 0x03, 'T', 'a', 'g', 0x03, 'L', 'o', 'n'};
    auto* d = parseAs<ShortEventDescriptor>(*parser, whole);
    ASSERT_NE(d, nullptr);
    char code[3];
    // A return of 0 means the three characters were written. The check is fatal because the array
    // is uninitialised until then, and the comparison after it would read garbage.
    ASSERT_EQ(d->getLanguage(code), 0);
    EXPECT_EQ(codeOf(code), "deu");
    EXPECT_EQ(textOf(d->getEventName()), "Tag");
    EXPECT_EQ(textOf(d->getText()), "Lon");

    // Six bytes: no language, no texts.
    const uint8_t six[] = {0x4D, 0x04, 'd', 'e', 'u', 0x00};
    d = parseAs<ShortEventDescriptor>(*parser, six);
    // The three language bytes are present, yet the getter refuses them. Seven bytes are the least
    // a whole descriptor can have (tag, length, language and the two text length bytes), and this
    // one has six.
    EXPECT_EQ(d->getLanguage(code), -1);
    EXPECT_EQ(d->getEventName(), nullptr);
    EXPECT_EQ(d->getText(), nullptr);

    // The text claims more than is there; the name still reads.
    const uint8_t longText[] = {0x4D, 0x08, 'd', 'e', 'u', 0x01, 'T', 0x05, 'a', 'b'};
    d = parseAs<ShortEventDescriptor>(*parser, longText);
    EXPECT_EQ(textOf(d->getEventName()), "T");
    EXPECT_EQ(d->getText(), nullptr);

    // The name claims more than is there.
    const uint8_t longName[] = {0x4D, 0x06, 'd', 'e', 'u', 0x09, 'T', 0x00};
    d = parseAs<ShortEventDescriptor>(*parser, longName);
    // The name claims 9 bytes where 2 are left. The text's length byte is found by stepping over
    // the name, so the text is lost as well, unlike in the case before, where the name came first
    // and was intact.
    EXPECT_EQ(d->getEventName(), nullptr);
    EXPECT_EQ(d->getText(), nullptr);
}

// Items are pairs of a description and an item, each with its own length byte. Here they take 3 +
// 2 and 2 + 2 bytes, which adds up to the length_of_items of 9, and the text follows directly
// after.
TEST(TextGetters, ExtendedEventItemsAndText)
{
    auto parser = newDescriptorParser();
    const uint8_t whole[] = {0x4E, 0x11,
                             0x12,              // descriptor_number 1, last_descriptor_number 2
                             'e', 'n', 'g',     // ISO_639_language_code
                             0x09,              // length_of_items
                             0x02, 'D', 'r',    // item_description "Dr"
                             0x01, 'X',         // item "X"
                             0x01, 'A',         // item_description "A"
                             0x01, 'Y',         // item "Y"
                             0x02, 'T', 'x'};   // text "Tx"
    auto* d = parseAs<ExtendedEventDescriptor>(*parser, whole);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->getDescriptorNumber(), 1);
    EXPECT_EQ(d->getLastDescriptorNumber(), 2);
    EXPECT_EQ(d->getLengthOfItems(), 9);
    char code[3];
    ASSERT_EQ(d->getLanguage(code), 0);
    EXPECT_EQ(codeOf(code), "eng");
    std::vector<std::string> items;
    while (d->hasItem()) {
        items.push_back(textOf(d->getItemDescription()) + "=" + textOf(d->getItem()));
        // The loop stops on whichever comes first, a failed step or no further item, so it does
        // not depend on what nextItem returns for the last pair.
        if (!d->nextItem())
            break;
    }
    EXPECT_EQ(items, (std::vector<std::string>{"Dr=X", "A=Y"}));
    EXPECT_FALSE(d->nextItem());
    EXPECT_EQ(d->getItemDescription(), nullptr);
    // The walk is over, but the text still reads: its place follows from length_of_items, not from
    // where the item cursor stands.
    EXPECT_EQ(textOf(d->getText()), "Tx");
}

// A length_of_items beyond the descriptor, and an item longer than the items: the walk ends and
// nothing is read past the descriptor.
TEST(TextGetters, ExtendedEventLengthsThatDoNotFit)
{
    auto parser = newDescriptorParser();
    const uint8_t longItems[] = {0x4E, 0x09, 0x00, 'e', 'n', 'g', 0xF0, 0x01, 'D', 0x01, 'X'};
    auto* d = parseAs<ExtendedEventDescriptor>(*parser, longItems);
    ASSERT_NE(d, nullptr);
    int steps = 0;
    // The step limit turns a walk that does not end into a failed count below instead of a test
    // that hangs.
    while (d->hasItem() && steps < 10) {
        EXPECT_EQ(textOf(d->getItemDescription()), "D");
        EXPECT_EQ(textOf(d->getItem()), "X");
        ++steps;
        if (!d->nextItem())
            break;
    }
    // length_of_items claims 240 bytes but only 4 are there. The walk is limited to those four,
    // which hold exactly one pair, and the text would lie beyond the end, so it is null.
    EXPECT_EQ(steps, 1);
    EXPECT_FALSE(d->hasItem());
    EXPECT_EQ(d->getText(), nullptr);

    const uint8_t longItem[] = {0x4E, 0x0A, 0x00, 'e', 'n', 'g', 0x04, 0x01, 'D', 0x05, 'X', 0x00};
    d = parseAs<ExtendedEventDescriptor>(*parser, longItem);
    ASSERT_TRUE(d->hasItem());
    EXPECT_EQ(textOf(d->getItemDescription()), "D");
    // The items part is the four bytes 01 'D' 05 'X'. The description fits, while the item claims
    // 5 bytes with 1 left, so only the item is null.
    EXPECT_EQ(d->getItem(), nullptr);
    // The pair's end cannot be worked out, so the step fails. It must also end the walk, as the
    // next line checks, or a loop on hasItem alone would stay on this pair for good.
    EXPECT_FALSE(d->nextItem());
    EXPECT_FALSE(d->hasItem());

    const uint8_t seven[] = {0x4E, 0x05, 0x00, 'e', 'n', 'g', 0x00};
    d = parseAs<ExtendedEventDescriptor>(*parser, seven);
    // This descriptor is one byte short of the minimum of 8, as the text's length byte is absent.
    // The length check has to come before the write, since the buffer passed here is null.
    EXPECT_EQ(d->getLanguage(nullptr), -1);
    EXPECT_FALSE(d->hasItem());
    EXPECT_FALSE(d->nextItem());
    EXPECT_EQ(d->getText(), nullptr);
}

TEST(TextGetters, ComponentOfSevenBytesHasNoLanguage)
{
    auto parser = newDescriptorParser();
    const uint8_t seven[] = {0x50, 0x05, 0x01, 0x03, 0x01, 'e', 'n'};
    auto* d = parseAs<ComponentDescriptor>(*parser, seven);
    // Filled beforehand so that a partial copy would show: two of the three language bytes are
    // there, and on -1 the buffer must come back untouched.
    char code[3] = {'x', 'x', 'x'};
    EXPECT_EQ(d->getLanguage(code), -1);
    EXPECT_EQ(codeOf(code), "xxx");
}

TEST(TextGetters, MultilingualNames)
{
    auto parser = newDescriptorParser();
    const uint8_t bouquet[] = {0x5C, 0x0C, 'e', 'n', 'g', 0x02, 'B', '1', 'f', 'r', 'a', 0x09, 'B', '2'};
    auto* d = parseAs<MultilingualBouquetNameDescriptor>(*parser, bouquet);
    ASSERT_NE(d, nullptr);
    // parseAs checks only the C++ class, so the kind is checked separately.
    EXPECT_EQ(d->getKind(), DescriptorKind::MultilingualBouquetName);
    std::vector<std::string> names;
    while (d->hasEntry()) {
        char code[3];
        EXPECT_EQ(d->getLanguage(code), 0);
        names.push_back(codeOf(code) + ":" + textOf(d->getName()));
        d->next();
    }
    // The second name claims 9 bytes where 2 are left. The entry still counts and its language
    // still reads, only the name is null, and the step after it ends the walk.
    EXPECT_EQ(names, (std::vector<std::string>{"eng:B1", "fra:<null>"}));

    const uint8_t service[] = {0x5D, 0x0B, 'e', 'n', 'g', 0x02, 'P', 'r', 0x03, 'S', 'v', 'c', 'f'};
    auto* s = parseAs<MultilingualServiceNameDescriptor>(*parser, service);
    ASSERT_TRUE(s->hasEntry());
    EXPECT_EQ(textOf(s->getServiceProviderName()), "Pr");
    EXPECT_EQ(textOf(s->getServiceName()), "Svc");
    ASSERT_TRUE(s->next());
    // After the one full entry a single byte 'f' remains, too short to be a language, so it must
    // not count as an entry.
    EXPECT_FALSE(s->hasEntry());

    const uint8_t component[] = {0x5E, 0x06, 0x21, 'd', 'e', 'u', 0x01, 'K'};
    auto* c = parseAs<MultilingualComponentDescriptor>(*parser, component);
    EXPECT_EQ(c->getComponentTag(), 0x21);
    EXPECT_EQ(textOf(c->getText()), "K");
}

TEST(Loops, TeletextMagazineZeroReadsAsEight)
{
    auto parser = newDescriptorParser();
    const uint8_t teletext[] = {0x56, 0x0A,
                                'e', 'n', 'g', 0x10, 0x00,   // type 2 (subtitle), magazine 0, page 0x00
                                'd', 'e', 'u', 0x0B, 0x88};  // type 1, magazine 3, page 0x88
    auto* d = parseAs<TeletextDescriptor>(*parser, teletext);
    ASSERT_NE(d, nullptr);
    // The first byte after the language packs both numbers: 0x10 is 00010 000, type 2 and magazine
    // 0, and 0x0B is 00001 011, type 1 and magazine 3. Magazine 0 is given as 8, as teletext
    // numbers its magazines 1 to 8.
    EXPECT_EQ(d->getTeletextType(), 2);
    EXPECT_EQ(d->getTeletextMagazineNumber(), 8);
    EXPECT_EQ(d->getTeletextPageNumber(), 0);
    ASSERT_TRUE(d->next());
    EXPECT_EQ(d->getTeletextType(), 1);
    EXPECT_EQ(d->getTeletextMagazineNumber(), 3);
    // The page is handed over as the raw byte, two BCD digits, and not turned into the decimal 88.
    EXPECT_EQ(d->getTeletextPageNumber(), 0x88);
    ASSERT_TRUE(d->next());
    char code[3];
    EXPECT_EQ(d->getLanguage(code), -1);
    // Past the end the numbers are -1, because 0 is a real page number, as the first entry shows.
    EXPECT_EQ(d->getTeletextType(), -1);
    EXPECT_EQ(d->getTeletextMagazineNumber(), -1);
    EXPECT_EQ(d->getTeletextPageNumber(), -1);

    const uint8_t vbi[] = {0x46, 0x05, 'f', 'r', 'a', 0x08, 0x01};
    auto* v = parseAs<VBITeletextDescriptor>(*parser, vbi);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->getKind(), DescriptorKind::VBITeletext);
    EXPECT_EQ(v->getTeletextMagazineNumber(), 8);
}

// The first byte of an entry holds the type in its upper six bits and the location in its lower
// two: 0x09 is 000010 01, type 2 and location 1. The location decides the size of the step: 2
// bytes plus the text for 0, 3 bytes for 1, and 1 byte for the reserved 2.
TEST(Loops, ContentIdentifierLocations)
{
    auto parser = newDescriptorParser();
    const uint8_t crids[] = {0x76, 0x0C,
                             0x04, 0x03, '/', 'a', 'b',  // crid_type 1, location 0, "/ab"
                             0x09, 0x12, 0x34,           // crid_type 2, location 1, crid_ref 0x1234
                             0x0E,                       // crid_type 3, location 2 (reserved): one byte
                             0x04, 0x07, 'x'};           // location 0 claiming 7 bytes where 1 is
    auto* d = parseAs<ContentIdentifierDescriptor>(*parser, crids);
    ASSERT_NE(d, nullptr);
    ContentIdentifierEntry* e = d->getEntry();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->getCridType(), 1);
    EXPECT_EQ(e->getCridLocation(), 0);
    uint16_t length = 0;
    const uint8_t* crid = e->getCrid(length);
    ASSERT_NE(crid, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(crid), length), "/ab");
    // 255 is the answer when the entry holds no reference, but the field is 16 bits wide and could
    // carry 255 itself. A caller has to look at the location to tell the two apart.
    EXPECT_EQ(e->getCridRef(), 255);

    ASSERT_TRUE(d->next());
    e = d->getEntry();
    EXPECT_EQ(e->getCridType(), 2);
    EXPECT_EQ(e->getCridLocation(), 1);
    EXPECT_EQ(e->getCridRef(), 0x1234);
    EXPECT_EQ(e->getCrid(length), nullptr);

    ASSERT_TRUE(d->next());
    e = d->getEntry();
    EXPECT_EQ(e->getCridType(), 3);
    EXPECT_EQ(e->getCridLocation(), 2);
    EXPECT_EQ(e->getCridRef(), 255);

    ASSERT_TRUE(d->next());
    e = d->getEntry();
    EXPECT_EQ(e->getCridLocation(), 0);
    EXPECT_EQ(e->getCrid(length), nullptr);
    EXPECT_EQ(length, 0);
    // The cut entry claims 7 bytes where 1 is left. The step over it still succeeds but goes to
    // the end of the descriptor and no further.
    ASSERT_TRUE(d->next());
    EXPECT_FALSE(d->hasEntry());
    EXPECT_EQ(d->getEntry(), nullptr);
}

// A CRID whose crid_length runs past the descriptor is cut to the bytes there: the descriptor
// sits at the very end of its own allocation, so a read past it is an address sanitizer error.
TEST(Loops, ContentIdentifierCridCutAtTheDescriptorEnd)
{
    auto parser = newDescriptorParser();
    const std::vector<uint8_t> crids = {0x76, 0x09,
                                        0x04, 0x03, '/', 'a', 'b',  // "/ab", whole
                                        0x04, 0xFF, 'x', 'y'};      // crid_length 255, 2 bytes there
    // Parsed directly, since parseAs takes only arrays and the bytes are meant to sit in a heap
    // block here. The check of descriptor_length in parseAs is therefore not made for these two
    // fixtures.
    auto* d = dynamic_cast<ContentIdentifierDescriptor*>(parser->parse(crids, 0, 0));
    ASSERT_NE(d, nullptr);
    uint16_t length = 0;
    const uint8_t* crid = d->getEntry()->getCridInside(length);
    ASSERT_NE(crid, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(crid), length), "/ab");
    ASSERT_TRUE(d->next());
    // Here the two getters part ways: getCridInside shortens the claimed 255 bytes to the 2 that
    // exist, while getCrid below refuses the run altogether.
    crid = d->getEntry()->getCridInside(length);
    ASSERT_NE(crid, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(crid), length), "xy");
    EXPECT_EQ(d->getEntry()->getCrid(length), nullptr);  // the whole claimed run is not there

    // A referenced CRID (location 1) and a lone header byte carry no bytes.
    const std::vector<uint8_t> none = {0x76, 0x04, 0x09, 0x12, 0x34, 0x04};
    d = dynamic_cast<ContentIdentifierDescriptor*>(parser->parse(none, 0, 0));
    ASSERT_NE(d, nullptr);
    // The first entry has location 1 and holds only a reference number. The second is the byte
    // 0x04, location 0 without even its length byte.
    EXPECT_EQ(d->getEntry()->getCridInside(length), nullptr);
    ASSERT_TRUE(d->next());
    EXPECT_EQ(d->getEntry()->getCridInside(length), nullptr);
    EXPECT_EQ(length, 0);
}

TEST(Loops, FixedEntryLoops)
{
    auto parser = newDescriptorParser();
    const uint8_t services[] = {0x41, 0x09, 0x10, 0x01, 0x01, 0x10, 0x02, 0x02, 0x10, 0x01, 0x19};
    auto* list = parseAs<ServiceListDescriptor>(*parser, services);
    uint8_t type = 0;
    ASSERT_EQ(list->lookupServiceType(0x1001, type), 0);
    EXPECT_EQ(type, 1);  // the first entry wins
    EXPECT_EQ(list->lookupServiceType(0x2000, type), -1);
    // The lookups above searched the whole list but left the cursor on the first entry, so a
    // single step reaches the second, 0x1002.
    ASSERT_TRUE(list->next());
    EXPECT_EQ(list->getServiceId(), 0x1002);
    EXPECT_EQ(list->getServiceType(), 2);
    const uint8_t shortList[] = {0x41, 0x02, 0x10, 0x01};
    // Two bytes of a three-byte entry: the service_id matches, but there is no type to return, so
    // the entry does not count.
    EXPECT_EQ(parseAs<ServiceListDescriptor>(*parser, shortList)->lookupServiceType(0x1001, type), -1);

    const uint8_t ca[] = {0x53, 0x04, 0x0B, 0x00, 0x18, 0x02};
    auto* caId = parseAs<CAIdentifierDescriptor>(*parser, ca);
    EXPECT_EQ(caId->getCaSystemId(), 0x0B00);
    caId->next();
    EXPECT_EQ(caId->getCaSystemId(), 0x1802);

    const uint8_t content[] = {0x54, 0x02, 0x14, 0xAA};
    auto* c = parseAs<ContentDescriptor>(*parser, content);
    EXPECT_EQ(c->getContentNibbleLevel1(), 1);
    EXPECT_EQ(c->getContentNibbleLevel2(), 4);
    EXPECT_EQ(c->getUserByte(), 0xAA);

    const uint8_t rating[] = {0x55, 0x04, 'G', 'B', 'R', 0x0C};
    auto* r = parseAs<ParentalRatingDescriptor>(*parser, rating);
    char code[3];
    ASSERT_EQ(r->getCountry(code), 0);
    EXPECT_EQ(codeOf(code), "GBR");
    // The rating is the raw byte, not an age.
    EXPECT_EQ(r->getRating(), 0x0C);

    const uint8_t countries[] = {0x49, 0x04, 0x80, 'F', 'R', 'A'};
    auto* a = parseAs<CountryAvailabilityDescriptor>(*parser, countries);
    // The flag is the top bit of the first body byte, and the countries follow it, three
    // characters each.
    EXPECT_TRUE(a->getCountryAvailabilityFlag());
    ASSERT_EQ(a->getCountry(code), 0);
    EXPECT_EQ(codeOf(code), "FRA");

    const uint8_t subtitles[] = {0x59, 0x08, 'e', 'n', 'g', 0x10, 0x00, 0x01, 0x00, 0x02};
    auto* s = parseAs<SubtitlingDescriptor>(*parser, subtitles);
    EXPECT_EQ(s->getSubtitlingType(), 0x10);
    EXPECT_EQ(s->getCompositionPageId(), 1);
    EXPECT_EQ(s->getAncillaryPageId(), 2);
    s->next();
    EXPECT_EQ(s->getSubtitlingType(), -1);
    // A page id past the end reads as 65535, while the subtitling type uses -1. Both values lie
    // outside what the entry above holds, but they differ, so a test for the end has to match the
    // getter.
    EXPECT_EQ(s->getAncillaryPageId(), 65535);
}

TEST(Loops, LocalTimeOffsetInMinutesAndTimeOfChange)
{
    auto parser = newDescriptorParser();
    const uint8_t offsets[] = {0x58, 0x0D,
                               'D', 'E', 'U',
                               0x06,                          // country_region_id 1, polarity 0
                               0x01, 0x30,                    // local_time_offset 01:30
                               0xC0, 0x79, 0x12, 0x45, 0x00,  // time_of_change 1993-10-13 12:45:00
                               0x02, 0x00};                   // next_time_offset 02:00
    auto* d = parseAs<LocalTimeOffsetDescriptor>(*parser, offsets);
    ASSERT_NE(d, nullptr);
    // Region and polarity share the byte 0x06, binary 000001 1 0: the upper six bits are region 1,
    // the next bit is reserved and the lowest is the polarity.
    EXPECT_EQ(d->getCountryRegionId(), 1);
    EXPECT_FALSE(d->getLocalTimeOffsetPolarity());
    // The offsets are BCD hours and minutes, given in minutes: 01 30 becomes 1 * 60 + 30 = 90. The
    // sign is not part of the number but has to be taken from the polarity.
    EXPECT_EQ(d->getLocalTimeOffset(), 90);
    EXPECT_EQ(d->getNextTimeOffset(), 120);
    const UtcTime* change = d->getTimeOfChange();
    ASSERT_NE(change, nullptr);
    // The first two bytes are a Modified Julian Date: 0xC079 is day 49273, which is 13 October
    // 1993. The other three are the BCD time.
    EXPECT_EQ(change->getYear(), 1993);
    EXPECT_EQ(change->getMonth(), 10);
    EXPECT_EQ(change->getDay(), 13);
    EXPECT_EQ(change->getHour(), 12);
    EXPECT_EQ(change->getMinute(), 45);
    d->next();
    EXPECT_EQ(d->getTimeOfChange(), nullptr);
    // An offset of 0 is also what a real entry may hold, so this value alone does not show the
    // end. The null time of change does.
    EXPECT_EQ(d->getLocalTimeOffset(), 0);
}

TEST(Loops, VbiDataLines)
{
    auto parser = newDescriptorParser();
    const uint8_t vbi[] = {0x45, 0x0A,
                           0x01, 0x02, 0x27, 0x0E,  // EBU teletext: field_parity 1 line 7, field_parity 0 line 14
                           0x03, 0x01, 0xFF,        // data_service_id 3: not a line list
                           0x02, 0x05, 0x20};       // claims 5 bytes where 1 is
    auto* d = parseAs<VBIDataDescriptor>(*parser, vbi);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->getDataServiceId(), 1);
    // The line reader has a cursor of its own. Walking its lines to the end does not move the
    // descriptor, whose next step below still goes from the first entry to the second.
    VbiLineReader* lines = d->getLines();
    ASSERT_NE(lines, nullptr);
    ASSERT_TRUE(lines->hasLine());
    EXPECT_TRUE(lines->getFieldParity());
    EXPECT_EQ(lines->getLineOffset(), 7);
    ASSERT_TRUE(lines->nextLine());
    EXPECT_FALSE(lines->getFieldParity());
    EXPECT_EQ(lines->getLineOffset(), 14);
    ASSERT_TRUE(lines->nextLine());
    EXPECT_FALSE(lines->hasLine());
    EXPECT_FALSE(lines->nextLine());

    ASSERT_TRUE(d->next());
    EXPECT_EQ(d->getDataServiceId(), 3);
    EXPECT_EQ(d->getLines(), nullptr);
    ASSERT_TRUE(d->next());
    // This type is stricter than the content identifier and the multilingual names: an entry whose
    // data is cut off does not count, and its data_service_id reads as 0 although the byte is
    // there.
    EXPECT_FALSE(d->hasEntry());
    EXPECT_EQ(d->getDataServiceId(), 0);
    EXPECT_EQ(d->getLines(), nullptr);
    EXPECT_TRUE(d->next());  // the header was there: moves to the end
    EXPECT_FALSE(d->next());
}

TEST(Linkage, NineBytesHasNoPrivateDataNorNestedAccessors)
{
    auto parser = newDescriptorParser();
    const uint8_t nine[] = {0x4A, 0x07, 0, 1, 0, 2, 0, 3, 0x0D};
    auto* d = parseAs<LinkageDescriptor>(*parser, nine);
    ASSERT_NE(d, nullptr);
    // Set to a wrong value first, so the check below proves that the getter itself writes 0 when
    // there is no private data.
    uint16_t length = 9;
    EXPECT_EQ(d->getPrivateData(length), nullptr);
    EXPECT_EQ(length, 0);
    // Linkage type 0x0D does announce an event linkage, but its three bytes are absent, so the
    // type alone is not enough to get an accessor.
    EXPECT_EQ(d->getEventLinkage(), nullptr);
    EXPECT_EQ(d->getSystemSoftwareUpdate(), nullptr);
}

TEST(Linkage, EventLinkage)
{
    auto parser = newDescriptorParser();
    const uint8_t event[] = {0x4A, 0x0A, 0, 1, 0, 2, 0, 3, 0x0D, 0x12, 0x34, 0x80};
    auto* d = parseAs<LinkageDescriptor>(*parser, event);
    // The linkage type selects which nested accessor exists. The other one is null even though
    // there are bytes after the type that it could misread.
    EXPECT_EQ(d->getSystemSoftwareUpdate(), nullptr);
    EventLinkage* e = d->getEventLinkage();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->getTargetEventId(), 0x1234);
    // The flags are the top bits of the last byte: 0x80 sets the first, target_listed, and leaves
    // the second, event_simulcast, clear.
    EXPECT_TRUE(e->getTargetListed());
    EXPECT_FALSE(e->getEventSimulcast());
}

TEST(Linkage, SystemSoftwareUpdateOuiLoop)
{
    auto parser = newDescriptorParser();
    const uint8_t ssu[] = {0x4A, 0x14, 0, 1, 0, 2, 0, 3, 0x09,
                           0x0A,                          // OUI_data_length 10
                           0x00, 0x01, 0x5A, 0x01, 0x77,  // OUI 0x00015A, selector "w"
                           0x00, 0x90, 0x55, 0x00,        // OUI 0x009055, empty selector
                           0x01,                          // the last OUI byte inside the loop
                           0xEE, 0xEE};                   // private data after the loop
    auto* d = parseAs<LinkageDescriptor>(*parser, ssu);
    SsuLinkageLoop* loop = d->getSystemSoftwareUpdate();
    ASSERT_NE(loop, nullptr);
    // Each entry is a three-byte OUI, a selector length and the selector. The two entries take 5
    // and 4 bytes of the 10 in the loop, so one byte is left over that cannot start a third.
    ASSERT_TRUE(loop->hasEntry());
    EXPECT_EQ(loop->getOui(), 0x00015Au);
    uint16_t length = 0;
    const uint8_t* selector = loop->getSelector(length);
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(length, 1);
    EXPECT_EQ(selector[0], 0x77);
    ASSERT_TRUE(loop->next());
    EXPECT_EQ(loop->getOui(), 0x009055u);
    // A selector of length 0 is given as null, the same as one that is cut off, so null does not
    // mean that the entry is broken.
    EXPECT_EQ(loop->getSelector(length), nullptr);
    ASSERT_TRUE(loop->next());
    EXPECT_FALSE(loop->hasEntry());  // one byte left inside the loop: no entry
    EXPECT_FALSE(loop->next());
    // The private data starts where OUI_data_length says the loop ends, not where the walk
    // stopped. The left-over 0x01 therefore belongs to the loop and does not appear here.
    const uint8_t* privateData = loop->getPrivateData(length);  // the bytes after OUI_data_length
    ASSERT_NE(privateData, nullptr);
    EXPECT_EQ(length, 2);
    EXPECT_EQ(privateData[0], 0xEE);

    // OUI_data_length beyond the descriptor: the loop ends with the bytes.
    const uint8_t longLoop[] = {0x4A, 0x0C, 0, 1, 0, 2, 0, 3, 0x09, 0xFF, 0x00, 0x01, 0x5A, 0x09};
    loop = parseAs<LinkageDescriptor>(*parser, longLoop)->getSystemSoftwareUpdate();
    ASSERT_NE(loop, nullptr);
    ASSERT_TRUE(loop->hasEntry());
    // After the OUI the selector claims 9 bytes and none are left. The entry still counts with its
    // OUI readable, and the step over it ends at the last byte.
    EXPECT_EQ(loop->getSelector(length), nullptr);
    ASSERT_TRUE(loop->next());
    EXPECT_FALSE(loop->hasEntry());
    length = 7;
    EXPECT_EQ(loop->getPrivateData(length), nullptr);  // the loop takes every byte
    EXPECT_EQ(length, 0);
}

TEST(DataBroadcast, MhegBootEntriesAndSubDescriptors)
{
    auto parser = newDescriptorParser();
    const uint8_t boot[] = {0x66, 0x15, 0x01, 0x06,
                            0x01, 0x01, 0x00, 0x0B,        // application_type_code 0x0101, hint 0, 11 bytes
                            0x01, 0x03, 0x05, 0x02, 0xAB,  // sub-descriptor 1: version 5, action 2, info AB
                            0x02, 0x02, 0x12, 0x34,        // sub-descriptor 2: 0x1234
                            0x09, 0x00,                    // sub-descriptor 9: no accessor
                            0x05, 0x05, 0xFF, 0x00};       // application_type_code 0x0505, hint 255, no data
    auto* d = parseAs<DataBroadcastIdDescriptor>(*parser, boot);
    ASSERT_NE(d, nullptr);
    // The data_broadcast_id, 0x0106 here, decides which nested reader exists, so the readers for
    // the other ids are null.
    EXPECT_EQ(d->getApplicationTypeList(), nullptr);
    EXPECT_EQ(d->getSystemSoftwareUpdate(), nullptr);
    MhegBootLoop* loop = d->getMhegBoot();
    ASSERT_NE(loop, nullptr);
    ASSERT_TRUE(loop->hasEntry());
    EXPECT_EQ(loop->getApplicationTypeCode(), 0x0101);
    MhegSubDescriptorReader* subs = loop->getSubDescriptors();
    ASSERT_NE(subs, nullptr);
    ASSERT_TRUE(subs->hasNext());
    // This reader has no separate getter: next returns the current sub-descriptor and steps past
    // it in one call. The cast picks the class by the sub-descriptor's tag.
    auto* network = dynamic_cast<MhegNetworkBootInfo*>(subs->next());
    ASSERT_NE(network, nullptr);
    EXPECT_EQ(network->getNbVersion(), 5);
    EXPECT_EQ(network->getNbAction(), 2);
    uint16_t length = 0;
    ASSERT_NE(network->getNbInfo(length), nullptr);
    EXPECT_EQ(length, 1);
    auto* service = dynamic_cast<MhegServiceBootInfo*>(subs->next());
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service->getValue(), 0x1234);
    // Null from next can mean an unknown tag as well as the end, so the loop condition has to be
    // hasNext. Stopping at the first null would drop any sub-descriptors behind an unknown one.
    EXPECT_TRUE(subs->hasNext());
    EXPECT_EQ(subs->next(), nullptr);
    EXPECT_FALSE(subs->hasNext());
    ASSERT_TRUE(loop->next());
    EXPECT_EQ(loop->getApplicationTypeCode(), 0x0505);
    EXPECT_EQ(loop->getBootPriorityHint(), 0xFF);
    // The second application has no data bytes, so both views of the data, the raw run and the
    // sub-descriptors, are null.
    EXPECT_EQ(loop->getApplicationSpecificData(length), nullptr);
    EXPECT_EQ(loop->getSubDescriptors(), nullptr);
    ASSERT_TRUE(loop->next());
    EXPECT_FALSE(loop->hasEntry());
}

TEST(DataBroadcast, ApplicationTypesAndSoftwareUpdate)
{
    auto parser = newDescriptorParser();
    const uint8_t mhp[] = {0x66, 0x06, 0x00, 0xF0, 0x00, 0x01, 0x80, 0x10};
    ApplicationTypeList* types = parseAs<DataBroadcastIdDescriptor>(*parser, mhp)->getApplicationTypeList();
    ASSERT_NE(types, nullptr);
    EXPECT_EQ(types->getApplicationType(), 1);
    ASSERT_TRUE(types->next());
    // The type is the lower 15 bits of the two bytes. The top bit of 80 10 is dropped, which
    // leaves 0x10.
    EXPECT_EQ(types->getApplicationType(), 0x10);
    ASSERT_TRUE(types->next());
    EXPECT_FALSE(types->hasEntry());

    const uint8_t ssu[] = {0x66, 0x0A, 0x00, 0x0A,
                           0x07,                          // OUI_data_length
                           0x00, 0x01, 0x5A,              // OUI
                           0xF1,                          // update_type 1
                           0xE5,                          // update_versioning_flag 1, update_version 5
                           0x01, 0x42};                   // selector
    auto* d = parseAs<DataBroadcastIdDescriptor>(*parser, ssu);
    EXPECT_EQ(d->getMhegBoot(), nullptr);
    SsuUpdateLoop* loop = d->getSystemSoftwareUpdate();
    ASSERT_NE(loop, nullptr);
    ASSERT_TRUE(loop->hasEntry());
    EXPECT_EQ(loop->getOui(), 0x00015Au);
    // Only the lower four bits of 0xF1 are the type. In 0xE5, binary 11 1 00101, bit 5 is the
    // versioning flag and the lower five bits are version 5, so the reserved bits set around them
    // must be masked off.
    EXPECT_EQ(loop->getUpdateType(), 1);
    EXPECT_TRUE(loop->getUpdateVersioningFlag());
    EXPECT_EQ(loop->getUpdateVersion(), 5);
    uint16_t length = 0;
    ASSERT_NE(loop->getSelector(length), nullptr);
    EXPECT_EQ(length, 1);
    ASSERT_TRUE(loop->next());
    EXPECT_FALSE(loop->hasEntry());
}

TEST(DataBroadcast, SelectorEntriesAreWalkedByGetEntry)
{
    auto parser = newDescriptorParser();
    const uint8_t broadcast[] = {0x64, 0x13, 0x00, 0x05, 0x11,
                                 0x0B,                          // selector_length 11
                                 0x00, 0x00, 0x00, 0x01, 0x02,  // value, entry count 2
                                 0xA1, 0xA2, 0xA3, 0xB1, 0xB2, 0xB3,
                                 'e', 'n', 'g', 0x00};
    // The 11 selector bytes are a four-byte value, a count byte and two entries of three bytes: 4
    // + 1 + 2 * 3 = 11. The language and the text come after them.
    auto* d = parseAs<DataBroadcastDescriptor>(*parser, broadcast);
    DataBroadcastSelector* selector = d->getSelectorReader();
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->getValue(), 1u);
    EXPECT_EQ(selector->getEntryCount(), 2);
    std::vector<uint8_t> firsts;
    while (selector->hasEntry()) {
        uint8_t entry[3];
        // getEntry copies the current three bytes into the caller's array. One getEntry and one
        // next per pass visit A1 and then B1, and past the last entry the result is -1.
        ASSERT_EQ(selector->getEntry(entry), 1);
        firsts.push_back(entry[0]);
        selector->next();
    }
    EXPECT_EQ(firsts, (std::vector<uint8_t>{0xA1, 0xB1}));
    uint8_t entry[3];
    EXPECT_EQ(selector->getEntry(entry), -1);
    char code[3];
    ASSERT_EQ(d->getLanguage(code), 0);
    EXPECT_EQ(codeOf(code), "eng");
    // The text length is 0, and the result is an empty text rather than null, which textOf would
    // show as "<null>".
    EXPECT_EQ(textOf(d->getText()), "");
}

TEST(AudioDescriptors, DtsRateTables)
{
    // The table is indexed directly by the sample rate code of the descriptor. A code without a
    // rate holds 0, as entry 0 does.
    EXPECT_EQ(kDtsSampleRates[1], 8000u);
    EXPECT_EQ(kDtsSampleRates[8], 44100u);
    EXPECT_EQ(kDtsSampleRates[13], 48000u);
    EXPECT_EQ(kDtsSampleRates[0], 0u);
    auto parser = newDescriptorParser();
    struct Case {
        uint8_t code;
        uint32_t rate;
    };
    // Codes 5 and 28 give a rate, while their outer neighbours 4 and 29 give 0, as does 63, the
    // largest six-bit code. The code straddles two bytes: 22 is 010110, so 0101 goes into the low
    // half of the first byte (0x85) and 10 into the top of the second (0x80).
    for (Case c : {Case{4, 0}, Case{5, 128000}, Case{22, 1411200}, Case{28, 3840000}, Case{29, 0}, Case{63, 0}}) {
        // sample_rate_code 8, bit_rate_code c.code, the rest 0.
        const uint8_t dts[] = {0x7B, 0x05, static_cast<uint8_t>(0x80 | (c.code >> 2)), static_cast<uint8_t>(c.code << 6),
                               0x00, 0x00, 0x00};
        auto* d = parseAs<DTSDescriptor>(*parser, dts);
        EXPECT_EQ(d->getBitRateCode(), c.code);
        // The cast makes a failure print the code as a number, since a uint8_t would be written as
        // a character.
        EXPECT_EQ(d->getBitRate(), c.rate) << int(c.code);
        EXPECT_EQ(d->getSampleRate(), 44100u);
    }
}

TEST(AudioDescriptors, Ac3OptionalFieldsFollowTheirFlags)
{
    auto parser = newDescriptorParser();
    // component_type, mainid and asvc present, bsid absent; then additional_info.
    const uint8_t ac3[] = {0x6A, 0x05, 0xB0, 0x42, 0x03, 0x07, 0xAD};
    auto* d = parseAs<AC3Descriptor>(*parser, ac3);
    // The flag byte 0xB0 is 1011 0000, one flag each for component_type, bsid, mainid and asvc. An
    // absent field takes up no byte, so with bsid missing the mainid 0x03 comes right after 0x42,
    // and what follows asvc is additional_info.
    EXPECT_EQ(d->getComponentType(), 0x42);
    EXPECT_EQ(d->getBsid(), 0);
    EXPECT_EQ(d->getMainid(), 0x03);
    EXPECT_EQ(d->getAsvc(), 0x07);
    uint16_t length = 0;
    const uint8_t* info = d->getAdditionalInfo(length);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(length, 1);
    EXPECT_EQ(info[0], 0xAD);
    // asvc announced but cut off.
    const uint8_t cut[] = {0x6A, 0x03, 0xB0, 0x42, 0x03};
    d = parseAs<AC3Descriptor>(*parser, cut);
    EXPECT_EQ(d->getMainid(), 0x03);
    // The flag says the field is there, but the byte is not, so it reads as 0, the same as an
    // absent field. The fields before the cut keep their values.
    EXPECT_EQ(d->getAsvc(), 0);
    EXPECT_EQ(d->getAdditionalInfo(length), nullptr);
}

TEST(ContentManagement, FtaDescriptorOnlyOfLengthOne)
{
    auto parser = newDescriptorParser();
    const uint8_t fta[] = {0x7E, 0x01, 0xFD};
    auto* d = parseAs<FTAContentManagementDescriptor>(*parser, fta);
    // All four values come from 0xFD, binary 1 111 1 10 1: user_defined, three reserved bits,
    // do_not_scramble, the two-bit remote access control (2) and do_not_apply_revocation.
    EXPECT_TRUE(d->getUserDefined());
    EXPECT_TRUE(d->getDoNotScramble());
    EXPECT_EQ(d->getControlRemoteAccessOverInternet(), 2);
    EXPECT_TRUE(d->getDoNotApplyRevocation());
    const uint8_t longer[] = {0x7E, 0x02, 0xFD, 0x00};
    d = parseAs<FTAContentManagementDescriptor>(*parser, longer);
    // The flag byte is the same as before, but a body of two bytes is not taken as this
    // descriptor, so all getters give their defaults instead of reading the first byte anyway.
    EXPECT_FALSE(d->getUserDefined());
    EXPECT_FALSE(d->getDoNotScramble());
    EXPECT_EQ(d->getControlRemoteAccessOverInternet(), 0);
    EXPECT_FALSE(d->getDoNotApplyRevocation());
}

}  // namespace
}  // namespace orv
