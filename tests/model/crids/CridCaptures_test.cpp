// The default authorities of real captures, through the whole engine: the SDTs of two captures
// carry default_authority_descriptors, neither carries an EIT, so a generated EIT present/following
// whose event carries a relative CRID is appended to each.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/endtoend/ScanFile.h"
#include "core/endtoend/ScanTiming.h"
#include "core/endtoend/StoreListener.h"
#include "support/TsBuilder.h"

namespace orv {
namespace {

// Keeps the authority of the first programme CRID's first occurrence.
class CridListener final : public test::StoreListener {
public:
    std::string authority = "(no CRID)";
    bool hasAuthority = false;

private:
    void inputEnded() override
    {
        std::unique_ptr<CridGroupList> crids = store->getProgrammeCrids();
        if (crids != nullptr && !crids->empty()) {
            CridOccurrenceIterator it = crids->front()->occurrences();
            if (const CridOccurrence* o = it.next()) {
                authority = std::string(o->getAuthority());
                hasAuthority = o->hasAuthority();
            }
        }
        crids.reset();
        store->clear();
    }
};

struct AuthorityFacts {
    const char* file;
    uint16_t originalNetworkId;
    uint16_t transportStreamId;
    uint16_t serviceId;
    const char* authority;  // what the capture's SDT gives the service
};

const AuthorityFacts kFacts[] = {
    {"test-206.1.ts", 9018, 4164, 4352, "fp.bbc.co.uk"},
    {"ref-test-202.ts", 4112, 561, 560, "CRID://melbourneabcnews24.abc.net.au"},
};

class CridAuthorityOfCapture : public testing::TestWithParam<AuthorityFacts> {};

TEST_P(CridAuthorityOfCapture, RelativeCridTakesTheServiceAuthority)
{
    const AuthorityFacts& facts = GetParam();
    const std::string path = test::capturePath(facts.file);
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "no capture at " << path;

    // The capture, then the service's present and following events on PID 0x0012, the present one
    // carrying the programme CRID "/abc".
    std::ifstream in(path, std::ios::binary);
    test::Bytes stream((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const test::Bytes crid = test::descriptor(0x76, test::Bytes{0x04, 0x04, '/', 'a', 'b', 'c'});
    std::vector<test::Bytes> sections;
    for (uint8_t number : {0, 1}) {
        test::SectionHeader header;
        header.sectionNumber = number;
        header.lastSectionNumber = 1;
        const test::EitEvent event{uint16_t(100 + number), test::utcTime(2020, 12, 14, 11, number, 0),
                                   test::bcdDuration(0, 30, 0), 4, false,
                                   number == 0 ? crid : test::Bytes{}};
        sections.push_back(test::eit(0x4E, facts.serviceId, facts.transportStreamId, facts.originalNetworkId,
                                     {event}, header, 1, 0x4E));
    }
    test::TsBuilder eit;
    for (int repeat = 0; repeat < 4; ++repeat)
        eit.sections(0x0012, sections);
    stream.insert(stream.end(), eit.bytes().begin(), eit.bytes().end());
    test::TempFile file(std::string("crid-") + facts.file);
    std::ofstream(file.path(), std::ios::binary).write(reinterpret_cast<const char*>(stream.data()),
                                                         static_cast<std::streamsize>(stream.size()));

    CridListener listener;
    test::FastScanTiming fast;
    ASSERT_EQ(test::scanFile(file.path(), listener), 1);
    EXPECT_GT(listener.eitCount, 0);
    EXPECT_EQ(listener.authority, facts.authority);
    EXPECT_TRUE(listener.hasAuthority);
}

INSTANTIATE_TEST_SUITE_P(Streams, CridAuthorityOfCapture, testing::ValuesIn(kFacts),
                         [](const testing::TestParamInfo<AuthorityFacts>& info) {
                             return test::caseName(info.param.file);
                         });

}  // namespace
}  // namespace orv
