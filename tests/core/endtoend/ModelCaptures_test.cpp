// The SI model built from real captures: the network list that the SI table store builds at the
// end of the input, from every table the engine delivered (EIT schedules included), checked
// against what a broadcast engineer reads in the captures.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ScanFile.h"
#include "ScanTiming.h"
#include "StoreListener.h"
#include "core/engine/FakeViews.h"
#include "engine/app/Engine.h"
#include "engine/core/engine/ScanEventListener.h"
#include "engine/core/scan/SITableListener.h"
#include "engine/model/store/SITableStore.h"
#include "engine/si/tables/PatTable.h"
#include "engine/si/text/DvbTextDecoder.h"
#include "support/TsBuilder.h"
#include "support/CaptureNames.h"

namespace orv::test {
namespace {

// Keeps the network list built at the end of the input; the test releases it and empties the
// store.
class ModelListener final : public StoreListener {
public:
    std::unique_ptr<NetworkList> networks;

private:
    void inputEnded() override { networks = store->buildNetworkList(); }
};

// Scans the file with EIT schedules collected; 1 when the scan ran.
int scanModel(const std::string& path, ModelListener& listener)
{
    RecordingViewManager views;
    EngineOptions options;
    options.freeSpaceQuery = [](const std::string&) { return std::optional<uint64_t>(uint64_t{1} << 40); };
    options.tableListeners[0] = &listener;
    Engine engine(&views, options);
    engine.enableTable("EITSCH");
    int result = -1;
    if (engine.addInputFile(path.c_str()) == 0) {
        FastScanTiming fast;
        ScanEventListener events;
        result = engine.doScan(&events);
    }
    engine.disableTable("EITSCH");  // the receiver profile is the process's
    return result;
}

std::string text(DvbString* name) { return name != nullptr ? name->getText() : "-"; }

// One line per network entry and transport stream; with services, one more per service.
std::vector<std::string> describe(const NetworkList& networks, bool withServices)
{
    std::vector<std::string> lines;
    for (const auto& entry : networks) {
        std::ostringstream line;
        line << (entry->isNetwork() ? "network " + std::to_string(entry->getNetworkId()) : std::string("undefined"))
             << " \"" << text(entry->getName()) << "\" bouquets " << entry->bouquets().count();
        lines.push_back(line.str());
        for (ModelIterator<TransportStreamRecord> streams = entry->transportStreams(); streams.hasNext();) {
            const TransportStreamRecord* stream = streams.next();
            std::ostringstream s;
            s << "  ts " << stream->getTransportStreamId() << (stream->isActual() ? " actual" : "") << " onid "
              << stream->getOriginalNetworkId() << " \"" << stream->deliveryText1() << "\" \""
              << stream->deliveryText2() << "\" services " << stream->countServices();
            lines.push_back(s.str());
            for (ModelIterator<ServiceRecord> services = stream->services(); withServices && services.hasNext();) {
                const ServiceRecord* service = services.next();
                std::ostringstream v;
                v << "    service " << service->getServiceId() << " type " << int(service->getServiceType());
                if (service->hasLogicalChannel())
                    v << " lcn " << service->getLogicalChannel();
                v << " \"" << text(service->getServiceName()) << "\" pf " << service->countPresentFollowingEvents()
                  << " schedule " << service->getScheduleEventCount() << " overlaps " << service->getOverlapCount()
                  << " gaps " << service->getGapCount() << " conflicts " << int(service->getLcnConflictCount());
                for (ModelIterator<const EventRecord>& events = service->presentFollowingEvents(); events.hasNext();)
                    v << " [" << text(events.next()->getName()) << "]";
                lines.push_back(v.str());
            }
        }
    }
    return lines;
}

// The services of an entry's transport stream, one line each as describe writes them.
std::vector<std::string> serviceLines(const std::vector<std::string>& lines, const std::string& stream)
{
    std::vector<std::string> services;
    bool inStream = false;
    for (const std::string& line : lines) {
        if (line.rfind("  ts ", 0) == 0)
            inStream = line.rfind(stream, 0) == 0;
        else if (inStream && line.rfind("    service ", 0) == 0)
            services.push_back(line.substr(0, line.find(" pf ")));
    }
    return services;
}

struct ModelFacts {
    const char* file;
    std::vector<std::string> networks;  // describe without services
};

const ModelFacts kFacts[] = {
    {"test-108.ts",  // Rai DVB-T multiplex: its NIT lists the actual transport stream only
     {"network 12289 \"Rai\" bouquets 0", "  ts 18432 actual onid 318 \"DVB-T\" \"498.0MHz (24c)\" services 8",
      "undefined \"-\" bouquets 0", "  ts 2 onid 318 \"\" \"\" services 8", "  ts 4 onid 318 \"\" \"\" services 7",
      "  ts 5 onid 318 \"\" \"\" services 3"}},
    {"test-184.ts",  // French DTT R4: seven multiplexes without a frequency, two test multiplexes only in the SDT
     {"network 8442 \"F\" bouquets 0", "  ts 1 onid 8442 \"DVB-T\" \"-1 MHz\" services 26",
      "  ts 2 onid 8442 \"DVB-T\" \"-1 MHz\" services 5", "  ts 3 onid 8442 \"DVB-T\" \"-1 MHz\" services 12",
      "  ts 4 actual onid 8442 \"DVB-T\" \"-1 MHz\" services 5", "  ts 6 onid 8442 \"DVB-T\" \"-1 MHz\" services 5",
      "  ts 8 onid 8442 \"DVB-T\" \"-1 MHz\" services 7", "  ts 10 onid 8442 \"DVB-T\" \"-1 MHz\" services 5",
      "undefined \"-\" bouquets 0", "  ts 13 onid 8442 \"\" \"\" services 1", "  ts 15 onid 8442 \"\" \"\" services 3"}},
    {"test-018.ts",  // Mediaset satellite multiplex
     {"network 272 \"Mediaset\" bouquets 0", "  ts 6000 actual onid 272 \"DVB-S\" \"11919V\" services 20"}},
    {"test-064.ts",  // PAT, PMT and SDT only
     {"undefined \"-\" bouquets 0", "  ts 1 actual onid 65281 \"\" \"\" services 1"}},
    // Its NIT is section 0 of three, it has no SDT, and its one BAT section on 0x0011 is section 5
    // of seven: nothing is complete.
    {"test-011.ts", {}},
};

class ModelOfCapture : public testing::TestWithParam<ModelFacts> {};

TEST_P(ModelOfCapture, NetworksAndTransportStreams)
{
    const ModelFacts& facts = GetParam();
    const std::string path = capturePath(facts.file);
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "no capture at " << path;
    ModelListener listener;
    ASSERT_EQ(scanModel(path, listener), 1);
    ASSERT_NE(listener.networks, nullptr);
    EXPECT_EQ(describe(*listener.networks, false), facts.networks);

    // A second scan builds the same model, service for service and event for event.
    ModelListener again;
    ASSERT_EQ(scanModel(path, again), 1);
    EXPECT_EQ(describe(*listener.networks, true), describe(*again.networks, true));
}

INSTANTIATE_TEST_SUITE_P(Streams, ModelOfCapture, testing::ValuesIn(kFacts),
                         [](const testing::TestParamInfo<ModelFacts>& info) { return caseName(info.param.file); });

TEST(ModelCaptures, RaiServicesWithChannelsAndEventNames)
{
    const std::string path = capturePath("test-108.ts");
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "no capture at " << path;
    ModelListener listener;
    ASSERT_EQ(scanModel(path, listener), 1);
    const std::vector<std::string> lines = describe(*listener.networks, true);
    EXPECT_EQ(serviceLines(lines, "  ts 18432"), (std::vector<std::string>{
                                                     "    service 3401 type 1 lcn 1 \"Rai 1\"",
                                                     "    service 3410 type 31 lcn 100 \"Test HEVC main10\"",
                                                     "    service 3402 type 1 lcn 2 \"Rai 2\"",
                                                     "    service 3403 type 1 lcn 3 \"Rai 3 TGR Emilia Romagna\"",
                                                     "    service 3411 type 1 lcn 48 \"Rai News 24\"",
                                                     "    service 3404 type 2 lcn 701 \"Rai Radio1\"",
                                                     "    service 3405 type 2 lcn 702 \"Rai Radio2\"",
                                                     "    service 3406 type 2 lcn 703 \"Rai Radio3\"",
                                                 }));
    // Rai 1's present and following events have their names.
    const ServiceRecord* rai1 = listener.networks->front()->findInTransportStreams(318, 18432, 3401);
    ASSERT_NE(rai1, nullptr);
    ModelIterator<const EventRecord>& events = rai1->presentFollowingEvents();
    ASSERT_EQ(events.count(), 2u);
    const EventRecord* present = events.next();
    EXPECT_TRUE(present->isPresent());
    ASSERT_NE(present->getName(), nullptr);
    EXPECT_GT(std::string(present->getName()->getText()).size(), 0u);
    EXPECT_TRUE(events.next()->isFollowing());
}

TEST(ModelCaptures, FrenchMultiplexWithSchedulesAndTheServicesOnlyTheNitNames)
{
    const std::string path = capturePath("test-184.ts");
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "no capture at " << path;
    ModelListener listener;
    ASSERT_EQ(scanModel(path, listener), 1);
    const std::vector<std::string> lines = describe(*listener.networks, true);
    EXPECT_EQ(serviceLines(lines, "  ts 4 "), (std::vector<std::string>{
                          "    service 1025 type 25 lcn 6 \"M6\"",
                          "    service 1026 type 25 lcn 9 \"W9\"",
                          "    service 1031 type 25 lcn 7 \"Arte\"",
                          "    service 1045 type 25 lcn 5 \"France 5\"",
                          "    service 1046 type 25 lcn 22 \"6ter\"",
                      }));
    const NetworkEntry& network = *listener.networks->front();
    std::vector<uint32_t> schedules;
    for (uint16_t id : {1025, 1026, 1031, 1045, 1046})
        schedules.push_back(network.findInTransportStreams(8442, 4, id)->getScheduleEventCount());
    EXPECT_EQ(schedules, (std::vector<uint32_t>{59, 38, 63, 88, 46}));

    // The other transport streams: 41 services of the SDT other, 23 that only the NIT's service
    // lists name (no SDT entry, so no name: 20 in transport stream 1, 3 in 8).
    size_t named = 0, listedOnly = 0;
    std::vector<size_t> listedOnlyPerStream;
    for (const auto& entry : *listener.networks) {
        for (ModelIterator<TransportStreamRecord> streams = entry->transportStreams(); streams.hasNext();) {
            const TransportStreamRecord* stream = streams.next();
            if (stream->isActual())
                continue;
            size_t onlyListed = 0;
            for (ModelIterator<ServiceRecord> services = stream->services(); services.hasNext();)
                (services.next()->getOriginalNetworkId() == 0 ? onlyListed : named)++;
            listedOnly += onlyListed;
            if (onlyListed > 0)
                listedOnlyPerStream.push_back(stream->getTransportStreamId() * 100 + onlyListed);
        }
    }
    EXPECT_EQ(named, 41u);
    EXPECT_EQ(listedOnly, 23u);
    EXPECT_EQ(listedOnlyPerStream, (std::vector<size_t>{120, 803}));
}

// Every capture of the folder builds its model, and the store is empty once it is cleared (the
// leak sanitizer checks that nothing stays allocated).
TEST(ModelCaptures, EveryCaptureBuildsAndReleasesItsModel)
{
    const std::string folder = streamsDir();
    if (!std::filesystem::exists(folder))
        GTEST_SKIP() << "no captures at " << folder;
    size_t scanned = 0;
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
        const std::string extension = file.path().extension().string();
        if (extension != ".ts" && extension != ".mts")
            continue;
        SCOPED_TRACE(file.path().filename().string());
        std::optional<TempFile> link;
        if (extension == ".mts") {  // the engine takes M2TS files as ".m2ts"
            link.emplace(file.path().stem().string() + ".m2ts");
            std::filesystem::create_symlink(std::filesystem::absolute(file.path()), link->path());
        }
        ModelListener listener;
        ASSERT_EQ(scanModel(link ? link->path() : file.path().string(), listener), 1);
        ASSERT_NE(listener.networks, nullptr);
        listener.networks.reset();
        listener.store->clear();
        EXPECT_EQ(listener.store->eventTableStore()->countServices(), 0u);
        EXPECT_EQ(listener.store->getPmtCount(), 0u);
        EXPECT_EQ(listener.store->buildNetworkList()->size(), 0u);
        ++scanned;
    }
    EXPECT_GE(scanned, 45u);
}

}  // namespace
}  // namespace orv::test
