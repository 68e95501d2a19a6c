/*
 * Checks how the delivery descriptors of one transport stream become a system name, a frequency
 * text and two kind flags. Each row is put into a NIT with a single transport stream, parsed and
 * compared field by field. The kind of a descriptor decides which one is used, not its place: in
 * both rows with two descriptors the winner stands second.
 */
#include "engine/model/networks/DeliverySystemText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/ModelFixtures.h"

namespace orv {
namespace {

using namespace model;
using test::Bytes;
using test::concat;

TEST(DeliverySystemText, NameAndFrequencyOfTheFirstKindFound)
{
    struct Case {
        const char* name;
        Bytes descriptors;
        const char* system;
        const char* frequency;
        bool satellite;
        bool terrestrial;
    };
    // The raw frequency has a unit per system: 10 kHz for satellite, 10 Hz for terrestrial and T2,
    // 100 Hz for cable. So 1174950 is 11749.50 MHz and reads 11749, and 47'416'600 is 474.166 MHz.
    // Channels lie 8 MHz apart: (474 - 306) / 8 = 21 and (850 - 306) / 8 = 68.
    const std::vector<Case> cases = {
        {"terrestrial wins over satellite", concat({satelliteDelivery(1174950, 1), terrestrialDelivery(47'400'000)}),
         "DVB-T", "474.0MHz (21c)", false, true},
        {"satellite, vertical", satelliteDelivery(1174950, 1), "DVB-S", "11749V", true, false},
        {"satellite, horizontal", satelliteDelivery(1174950, 0), "DVB-S", "11749H", true, false},
        {"satellite, circular reads H", satelliteDelivery(1174950, 2), "DVB-S", "11749H", true, false},
        {"473 MHz is channel 21", terrestrialDelivery(47'300'000), "DVB-T", "473.0MHz (21c)", false, true},
        {"850 MHz is channel 68", terrestrialDelivery(85'000'000), "DVB-T", "850.0MHz (68c)", false, true},
        {"851 MHz has no channel", terrestrialDelivery(85'100'000), "DVB-T", "851.0MHz", false, true},
        {"kHz in three digits", terrestrialDelivery(47'416'600), "DVB-T", "474.166MHz (21c)", false, true},
        {"leading zeros of the kHz kept", terrestrialDelivery(17'805'000), "DVB-T", "178.050MHz", false, true},
        {"all bits set", terrestrialDelivery(0xFFFFFFFF), "DVB-T", "-1 MHz", false, true},
        {"cable, tens of kHz", cableDelivery(3'465'000), "DVB-C", "346.50MHz", false, false},
        {"cable, a leading zero kept", cableDelivery(4'740'500), "DVB-C", "474.05MHz", false, false},
        {"cable, whole MHz", cableDelivery(3'460'000), "DVB-C", "346.0MHz", false, false},
        {"T2 wins over terrestrial", concat({terrestrialDelivery(47'400'000), t2Delivery(false, 49'800'000)}),
         "DVB-T2", "498.0MHz (24c)", false, true},
        {"T2 with tfs_flag 1 has no frequency", t2Delivery(true, 49'800'000), "DVB-T2", "", false, true},
        {"no delivery descriptor", test::networkNameDescriptor("not a delivery descriptor"), "", "", false, false},
    };
    for (const Case& c : cases) {
        auto nit = nitTable(true, 0x3001, {}, {{1, 0x20FA, c.descriptors}});
        DeliverySystemText text;
        // The look-up with original network id 0 has to find the entry stored under 0x20FA, or the
        // expected names could not appear.
        text.parse(nit->findTransportStream(0, 1));
        EXPECT_STREQ(text.getSystemName(), c.system) << c.name;
        EXPECT_STREQ(text.getFrequencyText(), c.frequency) << c.name;
        EXPECT_EQ(text.isSatellite(), c.satellite) << c.name;
        EXPECT_EQ(text.isTerrestrial(), c.terrestrial) << c.name;
    }
    // Null is accepted input. It has to leave an empty string, because EXPECT_STREQ fails when a
    // null pointer meets "".
    DeliverySystemText untouched;
    untouched.parse(nullptr);
    EXPECT_STREQ(untouched.getSystemName(), "");
}

}  // namespace
}  // namespace orv
