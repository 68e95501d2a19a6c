// "PromotionalLinks.xml" and its icon files.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ExportFixtures.h"
#include "engine/reports/exports/PromotionalLinksXmlWriter.h"
#include "engine/reports/tree/XmlTreeDoc.h"
#include "model/icons/ImageFixtures.h"

namespace orv {
namespace {

using test::Bytes;

// Builds RCT records by hand, exports them and checks both the XML outline and the image files
// written beside it. Icon holds the values that vary, iconOf turns it into an ImageIcon, linkOf
// puts one into a link, and promotionalRcts joins links and images into the single record both
// tests use. The first test goes through the exporter; the second hands a folder and a document
// straight to the writer, after blocking one icon's file name.
struct Icon {
    uint8_t id = 0;
    uint32_t mimeClass = kImagePng;
    Bytes data{};
    uint8_t mode = 0;
    std::string url{};
    bool decodeError = false;
    bool position = false;
};
std::unique_ptr<ImageIcon> iconOf(const Icon& icon)
{
    ImageIcon::Fields fields;
    fields.iconId = icon.id;
    fields.mimeClass = icon.mimeClass;
    fields.transportMode = icon.mode;
    fields.url.assign(icon.url.begin(), icon.url.end());
    fields.decodeError = icon.decodeError;
    fields.positionFlag = icon.position;
    // Without the position flag both origins are 0. With it they are 100 and 50, two different
    // values, so the axes can be told apart.
    fields.horizontalOrigin = icon.position ? 100 : 0;
    fields.verticalOrigin = icon.position ? 50 : 0;
    return std::make_unique<ImageIcon>(fields, std::make_shared<const std::vector<uint8_t>>(icon.data));
}

// The link's iconId and the id inside its icon are set separately, so a caller passes the number
// twice to keep them in step, as promotionalRcts does with 2 and 1.
std::unique_ptr<RctLinkRecord> linkOf(uint8_t iconId, uint8_t groupId, uint8_t linkType,
                                      std::unique_ptr<ImageIcon> icon)
{
    RctLinkRecord::Fields fields;
    fields.linkType = linkType;
    fields.howRelatedSchemeId = 0x01;
    fields.termId = 0x123;
    fields.groupId = groupId;
    fields.precedence = 5;
    fields.iconId = iconId;
    fields.defaultIconFlag = 1;
    // The URI ends in the control byte 0x01, which XML 1.0 cannot hold as a character, so the
    // document has to carry it in another form.
    const std::string uri = "http://a/\x01";
    fields.mediaUri.assign(uri.begin(), uri.end());
    return std::make_unique<RctLinkRecord>(fields, std::move(icon));
}

// Service 4660, version 3: a link with a 72 dpi PNG as icon 2, a link with group_id 0xF and an
// icon carried by URL; images: two JPEGs (96 dpi and none), one of unknown type, one with a
// decode error and one not present.
ImageIconList promotionalRcts()
{
    std::vector<std::unique_ptr<RctLinkRecord>> links;
    // 2835 pixels per metre times 0.0254 is 72.009, the 72 dpi named above.
    links.push_back(linkOf(2, 4, 0, iconOf({.id = 2, .data = test::png(16, 16, 8, 2835), .position = true})));
    links.push_back(linkOf(1, 0xF, 1, iconOf({.id = 1, .mode = 1, .url = "http://icons/1.png"})));
    std::vector<std::unique_ptr<ImageIcon>> images;
    images.push_back(iconOf({.id = 0, .mimeClass = kImageJpeg, .data = test::jpeg(96)}));
    // Just the start and end markers of a JPEG, with no segment between them that could state a
    // density.
    images.push_back(iconOf({.id = 1, .mimeClass = kImageJpeg, .data = Bytes{0xFF, 0xD8, 0xFF, 0xD9}}));
    images.push_back(iconOf({.id = 2, .mimeClass = kImageOther, .data = Bytes{1, 2, 3}}));
    // Neither this icon nor the next has bytes; the error flag alone tells them apart.
    images.push_back(iconOf({.id = 3, .decodeError = true}));
    images.push_back(iconOf({.id = 4}));
    RctRecord::Identity identity;
    // 86400 seconds are one day, and 3661 are 1 hour, 1 minute and 1 second, counted from the
    // start of 2000.
    identity.arrivalTime = 86400 + 3661;  // 2000/01/02 01:01:01
    identity.pid = 0x0C8;
    identity.programNumber = 4660;
    identity.version = 3;
    ImageIconList list;
    list.push_back(std::make_unique<RctRecord>(identity, std::move(links), std::move(images)));
    return list;
}

Bytes fileBytes(const std::string& path)
{
    const std::string text = testing::readFile(path);
    return Bytes(text.begin(), text.end());
}

TEST(PromotionalLinks, DocumentAndIconFiles)
{
    const ImageIconList rcts = promotionalRcts();
    test::ExportRun run;
    ASSERT_TRUE(test::writeExport(run.exporter->exportPromotionalLinks(&rcts)));
    const std::string folder = run.folder("RCT/");
    // bodyOutline checks and drops the comment naming the scratch folder, which could not stand in
    // a golden file.
    testing::expectGolden("exports/promotionallinks",
                          test::bodyOutline(folder + "PromotionalLinks.xml", folder));

    // Every icon with bytes has its file; the two JPEGs of the images share icon number 0.
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files.push_back(entry.path().filename().string());
    // Directory iteration has no set order. Sorted by bytes, '.' comes before '_', so "icon0.jpeg"
    // precedes "icon0_2.jpeg".
    std::sort(files.begin(), files.end());
    // The whole list is compared, so a file for the URL icon, the decode error or the absent icon
    // would fail here. The images have ids 0, 1 and 2, but their file names all carry icon0.
    EXPECT_EQ(files, (std::vector<std::string>{"PromotionalLinks.xml", "service4660_ver3_icon0.bin",
                                               "service4660_ver3_icon0.jpeg", "service4660_ver3_icon0_2.jpeg",
                                               "service4660_ver3_icon2.png"}));
    EXPECT_EQ(fileBytes(folder + "service4660_ver3_icon2.png"), test::png(16, 16, 8, 2835));
    EXPECT_EQ(fileBytes(folder + "service4660_ver3_icon0.jpeg"), test::jpeg(96));
    EXPECT_EQ(fileBytes(folder + "service4660_ver3_icon0_2.jpeg"), (Bytes{0xFF, 0xD8, 0xFF, 0xD9}));
    EXPECT_EQ(fileBytes(folder + "service4660_ver3_icon0.bin"), (Bytes{1, 2, 3}));
}

// An icon file that cannot be put in place is not reported as written.
TEST(PromotionalLinks, IconFileNotWritten)
{
    const ImageIconList rcts = promotionalRcts();
    testing::ScratchDir dir;
    const std::string folder = dir.path().string() + "/";
    // A folder of the icon's name: the complete file cannot take its name.
    std::filesystem::create_directory(folder + "service4660_ver3_icon2.png");
    const std::string path = folder + "links.xml";
    // writeExport releases the writer before it returns, so the outline is read from a finished
    // document.
    ASSERT_TRUE(test::writeExport(newPromotionalLinksXmlWriter(&rcts, folder, TreeDocPtr(newXmlTreeDoc(path.c_str())))));
    const std::string outline = testing::xmlOutline(path);
    EXPECT_NE(outline.find("ImageIconBytes: " + std::to_string(test::png(16, 16, 8, 2835).size()) +
                           " bytes (file not written)\n"),
              std::string::npos)
        << outline;
    // The first JPEG is written.
    EXPECT_NE(outline.find("ImageIconBytes: " + std::to_string(test::jpeg(96).size()) + " bytes\n"), std::string::npos);
    // The blocked PNG does not stop the other icons from being written.
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + "service4660_ver3_icon0.jpeg"));
}

}  // namespace
}  // namespace orv
