// Components of real captures, scanned by the whole engine with every component switch on and
// recording handlers in place of the handler classes.

#include "ComponentKit.h"

#include <functional>
#include "core/endtoend/ScanFile.h"
#include "engine/model/components/ComponentRecords.h"
#include "support/PsiProbe.h"
#include "support/ScanFolder.h"

namespace orv::test {
namespace {

// Handed to ScanFolder as its set-up function, both for the scans with recording handlers and for
// those with the engine's own, so both run with the same switches.
void everyComponent(Engine& engine)
{
    engine.setScanSubsDVB(1);
    engine.setScanTeletext(1);
    engine.setScanVBI(1);
    engine.setScanSSU(1);
    engine.setScanMHEG5(1);
    engine.setBroadcastRecordLists(1);
    engine.setAudioCodec(1);
}

// A scan of a capture with recording handlers; the registry keeps the components until the next
// input, so the test reads them after the scan.
class CaptureComponents {
public:
    // Does the whole scan while the object is built, so a test only reads results. A missing
    // capture leaves both flags false, and scanned becomes true only when the scan returns 1,
    // which lets SCAN_CAPTURE tell a skip from a failure.
    explicit CaptureComponents(const std::string& file)
        : makers_(fakeHandlerMakers(log)), out_(everyComponent, options())
    {
        // Must be set before the scan, because the handlers that write to the log are made during
        // it.
        log.root = out_.demux() + "/";
        path_ = capturePath(file);
        available = std::filesystem::exists(path_);
        if (available)
            scanned = out_.scan(path_) == 1;
    }
    ComponentRegistry& registry() { return *out_.engine().componentRegistry(); }
    // Takes over the list and frees it on return. The set keeps each PID once, so several records
    // on one PID, as in test-012, cannot be counted this way.
    std::set<uint16_t> pids(std::unique_ptr<ComponentList> list)
    {
        std::set<uint16_t> pids;
        for (const auto& record : *list)
            pids.insert(record->getPid());
        return pids;
    }
    // Walks the registry by index instead of using the list of one kind, so a PID missing here has
    // no component of any kind.
    std::set<uint16_t> componentPids()
    {
        std::set<uint16_t> pids;
        for (size_t i = 0; i < registry().componentCount(); ++i)
            pids.insert(registry().component(i)->getPid());
        return pids;
    }
    // Picks the log lines of one kind, in the order in which the handlers were made.
    std::vector<std::string> made(const std::string& kind)
    {
        std::vector<std::string> lines;
        // The blank after the kind keeps a longer word with the same beginning from matching, and
        // rfind at position 0 looks at the start of the line only.
        for (const std::string& line : log.made)
            if (line.rfind(kind + " ", 0) == 0)
                lines.push_back(line);
        return lines;
    }

    // Declared before makers_, which is declared before out_. Members are built in this order, and
    // each needs the one before: makers_ is made from the log, and out_ gets the address of
    // makers_. They are destroyed in reverse, so the engine goes first.
    HandlerLog log;
    bool available = false;
    bool scanned = false;

private:
    // Runs in the constructor's initialiser list, before out_ exists, so it may use only members
    // declared ahead of out_.
    EngineOptions options()
    {
        EngineOptions o;
        o.handlerMakers = &makers_;
        return o;
    }
    StreamHandlerMakers makers_;
    ScanFolder out_;
    std::string path_;
};

// A macro because GTEST_SKIP and ASSERT_TRUE return from the function they stand in, and from a
// helper they would not leave the test. It expands to several statements and declares the variable
// in the test's scope, so it cannot be the body of an if without braces. The caller supplies the
// last semicolon.
#define SCAN_CAPTURE(name, file)                  \
    CaptureComponents name(file);                 \
    if (!name.available)                          \
        GTEST_SKIP() << "no capture " << (file);  \
    ASSERT_TRUE(name.scanned)

TEST(ComponentCaptures, Test108HasTeletextAndAudioComponentsAndNoneForItsVbiPid)
{
    SCAN_CAPTURE(scan, "test-108.ts");
    EXPECT_EQ(scan.pids(scan.registry().listTeletext()), (std::set<uint16_t>{0x240, 0x241, 0x242, 0x257}));
    const std::unique_ptr<ComponentList> audio = scan.registry().listAudio();
    ASSERT_FALSE(audio->empty());
    for (const auto& record : *audio)
        EXPECT_NE(record->getName().find("MPEG"), std::string::npos) << record->getName();
    // One handler for each audio record: neither a record without a handler nor a second handler
    // for the same record.
    EXPECT_EQ(scan.made("audio").size(), audio->size());
    // Searches the components of all kinds, so the PID must not have turned up as teletext or
    // audio either.
    EXPECT_EQ(scan.componentPids().count(0x243), 0u);
    for (const std::string& line : scan.made("teletext"))
        EXPECT_NE(line.find("TXT/program"), std::string::npos) << line;
    EXPECT_TRUE(scan.log.sharedFolders.empty());
    EXPECT_EQ(scan.log.started, scan.log.stopped) << "every handler stopped with the input";
}

// The teletext descriptor of PID 0x42C lists a type 5 page 888 and a type 2 page 889, both "fra":
// two subtitle-page handlers in distinct folders; its VBI_data descriptor makes nothing, as the
// teletext descriptor comes first in the kind table.
TEST(ComponentCaptures, Test012HasTwoTeletextHandlersInDistinctFoldersAndNoVbi)
{
    SCAN_CAPTURE(scan, "test-012.ts");
    const std::vector<std::string> teletext = scan.made("teletext");
    ASSERT_EQ(teletext.size(), 2u);
    // The blank after the PID matters: "pid0x42c_2" does not contain this text, so the second
    // folder cannot satisfy the check for the first.
    EXPECT_NE(teletext[0].find("/fra/pid0x42c kind 1"), std::string::npos) << teletext[0];
    EXPECT_NE(teletext[1].find("/fra/pid0x42c_2 kind 1"), std::string::npos) << teletext[1];
    EXPECT_TRUE(scan.registry().listVbi()->empty());
    const std::unique_ptr<ComponentList> records = scan.registry().listTeletext();
    ASSERT_EQ(records->size(), 2u);
    // The list holds base records, and static_cast does not check the type. It relies on
    // listTeletext returning teletext records only, and the size check above makes both indexes
    // valid.
    const auto* first = static_cast<const TeletextRecord*>((*records)[0].get());
    const auto* second = static_cast<const TeletextRecord*>((*records)[1].get());
    // Puts the page number together as it is written, in hexadecimal digits: magazine 8 and page
    // 0x88 give 8 * 0x100 + 0x88 = 0x888.
    EXPECT_EQ(first->getMagazine() * 0x100 + first->getPage(), 0x888);
    EXPECT_EQ(second->getMagazine() * 0x100 + second->getPage(), 0x889);
}

// EMM components for the CA descriptors of the CAT; ECM components for the scrambled programs: those
// whose PMT follows the single PAT, and those whose PMT came only before it (handed on at the end).
TEST(ComponentCaptures, Test011HasItsEmmAndEcmComponents)
{
    SCAN_CAPTURE(scan, "test-011.ts");
    std::set<uint16_t> emmPids;
    std::set<uint16_t> ecmPrograms;
    const std::unique_ptr<ComponentList> records = scan.registry().listConditionalAccess();
    // EMM components are told apart by PID, ECM components by program number. Both go into sets,
    // so a program with several ECM components counts once.
    for (const auto& record : *records) {
        const auto* ca = static_cast<const CaRecord*>(record.get());
        if (ca->isEcm())
            ecmPrograms.insert(ca->getProgramNumber());
        else
            emmPids.insert(ca->getPid());
    }
    EXPECT_EQ(emmPids.size(), 14u);
    EXPECT_EQ(ecmPrograms, (std::set<uint16_t>{8801, 8803, 8804, 8805, 8806, 8808, 8809, 8810}));
    for (const std::string& line : scan.made("dumper"))
        EXPECT_TRUE(line.find("dumper EMM/ca_system_id0x") == 0 || line.find("dumper ECM/program") == 0) << line;
}

TEST(ComponentCaptures, Test2061HasItsMheg5CarouselWithCarouselIdOneInModeFour)
{
    SCAN_CAPTURE(scan, "test-206.1.ts");
    ASSERT_EQ(scan.pids(scan.registry().listMheg5()).count(0x1C21), 1u);
    // Both parts must be in the same line. The blanks around "mode 4" keep a carousel id such as
    // 10 or a mode such as 40 from matching.
    bool found = false;
    for (const std::string& line : scan.made("carousel"))
        if (line.find("/carouselId.1 mode 4 ") != std::string::npos && line.find("MHEG5/program") != std::string::npos)
            found = true;
    EXPECT_TRUE(found);
}

// The sections of one PID of a stream, reassembled packet by packet (continuity not checked),
// whatever their CRC.
std::vector<Bytes> sectionsOn(const std::string& stream, uint16_t pid)
{
    // Finished sections collect here, while pending holds the bytes of one that has not ended yet.
    // A section still incomplete at the end of the stream is not returned.
    std::vector<Bytes> sections;
    Bytes pending;
    for (size_t at = 0; at + 188 <= stream.size(); at += 188) {
        const auto* p = reinterpret_cast<const uint8_t*>(stream.data() + at);
        // Passes over packets without the sync byte 0x47, those of another 13-bit PID and those
        // whose header says they carry no payload.
        if (p[0] != 0x47 || (((p[1] & 0x1F) << 8) | p[2]) != pid || (p[3] & 0x10) == 0)
            continue;
        // The header has 4 bytes. An adaptation field adds its length byte and p[4] more, so p[4]
        // = 183 gives 188: no payload is left, and the check below must come before p[payload] is
        // read.
        size_t payload = (p[3] & 0x20) != 0 ? 5 + p[4] : 4;
        if (payload >= 188)
            continue;
        // A packet that starts a section begins with a pointer, the number of bytes that still
        // belong to the section before. With payload 4 and pointer 10, bytes 5 to 14 complete the
        // old section and the new one starts at 15.
        if ((p[1] & 0x40) != 0) {
            const size_t pointer = p[payload];
            if (!pending.empty() && payload + 1 + pointer <= 188)
                pending.insert(pending.end(), p + payload + 1, p + payload + 1 + pointer);
            // Three bytes are needed before the length can be read. Whatever is still too short is
            // dropped by the clear below, as the new section starts at a known place.
            if (pending.size() >= 3 && pending.size() >= size_t(((pending[1] & 0x0F) << 8 | pending[2]) + 3))
                sections.push_back(pending);
            pending.clear();
            payload += 1 + pointer;
        }
        if (payload < 188)
            pending.insert(pending.end(), p + payload, p + 188);
        // One packet may hold several short sections, so they are taken off the front until the
        // rest is incomplete or is 0xFF stuffing.
        while (pending.size() >= 3 && pending[0] != 0xFF) {
            // The 12-bit length counts the bytes after the first three: 0xB0 0x0D means 13, so the
            // section has 16 bytes in all.
            const size_t length = size_t((pending[1] & 0x0F) << 8 | pending[2]) + 3;
            if (pending.size() < length)
                break;
            sections.emplace_back(pending.begin(), pending.begin() + std::ptrdiff_t(length));
            pending.erase(pending.begin(), pending.begin() + std::ptrdiff_t(length));
        }
        // Stuffing fills the rest of the packet. If it stayed, the bytes of the next packet would
        // be added behind it.
        if (!pending.empty() && pending[0] == 0xFF)
            pending.clear();
    }
    return sections;
}

// Damaged: its program's PMT comes only in bit-flipped variants whose CRC fails, which the SI
// cache of this engine does not deliver, so a scan builds no component. Every variant handed to
// the registry builds its teletext, subtitle and audio components, and every handler stops.
TEST(ComponentCaptures, Test143BuildsItsComponentsFromItsDamagedPmts)
{
    SCAN_CAPTURE(scan, "test-143.ts");
    // The scan itself must succeed and still find nothing. The rest of the test hands the same
    // capture's PMTs to a registry directly.
    EXPECT_EQ(scan.registry().componentCount(), 0u);

    std::ifstream in(capturePath("test-143.ts"), std::ios::binary);
    const std::string stream((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const PsiProbe probe = probePsi(std::span(reinterpret_cast<const uint8_t*>(stream.data()), stream.size()));
    ASSERT_FALSE(probe.pats.empty());
    // A registry with settings and a log of its own, apart from the scan above. The switches are
    // set before onInput, the PMTs follow, and onEnd comes last.
    RegistryBench bench;
    bench.settings.setScanSubsDVB(1);
    bench.settings.setScanTeletext(1);
    bench.settings.setAudioCodec(1);
    bench.registry.onInput("/captures/test-143.ts");
    size_t pmts = 0;
    for (const ProbedPatEntry& program : probe.pats[0].entries) {
        // Program number 0 in a PAT names the network PID, not a PMT.
        if (program.programNumber == 0)
            continue;
        for (const Bytes& section : sectionsOn(stream, program.pid)) {
            // Keeps table_id 0x02, the PMT, since other tables may share the PID. Reading the
            // first byte is fine, as sectionsOn returns no section shorter than three bytes.
            if (section[0] != 0x02)
                continue;
            // Each variant becomes a table with one section, so damaged copies of the same PMT are
            // not merged or dropped as repeats before the registry sees them.
            TestSectionSet sections(program.pid, {section});
            PmtTable pmt(sections, nullptr);
            bench.registry.onPMT(&pmt);
            ++pmts;
        }
    }
    // Tells a capture in which no PMT was found from PMTs that built nothing.
    ASSERT_GT(pmts, 0u);
    std::set<std::string> kinds;
    for (const std::string& line : bench.log.made)
        kinds.insert(line.substr(0, line.find(' ')));
    EXPECT_TRUE(kinds.count("teletext") && kinds.count("subtitle") && kinds.count("audio")) << bench.log.made.size();
    // Ends the input, which must happen before the started and stopped counts can be compared.
    bench.registry.onEnd();
    EXPECT_EQ(bench.log.started, bench.log.stopped);
    EXPECT_TRUE(bench.log.sharedFolders.empty());
}

// The engine's own handler classes, as the factory joins them: their counts reach the records.
TEST(ComponentCaptures, TheEnginesHandlersCountWhatTheirStreamsCarry)
{
    // The check gets the whole ScanFolder, because one of them also looks at the output folder and
    // not only at the registry. An ASSERT inside a check returns from that lambda alone, so the
    // loop still goes on to the next capture.
    struct Case {
        const char* file;
        std::function<void(ScanFolder&)> check;
    } cases[] = {
        {"test-012.ts",
         [](ScanFolder& out) {
             const std::unique_ptr<ComponentList> records = out.engine().componentRegistry()->listTeletext();
             ASSERT_EQ(records->size(), 2u);
             for (const auto& record : *records)
                 EXPECT_GT(static_cast<const TeletextRecord*>(record.get())->getPesPacketCount(), 0u);
         }},
        {"test-095.1.ts",
         [](ScanFolder& out) {
             const std::unique_ptr<ComponentList> records = out.engine().componentRegistry()->listSubtitles();
             // Starts as false, so a missing record on the PID fails the test just as a count of 0
             // does.
             bool counted = false;
             for (const auto& record : *records)
                 if (record->getPid() == 0x157)
                     counted = static_cast<const SubtitleRecord*>(record.get())->getSegmentCount() > 0;
             EXPECT_TRUE(counted);
         }},
        {"test-206.1.ts",
         [](ScanFolder& out) {
             const std::unique_ptr<ComponentList> records = out.engine().componentRegistry()->listMheg5();
             bool counted = false;
             for (const auto& record : *records)
                 if (record->getPid() == 0x1C21)
                     counted = static_cast<const CarouselRecord*>(record.get())->getModuleFileCount() > 0;
             EXPECT_TRUE(counted);
         }},
        {"test-011.ts",
         [](ScanFolder& out) {
             const std::unique_ptr<ComponentList> records = out.engine().componentRegistry()->listConditionalAccess();
             // Summed over all EMM and ECM records: one of them with a section is enough, as not
             // every CA PID must carry data.
             uint32_t sections = 0;
             for (const auto& record : *records)
                 sections += static_cast<const CaRecord*>(record.get())->getSectionCount();
             EXPECT_GT(sections, 0u);
             EXPECT_TRUE(std::filesystem::is_directory(out.streamFolder("test-011.ts") + "/EMM"));
         }},
    };
    for (const Case& c : cases) {
        const std::string path = capturePath(c.file);
        // Passes over a missing capture without skipping the test, so those present are still
        // checked.
        if (!std::filesystem::exists(path))
            continue;
        // No options are given, so no recording handlers take the place of the engine's own.
        ScanFolder out(everyComponent);
        ASSERT_EQ(out.scan(path), 1) << c.file;
        c.check(out);
    }
}

// SCAN_CAPTURE has already required a successful scan, so the empty registry and log mean that
// nothing was built, not that the scan failed.
TEST(ComponentCaptures, Test142WithoutPatBuildsNone)
{
    SCAN_CAPTURE(scan, "test-142.ts");
    EXPECT_EQ(scan.registry().componentCount(), 0u);
    EXPECT_TRUE(scan.log.made.empty());
}

}  // namespace
}  // namespace orv::test
