// Every damaged capture that once broke a scan, cut down to the few packets that still showed the
// fault, scanned again with every switch on: each must now scan to its end with sound outputs.
// ORV_HOSTILE_FILE=path scans one more file the same way (to cut a new find down by hand).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "SoundScan.h"
#include "app/WholeRoad.h"

namespace orv::test::hostile {
namespace {

namespace fs = std::filesystem;

struct Fixture {
    const char* file;  // in tests/data/hostile
    const char* fault;  // what it did before its fix
};

const Fixture kFixtures[] = {
    {"subtitle-language-control-bytes.ts",
     "a subtitling descriptor's language code of control and high bytes went raw into a PID list cell"},
    {"tot-bouquet-name-language-bytes.ts",
     "a TOT's bouquet name descriptor with a language code of high bytes went raw into a violation row"},
    // Made by hostileCarouselStreams (tests/support/HostileCarouselStreams.h); their rows are
    // checked in HostileCarousels_test.cpp.
    {"carousel-inflate-one-byte-off.ts",
     "a compressed module one byte off was inflated again every cycle, into 2 MiB taken up front"},
    {"carousel-eight-unfinished-64mib-modules.ts",
     "each empty block of 188 bytes made its 64 KB slot resident, 256 MiB allowed per carousel"},
    {"carousel-gateway-10000-files.ts", "a directory kept 255 children and dropped the others without a count"},
    {"carousel-part-beside-file.ts", "writing \"a\" through \"a.part\" replaced the carousel's own \"a.part\""},
    {"carousel-directory-named-asn1.ts",
     "the MHEG-5 text tree of \"a.mhg\" replaced the carousel's own \"(asn1)/a.mhg.txt\""},
    {"carousel-40-programs-one-pid.ts", "programs 17 to 40 said \"No Sections found\" and nothing more"},
    {"carousel-24-programs-listing-churn.ts",
     "a program that dropped the carousel kept its place, and the programs that listed it later got nothing"},
    {"carousel-250-programs-own-pids.ts",
     "65 carousels got no filter id without a word; the carousels held 500 files open"},
    {"carousel-module-of-1101-objects.ts",
     "each of the 78 objects past a module's 1,023 was counted twice as not exported"},
    {"carousel-tap-flood.ts",
     "every unresolved tap of every DII version was held as a row until the end: memory without bound"},
    {"carousel-message-flood.ts", "UserNetworkMessages.xml grew by 15 bytes for each byte of input, without bound"},
};

std::vector<std::string> scanned(const std::string& path)
{
    WholeRoad road;
    Watchdog watchdog(std::chrono::seconds(30));
    watchdog.arm(path, "");
    const int result = road.scan(path);
    watchdog.disarm();
    return faultsOfScan(road, result);
}

class HostileFixture : public ::testing::TestWithParam<Fixture> {};

TEST_P(HostileFixture, ScansToItsEndWithSoundOutputs)
{
    const std::string path = std::string(ORV_TEST_DATA_DIR) + "/hostile/" + GetParam().file;
    ASSERT_TRUE(fs::exists(path)) << path;
    for (const std::string& fault : scanned(path))
        ADD_FAILURE() << GetParam().file << " (" << GetParam().fault << "): " << fault;
}

INSTANTIATE_TEST_SUITE_P(Found, HostileFixture, ::testing::ValuesIn(kFixtures),
                         [](const ::testing::TestParamInfo<Fixture>& info) { return caseName(info.param.file); });

TEST(HostileFile, ScansToItsEndWithSoundOutputs)
{
    const char* path = std::getenv("ORV_HOSTILE_FILE");
    if (path == nullptr || *path == '\0')
        GTEST_SKIP() << "no ORV_HOSTILE_FILE";
    for (const std::string& fault : scanned(path))
        ADD_FAILURE() << path << ": " << fault;
}

}  // namespace
}  // namespace orv::test::hostile
