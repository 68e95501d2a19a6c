/*
 * Checks the descriptor loop and parser against sections taken from recorded transport streams.
 * Each test skips itself if its capture is absent, gets sections by PID and table id, and cuts
 * them into descriptor loops by hand. Each loop goes to one reused DescriptorLoop through
 * initWith12BitLength(), after which nextParsed() hands out accessors until it returns null. The
 * spans point into the section vectors, so a section must outlive the reading of its loops.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "CaptureSections.h"
#include "engine/si/descriptors/DescriptorLoop.h"
#include "engine/si/descriptors/DescriptorParser.h"
#include "engine/si/descriptors/dvb/ExtendedEventDescriptor.h"
#include "engine/si/descriptors/dvb/NetworkNameDescriptor.h"
#include "engine/si/descriptors/dvb/SatelliteDeliverySystemDescriptor.h"
#include "engine/si/descriptors/dvb/ServiceDescriptor.h"
#include "engine/si/descriptors/dvb/ShortEventDescriptor.h"
#include "engine/si/descriptors/dvb/TerrestrialDeliverySystemDescriptor.h"
#include "engine/si/descriptors/private/LogicalChannelDescriptor.h"
#include "engine/si/text/DvbTextDecoder.h"
#include "support/CaptureNames.h"

namespace orv {
namespace {

// End-to-end reads of real NIT and SDT descriptors from the developers' captures.

std::string capturePath(const char* name)
{
    // The test:: qualifier is needed: the bare name would find this function and recurse.
    return test::capturePath(name);
}

// Each descriptor loop of a NIT section (the network loop, then each transport stream's loop),
// handed over with its 12-bit length field and the transport_stream_id (-1 for the network loop).
template <class F>
void forEachNitLoop(const std::vector<uint8_t>& section, F fn)
{
    // The subtraction is unsigned and the length bytes are read before any check, so the caller
    // must pass a complete section with its header and CRC.
    size_t end = section.size() - 4;  // before CRC_32
    // The low 4 bits of the first byte and the whole second byte form the length: 0xF1 0x2C gives
    // 0x12C, or 300.
    size_t networkLength = ((section[8] & 0x0F) << 8) | section[9];
    if (10 + networkLength > end)
        return;
    // The span starts at the length field, not behind it, hence the 2 extra bytes;
    // initWith12BitLength() expects that field first.
    fn(std::span<const uint8_t>(section.data() + 8, 2 + networkLength), -1);
    // The extra 2 skips the length of the transport stream loop. That value is not used; the walk
    // runs up to the CRC instead.
    size_t p = 10 + networkLength + 2;
    // Six bytes precede each stream's descriptors: transport_stream_id, original_network_id and
    // the descriptor length, 2 bytes each.
    while (p + 6 <= end) {
        int tsid = (section[p] << 8) | section[p + 1];
        size_t length = ((section[p + 4] & 0x0F) << 8) | section[p + 5];
        // A length that runs past the end leaves no known start for the next stream, so the walk
        // stops there.
        if (p + 6 + length > end)
            break;
        fn(std::span<const uint8_t>(section.data() + p + 4, 2 + length), tsid);
        p += 6 + length;
    }
}

// Each service's descriptor loop of an SDT section, with its service_id.
template <class F>
void forEachSdtLoop(const std::vector<uint8_t>& section, F fn)
{
    size_t end = section.size() - 4;
    // Services start after the 8-byte section header, the 2-byte original_network_id and one
    // reserved byte.
    size_t p = 11;
    while (p + 5 <= end) {
        int serviceId = (section[p] << 8) | section[p + 1];
        // The length is in bytes 3 and 4 of the 5-byte service header, below the running status
        // and scrambling bits masked off here.
        size_t length = ((section[p + 3] & 0x0F) << 8) | section[p + 4];
        if (p + 5 + length > end)
            break;
        fn(std::span<const uint8_t>(section.data() + p + 3, 2 + length), serviceId);
        p += 5 + length;
    }
}

// Rai's DVB-T multiplex: network "Rai" at 498 MHz, 8 MHz; Rai 1, 2 and 3 on logical channels 1,
// 2 and 3 (services 3401 to 3403, Rai 3 in its regional edition).
TEST(RealCaptureDescriptors, RaiTerrestrialNetworkAndServices)
{
    std::string path = capturePath("test-108.ts");
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "no capture " << path;
    auto loop = newDescriptorLoop(newDescriptorParser());
    std::string networkName;
    uint64_t frequency = 0;
    int bandwidth = -1;
    std::map<int, int> channels;
    auto nit = test::captureSections(path, 0x10, 0x40);
    // Must stay fatal, because front() on an empty vector is undefined.
    ASSERT_FALSE(nit.empty());
    forEachNitLoop(nit.front(), [&](std::span<const uint8_t> bytes, int) {
        // Inside a lambda a failed ASSERT leaves only the lambda, so the remaining loops are still
        // visited.
        ASSERT_EQ(loop->initWith12BitLength(bytes), 0);
        while (DescriptorAccessor* a = loop->nextParsed(DescriptorLoop::kKnownSpecifiers, -1, -1)) {
            if (auto* name = dynamic_cast<NetworkNameDescriptor*>(a))
                networkName = name->getNetworkName()->getText();
            if (auto* t = dynamic_cast<TerrestrialDeliverySystemDescriptor*>(a)) {
                frequency = t->getCentreFrequencyHz();
                bandwidth = t->getBandwidth();
            }
        }
        // The search above ran to the end of the loop; without rewinding, the next one would have
        // nothing left to look at.
        loop->rewind();
        // The logical channel descriptor stands without a private_data_specifier here.
        if (auto* lcn = dynamic_cast<LogicalChannelDescriptor*>(loop->nextParsed(0, 0x83, -1))) {
            EXPECT_TRUE(lcn->isOutsideUkDtt());
            for (; lcn->hasEntry(); lcn->next())
                channels[lcn->getServiceId()] = lcn->getLogicalChannelNumber();
        }
    });
    EXPECT_EQ(networkName, "Rai");
    EXPECT_EQ(frequency, 498000000u);
    EXPECT_EQ(bandwidth, 0);  // 8 MHz
    // operator[] creates a missing entry with 0, so a service without a channel number fails the
    // comparison instead of crashing.
    EXPECT_EQ(channels[3401], 1);
    EXPECT_EQ(channels[3402], 2);
    EXPECT_EQ(channels[3403], 3);

    std::map<int, std::string> names;
    // Service names may be spread over several SDT sections, so they are gathered from all of them
    // before being compared.
    for (const auto& section : test::captureSections(path, 0x11, 0x42)) {
        forEachSdtLoop(section, [&](std::span<const uint8_t> bytes, int serviceId) {
            ASSERT_EQ(loop->initWith12BitLength(bytes), 0);
            if (auto* service = dynamic_cast<ServiceDescriptor*>(loop->nextParsed(DescriptorLoop::kKnownSpecifiers, 0x48, -1))) {
                DvbString* name = service->getServiceName();
                // Checked fatally because the next statement dereferences the name.
                ASSERT_NE(name, nullptr);
                names[serviceId] = name->getText();
            }
        });
    }
    EXPECT_EQ(names[3401], "Rai 1");
    EXPECT_EQ(names[3402], "Rai 2");
    EXPECT_EQ(names[3403], "Rai 3 TGR Emilia Romagna");  // the regional edition
}

// The Astra 19.2 E NIT: every transport stream's satellite delivery descriptor says 19.2 degrees
// east, with plausible Ku-band frequencies and symbol rates.
TEST(RealCaptureDescriptors, AstraSatelliteDeliverySystems)
{
    std::string path = capturePath("test-011.ts");
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "no capture " << path;
    auto loop = newDescriptorLoop(newDescriptorParser());
    std::string networkName;
    // A set, so a stream that appears in repeated sections counts once.
    std::set<int> transportStreams;
    for (const auto& section : test::captureSections(path, 0x10, 0x40)) {
        forEachNitLoop(section, [&](std::span<const uint8_t> bytes, int tsid) {
            ASSERT_EQ(loop->initWith12BitLength(bytes), 0);
            while (DescriptorAccessor* a = loop->nextParsed(DescriptorLoop::kKnownSpecifiers, -1, -1)) {
                if (auto* name = dynamic_cast<NetworkNameDescriptor*>(a))
                    networkName = name->getNetworkName()->getText();
                auto* satellite = dynamic_cast<SatelliteDeliverySystemDescriptor*>(a);
                if (satellite == nullptr)
                    continue;
                transportStreams.insert(tsid);
                // The position is in tenths of a degree: 192 is 19.2.
                EXPECT_EQ(satellite->getOrbitalPosition(), 192) << tsid;
                EXPECT_TRUE(satellite->getWestEastFlag()) << tsid;
                // The bounds are 10.7 and 12.75 GHz in Hz, both beyond the 32-bit limit of
                // 4294967295, so the values need a 64-bit type.
                EXPECT_GE(satellite->getFrequencyHz(), 10700000000u) << tsid;
                EXPECT_LE(satellite->getFrequencyHz(), 12750000000u) << tsid;
                EXPECT_GE(satellite->getSymbolRateSymbolsPerSecond(), 20000000u) << tsid;
                EXPECT_LE(satellite->getSymbolRateSymbolsPerSecond(), 31000000u) << tsid;
            }
        });
    }
    EXPECT_EQ(networkName, "ASTRA 1");
    EXPECT_EQ(transportStreams.size(), 45u);
}

// French DTT EIT present/following: every short event is in French and named; extended event
// items walk to their end.
TEST(RealCaptureDescriptors, FrenchEventDescriptions)
{
    std::string path = capturePath("test-184.ts");
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "no capture " << path;
    auto loop = newDescriptorLoop(newDescriptorParser());
    // The checks sit inside loops that may not run at all, so these counters prove at the end that
    // events were really seen.
    int shortEvents = 0;
    int extendedEvents = 0;
    for (const auto& section : test::captureSections(path, 0x12, 0x4E)) {
        size_t end = section.size() - 4;
        // Events begin after 14 bytes: the 8-byte header, two 16-bit ids and two single bytes.
        // Each has 12 bytes before its descriptors, and the length is in the last two, at p + 10.
        for (size_t p = 14; p + 12 <= end;) {
            size_t length = ((section[p + 10] & 0x0F) << 8) | section[p + 11];
            if (p + 12 + length > end)
                break;
            // Outside a lambda, so a failure here ends the whole test.
            ASSERT_EQ(loop->initWith12BitLength(std::span<const uint8_t>(section.data() + p + 10, 2 + length)), 0);
            while (DescriptorAccessor* a = loop->nextParsed(DescriptorLoop::kKnownSpecifiers, -1, -1)) {
                if (auto* event = dynamic_cast<ShortEventDescriptor*>(a)) {
                    ++shortEvents;
                    char code[3];
                    ASSERT_EQ(event->getLanguage(code), 0);
                    // The code has no terminator, so the length 3 is given explicitly.
                    EXPECT_EQ(std::string(code, 3), "fre");  // ISO 639-2/B, as French DTT codes it
                    DvbString* name = event->getEventName();
                    ASSERT_NE(name, nullptr);
                    EXPECT_GT(std::string(name->getText()).size(), 0u);
                } else if (auto* extended = dynamic_cast<ExtendedEventDescriptor*>(a)) {
                    ++extendedEvents;
                    int items = 0;
                    // The cap ends a walk that would never finish on its own; such a walk leaves
                    // items at 300 and fails the check below.
                    while (extended->hasItem() && items < 300) {
                        ++items;
                        extended->nextItem();
                    }
                    EXPECT_LT(items, 300);
                    // Asked for after the items have been used up, so the text must not depend on
                    // the item position.
                    EXPECT_NE(extended->getText(), nullptr);
                }
            }
            p += 12 + length;
        }
    }
    EXPECT_GT(shortEvents, 100);
    EXPECT_GT(extendedEvents, 0);
}

}  // namespace
}  // namespace orv
