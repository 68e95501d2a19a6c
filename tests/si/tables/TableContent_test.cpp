// The content of a table as a receiver reads it: two states are the same table when their entries
// are, whatever their order and the sections they came in; what differs is named by entry.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/si/tables/TableContent.h"
#include "support/SectionBuilder.h"

namespace orv::tablecontent {
namespace {

using test::Bytes;
using test::SectionHeader;

// Section numbers count from 0, so part(0, 1) and part(1, 1) head the two sections of one table.
SectionHeader part(uint8_t number, uint8_t last)
{
    SectionHeader header;
    header.sectionNumber = number;
    header.lastSectionNumber = last;
    return header;
}

// Adds the sections in the order given, all to one content, as if they had arrived as the sections
// of a single table.
TableContent contentOf(uint8_t tableId, const std::vector<Bytes>& sections)
{
    TableContent content(tableId);
    for (const Bytes& section : sections)
        content.addSection(section);
    return content;
}

// The name goes into the service descriptor and the running status into the entry itself, so a
// case can change either one alone and expect the service to be reported as changed.
test::SdtService service(uint16_t id, const char* name, uint8_t running = 4)
{
    return {id, false, true, running, false, test::serviceDescriptor(1, "P", name)};
}

// "program 3 Added" ...: the changes as text, in entry order.
std::vector<std::string> named(const ContentDifference& difference)
{
    // Indexed by the numeric value of change.how, so these words must stand in the order of that
    // enum's values; reordering one without the other would name the changes wrongly.
    static const char* const hows[] = {"Added", "Removed", "Changed"};
    std::vector<std::string> texts;
    for (const ContentChange& change : difference.first)
        texts.push_back(std::to_string(int(change.kind)) + ":" + std::to_string(change.id) + " " +
                        hows[int(change.how)]);
    return texts;
}

// The kinds as plain numbers, since both the expected and the actual texts print a kind by its
// number.
constexpr int kOwn = int(ContentEntryKind::Own);
constexpr int kProgram = int(ContentEntryKind::Program);
constexpr int kStream = int(ContentEntryKind::Stream);
constexpr int kService = int(ContentEntryKind::Service);
constexpr int kTransportStream = int(ContentEntryKind::TransportStream);
constexpr int kApplication = int(ContentEntryKind::Application);

// Must build exactly the text that named() builds, as the two are compared as strings. The id has
// 64 bits because some ids pack two fields: the application 5 of the AIT cases is 0x17 << 16 | 5.
std::string entry(int kind, uint64_t id, const char* how)
{
    return std::to_string(kind) + ":" + std::to_string(id) + " " + how;
}

TEST(TableContent, TheSameTableInAnyLayoutAndWhatDiffers)
{
    const Bytes name = test::networkNameDescriptor("Net");
    struct Case {
        const char* name;
        uint8_t tableId;
        std::vector<Bytes> before;
        std::vector<Bytes> after;
        std::vector<std::string> changes;  // empty: the same table
    };
    // The expected changes are compared in order: by kind, then by id. A transport stream's id
    // packs two numbers, so moving {1, 1} to {1, 2} turns 65537 into 65538 and gives a removal and
    // an addition, not a change. The same holds for an application with another id. Changes to a
    // table's own fields, such as the PCR_PID or the bouquet name, come under the Own entry with
    // id 0. Network descriptors repeated in a second NIT section count once, while the CAT
    // descriptors of two sections add up.
    const Case cases[] = {
        {"PAT, two sections and one in the other order", 0x00,
         {test::pat(1, {{1, 0x100}}, part(0, 1)), test::pat(1, {{2, 0x200}}, part(1, 1))},
         {test::pat(1, {{2, 0x200}, {1, 0x100}})},
         {}},
        {"PAT, a program listed twice on its PID is the same map", 0x00,
         {test::pat(1, {{1, 0x100}, {1, 0x100}})},
         {test::pat(1, {{1, 0x100}})},
         {}},
        {"PAT, a program gained, one moved", 0x00,
         {test::pat(1, {{1, 0x100}, {2, 0x200}})},
         {test::pat(1, {{1, 0x100}, {2, 0x222}, {3, 0x300}})},
         {entry(kProgram, 2, "Changed"), entry(kProgram, 3, "Added")}},
        {"PMT, its streams in the other order", 0x02,
         {test::pmt(1, 0x101, {}, {{0x02, 0x101}, {0x03, 0x102}})},
         {test::pmt(1, 0x101, {}, {{0x03, 0x102}, {0x02, 0x101}})},
         {}},
        {"PMT, a stream_type changed and the PCR_PID moved", 0x02,
         {test::pmt(1, 0x101, {}, {{0x02, 0x101}, {0x03, 0x102}})},
         {test::pmt(1, 0x1FFF, {}, {{0x02, 0x101}, {0x04, 0x102}})},
         {entry(kOwn, 0, "Changed"), entry(kStream, 0x102, "Changed")}},
        {"SDT, its services in two sections and in one", 0x42,
         {test::sdt(true, 1, 1, {service(1, "One")}, part(0, 1)), test::sdt(true, 1, 1, {service(2, "Two")}, part(1, 1))},
         {test::sdt(true, 1, 1, {service(2, "Two"), service(1, "One")})},
         {}},
        {"SDT, a service renamed, one stopped running, one removed", 0x42,
         {test::sdt(true, 1, 1, {service(1, "One"), service(2, "Two"), service(3, "Three")})},
         {test::sdt(true, 1, 1, {service(1, "Uno"), service(2, "Two", 1)})},
         {entry(kService, 1, "Changed"), entry(kService, 2, "Changed"), entry(kService, 3, "Removed")}},
        {"NIT, the network descriptors in the first section only, or in both", 0x40,
         {test::nit(true, 0x3001, name, {{1, 1}}, part(0, 1)), test::nit(true, 0x3001, {}, {{2, 1}}, part(1, 1))},
         {test::nit(true, 0x3001, name, {{2, 1}}, part(0, 1)), test::nit(true, 0x3001, name, {{1, 1}}, part(1, 1))},
         {}},
        {"BAT, a transport stream of another network, the bouquet renamed", 0x4A,
         {test::bat(0x1001, name, {{1, 1}})},
         {test::bat(0x1001, test::networkNameDescriptor("Bq"), {{1, 2}})},
         {entry(kOwn, 0, "Changed"), entry(kTransportStream, 1u << 16 | 1, "Removed"),
          entry(kTransportStream, 1u << 16 | 2, "Added")}},
        {"AIT, the same application", 0x74, {test::ait(0x10, 5)}, {test::ait(0x10, 5)}, {}},
        {"AIT, another application", 0x74, {test::ait(0x10, 5)}, {test::ait(0x10, 6)},
         {entry(kApplication, 0x17ull << 16 | 5, "Removed"), entry(kApplication, 0x17ull << 16 | 6, "Added")}},
        {"CAT, its descriptors in two sections and in one", 0x01,
         {test::cat(test::caDescriptor(0x0B00, 0x0100), part(0, 1)),
          test::cat(test::caDescriptor(0x0100, 0x0200), part(1, 1))},
         {test::cat(test::concat({test::caDescriptor(0x0B00, 0x0100), test::caDescriptor(0x0100, 0x0200)}))},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TableContent before = contentOf(c.tableId, c.before);
        TableContent after = contentOf(c.tableId, c.after);
        // The digests must agree exactly when no change is expected, so a digest that depended on
        // entry order or section layout would fail the cases with an empty list.
        EXPECT_EQ(before.digest() == after.digest(), c.changes.empty());
        // No case expects more than three changes, well under the 8 passed here, so the listed
        // changes and the count can be held against the same list.
        const ContentDifference difference = changesBetween(before, after, 8);
        EXPECT_EQ(named(difference), c.changes);
        EXPECT_EQ(difference.count, c.changes.size());
    }
}

// Lengths that run past their loop end the walk: what is left is one entry of its own, so other
// bytes there are another table, and nothing is read past the section.
TEST(TableContent, LengthsPastTheLoopEndTheWalk)
{
    Bytes sound = test::pmt(1, 0x101, {}, {{0x02, 0x101}, {0x03, 0x102}});
    Bytes overrun = sound;
    // The second stream's ES_info_length (after the 12-byte header, 4 bytes of the PMT's fields
    // and 5 bytes of the first stream) claims 0xFFF bytes.
    overrun[12 + 5 + 3] = 0xFF;
    // The second stream entry starts at 12 + 5 = 17: stream_type at 17, PID at 18 and 19, length
    // at 20 and 21. The low four bits of byte 20 and the whole of byte 21 make 0xFFF, while no
    // byte is left before the CRC_32.
    overrun[12 + 5 + 4] = 0xFF;
    // Recomputes the CRC_32 over the altered bytes, which leaves the false length as the only
    // damage.
    test::fixCrc(overrun);
    TableContent a = contentOf(0x02, {sound});
    TableContent b = contentOf(0x02, {overrun});
    const ContentDifference difference = changesBetween(a, b, 8);
    // Stream 0x101 lies before the damage and is equal in both, so it is not listed. Stream 0x102
    // can no longer be read as a stream: it counts as removed, and its bytes come back as the Rest
    // entry.
    EXPECT_EQ(named(difference),
              (std::vector<std::string>{entry(kStream, 0x102, "Removed"),
                                        entry(int(ContentEntryKind::Rest), 0, "Added")}));
    // A section cut short adds nothing.
    TableContent cut = contentOf(0x02, {Bytes(sound.begin(), sound.begin() + 10)});
    // Ten bytes end inside the 12-byte header, so there is not even an Own entry.
    EXPECT_TRUE(cut.entries().empty());
}

}  // namespace
}  // namespace orv::tablecontent
