// Image icons reassembled from the image_icon_descriptors of an RCT, their image headers, and the
// RCT records with their links that the image icon collector keeps for an input.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/endtoend/ScanFile.h"
#include "engine/core/common/StreamTimeHolder.h"
#include "engine/model/icons/ImageIconCollector.h"
#include "engine/model/icons/RctRecord.h"
#include "engine/si/tables/RctTable.h"
#include "model/icons/ImageFixtures.h"
#include "si/tables/CaptureSubTables.h"
#include "si/tables/RctFixtures.h"
#include "si/tables/TestSectionSet.h"

namespace orv {
namespace {

using test::Bytes;
using test::jpeg;
using test::png;

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// One image_icon_descriptor (extension 0x00).
struct IconPart {
    uint8_t number = 0;
    uint8_t last = 0;
    uint8_t iconId = 0;
    Bytes data{};             // icon_data (transport mode 0, and every later descriptor)
    std::string type = "image/png";
    uint8_t mode = 0;         // icon_transport_mode
    std::string url{};        // mode 1
    bool position = false;
    uint16_t x = 0;
    uint16_t y = 0;
};
Bytes imageIcon(const IconPart& p)
{
    Bytes body{0x00};  // descriptor_tag_extension
    test::put8(body, uint32_t(p.number) << 4 | p.last);
    test::put8(body, 0xF8u | p.iconId);  // reserved, icon_id
    if (p.number == 0) {
        // transport mode, position_flag, then coordinate_system 0 and reserved, or reserved
        test::put8(body, uint32_t(p.mode) << 6 | (p.position ? 0x23u : 0x1Fu));
        if (p.position)
            test::put24(body, uint32_t(p.x) << 12 | p.y);
        test::put8(body, uint32_t(p.type.size()));
        test::putBytes(body, bytesOf(p.type));
        const Bytes& run = p.mode == 1 ? bytesOf(p.url) : p.data;
        test::put8(body, uint32_t(run.size()));
        test::putBytes(body, run);
    } else {
        test::put8(body, uint32_t(p.data.size()));
        test::putBytes(body, p.data);
    }
    return test::descriptor(0x7F, body);
}
Bytes iconParts(const std::vector<IconPart>& parts)
{
    Bytes all;
    for (const IconPart& p : parts)
        test::putBytes(all, imageIcon(p));
    return all;
}

// count bytes counting from first.
Bytes counting(size_t count, uint8_t first)
{
    Bytes out(count);
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<uint8_t>(first + i);
    return out;
}

// An RCT of program 7 (service 0x1234 in the section) on PID 0x0C8, built at stream time 5000.
std::unique_ptr<RctTable> rctTable(const std::vector<Bytes>& links, const Bytes& descriptors, uint8_t version = 1)
{
    test::TestSectionSet sections(0x0C8, {test::rct(0x1234, links, descriptors, false, version)});
    StreamTimeHolder time;
    time.set(5000);
    return std::make_unique<RctTable>(&time, sections, 7, nullptr);
}
Bytes link(uint8_t iconId, const Bytes& descriptors = {})
{
    return test::linkInfo(0, bytesOf("http://a/b"), {}, {}, iconId, descriptors);
}

// The icons of a table's own descriptors, as the collector makes them.
std::unique_ptr<RctRecord> recordOf(const std::vector<Bytes>& links, const Bytes& descriptors)
{
    auto rct = rctTable(links, descriptors);
    ImageIconStore store;
    return makeRctRecord(*rct, store);
}

std::vector<const ImageIcon*> iconsOf(const RctRecord& record)
{
    std::vector<const ImageIcon*> icons;
    for (ModelIterator<ImageIcon> it = record.icons(); it.hasNext();)
        icons.push_back(it.next());
    return icons;
}

TEST(ImageIcons, PiecesJoinInNumberOrderWhateverTheirOrder)
{
    const Bytes first = counting(100, 0), second = counting(100, 100), third = counting(50, 200);
    Bytes whole = first;
    test::putBytes(whole, second);
    test::putBytes(whole, third);
    const IconPart p0{0, 2, 3, first}, p1{1, 2, 3, second}, p2{2, 2, 3, third};
    for (const auto& order : std::vector<std::vector<IconPart>>{{p0, p1, p2}, {p2, p0, p1}, {p1, p2, p0}}) {
        auto record = recordOf({}, iconParts(order));
        const auto icons = iconsOf(*record);
        ASSERT_EQ(icons.size(), 1u);
        const std::span<const uint8_t> data = icons[0]->getData();
        EXPECT_EQ(Bytes(data.begin(), data.end()), whole);
        EXPECT_FALSE(icons[0]->hasDecodeError());
        EXPECT_EQ(icons[0]->getIconId(), 3);
        EXPECT_EQ(icons[0]->getMimeClass(), kImagePng);
    }
}

TEST(ImageIcons, MissingPiecesUrlsAndIconsWithoutDescriptors)
{
    struct Case {
        const char* name;
        std::vector<IconPart> parts;
        size_t bytes;
        bool decodeError;
        std::string url;
    };
    const Case cases[] = {
        {"piece 1 missing", {{0, 2, 1, counting(10, 0)}, {2, 2, 1, counting(10, 0)}}, 0, true, ""},
        {"piece 0 missing", {{1, 1, 1, counting(10, 0)}}, 0, true, ""},
        {"by URL", {{.iconId = 1, .mode = 1, .url = "http://icons/x.png"}}, 0, false, "http://icons/x.png"},
        {"in one piece", {{0, 0, 1, counting(30, 0)}}, 30, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto record = recordOf({}, iconParts(c.parts));
        const auto icons = iconsOf(*record);
        ASSERT_EQ(icons.size(), 1u);
        EXPECT_EQ(icons[0]->getData().size(), c.bytes);
        EXPECT_EQ(icons[0]->hasDecodeError(), c.decodeError);
        const std::span<const uint8_t> url = icons[0]->getUrl();
        EXPECT_EQ(std::string(url.begin(), url.end()), c.url);
    }
}

TEST(ImageIcons, MimeTypesAreComparedOnlyWhereTheTextReaches)
{
    struct Case {
        std::string type;
        uint32_t mimeClass;
    };
    const Case cases[] = {{"image/png", kImagePng}, {"/png", kImagePng},   {"image/jpeg", kImageJpeg},
                          {"/jpeg", kImageJpeg},    {"image/gif", kImageOther}, {"png", kImageOther},
                          {"image/pn", kImageOther}, {"", kImageOther}};
    for (const Case& c : cases) {
        // The type is the last bytes of its own allocation: a longer compare is a sanitizer error.
        const std::vector<uint8_t> type(c.type.begin(), c.type.end());
        EXPECT_EQ(classifyImageMimeType(type), c.mimeClass) << c.type;
    }
    // A 3-byte "png" icon_type that ends the descriptor (no icon_data_length after it).
    Bytes descriptor = imageIcon({.iconId = 2, .type = "png"});
    descriptor.pop_back();
    --descriptor[1];
    auto record = recordOf({}, descriptor);
    ASSERT_EQ(iconsOf(*record).size(), 1u);
    EXPECT_EQ(iconsOf(*record)[0]->getMimeClass(), kImageOther);
}

TEST(ImageIcons, PngAndJpegHeaders)
{
    const ImageInfo pngInfo = readPngInfo(png(120, 80, 8, 2835));
    EXPECT_EQ(pngInfo.width, 120u);
    EXPECT_EQ(pngInfo.height, 80u);
    EXPECT_EQ(pngInfo.bitDepth, 8u);
    EXPECT_EQ(pngInfo.horizontalResolution, 72u);
    EXPECT_EQ(pngInfo.verticalResolution, 72u);

    const ImageInfo jpegInfo = readJpegInfo(jpeg(72));
    EXPECT_EQ(jpegInfo.horizontalResolution, 72u);
    EXPECT_EQ(jpegInfo.verticalResolution, 72u);
    EXPECT_EQ(jpegInfo.width, 0u);
    EXPECT_EQ(jpegInfo.height, 0u);

    // Through an icon: the header is read from the joined bytes.
    const Bytes image = png(120, 80, 8, 3780);  // 96 dpi
    auto record = recordOf({}, iconParts({{0, 0, 1, image}}));
    const ImageIcon& icon = *iconsOf(*record)[0];
    EXPECT_EQ(icon.getWidth(), 120u);
    EXPECT_EQ(icon.getHorizontalResolution(), 96u);

    // Every truncation, each in an allocation of exactly its length: never a read past it, and
    // nothing read from a chunk or segment that is not whole.
    for (const Bytes& whole : {png(120, 80, 8, 2835), jpeg(72)}) {
        for (size_t n = 0; n < whole.size(); ++n) {
            const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
            const ImageInfo info = whole[0] == 0x89 ? readPngInfo(cut) : readJpegInfo(cut);
            EXPECT_TRUE(info.horizontalResolution == 0 || info.horizontalResolution == 72) << n;
            EXPECT_TRUE(info.width == 0 || info.width == 120) << n;
        }
    }
    // A PNG chunk or JPEG segment length that claims more than is there ends the reading.
    Bytes badPng = png(120, 80, 8, 2835);
    badPng[8] = 0x7F;  // IHDR length
    EXPECT_EQ(readPngInfo(badPng).width, 0u);
    Bytes badJpeg = jpeg(72);
    badJpeg[4] = 0xFF;  // the comment segment's length
    EXPECT_EQ(readJpegInfo(badJpeg).horizontalResolution, 0u);
}

TEST(RctRecords, LinksTakeTheirIconsAndTheTableListsItsOwn)
{
    const Bytes table = iconParts({{0, 0, 5, counting(5, 50)}, {0, 0, 1, counting(10, 10)}, {0, 0, 2, counting(20, 20)}});
    // The second link carries its own icon 2, which wins over the table's; the third names icon 4,
    // which nobody carries.
    const Bytes own = imageIcon({0, 0, 2, counting(7, 70), "image/jpeg"});
    auto record = recordOf({link(1), link(2, own), link(4)}, table);
    EXPECT_EQ(record->getArrivalTime(), 5000u);
    EXPECT_EQ(record->getPid(), 0x0C8);
    EXPECT_EQ(record->getProgramNumber(), 7);
    EXPECT_EQ(record->getVersion(), 1);
    EXPECT_EQ(record->getTableIdExtensionFlag(), 0);
    ASSERT_EQ(record->countLinks(), 3u);

    struct Expected {
        uint8_t iconId;
        size_t bytes;
        uint8_t first;
        uint32_t mimeClass;
    };
    const Expected links[] = {{1, 10, 10, kImagePng}, {2, 7, 70, kImageJpeg}, {4, 0, 0, kImageOther}};
    ModelIterator<RctLinkRecord> it = record->links();
    for (const Expected& e : links) {
        const RctLinkRecord* l = it.next();
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->getIconId(), e.iconId);
        const std::span<const uint8_t> uri = l->getMediaUri();
        EXPECT_EQ(std::string(uri.begin(), uri.end()), "http://a/b");
        EXPECT_EQ(l->getDefaultIconFlag(), 1);
        const ImageIcon* icon = l->getIcon();
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->getIconId(), e.iconId);
        EXPECT_EQ(icon->getData().size(), e.bytes);
        if (e.bytes > 0) {
            EXPECT_EQ(icon->getData()[0], e.first);
        }
        EXPECT_EQ(icon->getMimeClass(), e.mimeClass);
        EXPECT_FALSE(icon->hasDecodeError());
    }
    std::vector<int> tableIds;
    for (const ImageIcon* icon : iconsOf(*record))
        tableIds.push_back(icon->getIconId());
    EXPECT_EQ(tableIds, (std::vector<int>{1, 2, 5}));
    // The first link shows the table's icon 1: the same bytes, kept once.
    EXPECT_EQ(record->links().next()->getIcon()->getData().data(), iconsOf(*record)[0]->getData().data());
}

TEST(RctRecords, CollectedPerInputAndTakenOnce)
{
    auto collector = newImageIconCollector();
    EXPECT_EQ(collector->takeIcons(), nullptr);
    auto first = rctTable({link(1)}, {}, 1);
    auto second = rctTable({}, iconParts({{0, 0, 1, counting(4, 0)}}), 2);
    collector->addRct(first.get());
    collector->addRct(second.get());
    collector->addRct(nullptr);
    auto taken = collector->takeIcons();
    ASSERT_NE(taken, nullptr);
    ASSERT_EQ(taken->size(), 2u);
    EXPECT_EQ((*taken)[0]->getVersion(), 1);
    EXPECT_EQ((*taken)[1]->getVersion(), 2);
    EXPECT_EQ(collector->takeIcons(), nullptr);

    collector->addRct(first.get());
    collector->reset();  // the end of an input: nothing reaches the next
    EXPECT_EQ(collector->takeIcons(), nullptr);
}

// tsduck-test's compiled RCT: two sections on PID 0x00C8, service 0x1234 without links and
// service 0x5678 with four links (the first to http://foo/bar); no image icons.
TEST(RctRecords, CompiledRctCapture)
{
    const std::string path = test::capturePath("test-156.pack.ts");
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "no capture at " << path;
    test::CaptureSubTables capture(path, 0x00C8);
    ASSERT_EQ(capture.extensions(0x76), (std::vector<uint16_t>{0x1234, 0x5678}));
    auto collector = newImageIconCollector();
    for (uint16_t extension : {0x1234, 0x5678}) {
        ASSERT_TRUE(capture.isComplete(0x76, extension));
        RctTable table(nullptr, capture.subTable(0x76, extension), extension, nullptr);
        collector->addRct(&table);
    }
    auto records = collector->takeIcons();
    ASSERT_NE(records, nullptr);
    ASSERT_EQ(records->size(), 2u);
    EXPECT_EQ((*records)[0]->countLinks(), 0u);
    const RctRecord& withLinks = *(*records)[1];
    EXPECT_EQ(withLinks.getProgramNumber(), 0x5678);
    EXPECT_EQ(withLinks.getPid(), 0x00C8);
    ASSERT_EQ(withLinks.countLinks(), 4u);
    const RctLinkRecord* first = withLinks.links().next();
    const std::span<const uint8_t> uri = first->getMediaUri();
    EXPECT_EQ(std::string(uri.begin(), uri.end()), "http://foo/bar");
    EXPECT_EQ(iconsOf(withLinks).size(), 0u);
    for (ModelIterator<RctLinkRecord> it = withLinks.links(); it.hasNext();) {
        const RctLinkRecord* l = it.next();
        ASSERT_NE(l->getIcon(), nullptr);
        EXPECT_TRUE(l->getIcon()->getData().empty());
        EXPECT_FALSE(l->getIcon()->hasDecodeError());
    }
}

}  // namespace
}  // namespace orv
