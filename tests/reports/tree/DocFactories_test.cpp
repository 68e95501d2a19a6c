/*
 * Exercises the two document factories against real folders in a scratch directory. Each test
 * points an OutputFolders at that directory, asks a factory for a document and then looks at which
 * file appeared on disk. A factory answers with a null pointer when it has no input name, no
 * existing folder or no room for the whole path.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/common/OutputFolders.h"
#include "engine/reports/tree/NamedXmlDocFactory.h"
#include "engine/reports/tree/ServiceXmlDocFactory.h"
#include "tests/reports/XmlOutline.h"

namespace orv {
namespace {

using testing::isWellFormedXml;
using testing::ScratchDir;

// Ends the element before the release, so the file is complete when the caller examines it. The
// pointer must not be used afterwards.
void writeRoot(TreeDoc* doc) {
    doc->startElement(0, 0, "SI");
    doc->endElement();
    doc->release();
}

TEST(ServiceXmlDocFactory, OpensServiceFileInLowerCaseHexFolders) {
    ScratchDir dir;
    OutputFolders folders;
    folders.setDemultiplexedFolder(dir.file("demux").c_str());
    std::filesystem::create_directories(dir.file("demux"));
    auto factory = newServiceXmlDocFactory(&folders);
    ASSERT_NE(factory, nullptr);
    TreeDoc* doc = factory->newDoc("/captures/mux.ts", 0x233A, 0x1004, 0x1234);
    ASSERT_NE(doc, nullptr);
    writeRoot(doc);
    // The folder names show the first two ids in hex, while the file name shows the third in
    // decimal: 0x1234 is 4660. The test creates only demux, so the levels below it come from the
    // factory.
    const std::string expected = dir.file("demux/mux.ts/EIT/0x233a/0x1004/Service4660.xml");
    EXPECT_TRUE(std::filesystem::exists(expected));
    EXPECT_TRUE(isWellFormedXml(expected));
    EXPECT_EQ(factory->newDoc(nullptr, 1, 2, 3), nullptr);
    EXPECT_EQ(newServiceXmlDocFactory(nullptr), nullptr);
}

TEST(NamedXmlDocFactory, OpensInputDocumentInSiFolder) {
    ScratchDir dir;
    OutputFolders folders;
    std::filesystem::create_directories(dir.file("si"));
    folders.setSIFolder(dir.file("si").c_str());
    auto factory = newNamedXmlDocFactory(&folders);
    ASSERT_NE(factory, nullptr);
    TreeDoc* doc = factory->createDocument("/captures/mux.ts");
    ASSERT_NE(doc, nullptr);
    writeRoot(doc);
    EXPECT_TRUE(isWellFormedXml(dir.file("si/mux.ts.xml")));
    EXPECT_EQ(factory->createDocument(nullptr), nullptr);
    EXPECT_EQ(factory->release(), 0);
}

TEST(NamedXmlDocFactory, MissingSiFolderGivesNoDocument) {
    ScratchDir dir;
    OutputFolders folders;
    folders.setSIFolder(dir.file("absent").c_str());
    auto factory = newNamedXmlDocFactory(&folders);
    EXPECT_EQ(factory->createDocument("mux.ts"), nullptr);
}

// A cut path would name another file (and could land on an existing one): the document is
// skipped instead, and the console says so.
TEST(DocFactories, PathTooLongIsNotOpenedUnderACutName) {
    ScratchDir dir;
    OutputFolders folders;
    std::filesystem::create_directories(dir.file("si"));
    folders.setSIFolder(dir.file("si").c_str());
    folders.setDemultiplexedFolder(dir.file("demux").c_str());
    const std::string longName = std::string(600, 'a') + ".ts";
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(newNamedXmlDocFactory(&folders)->createDocument(longName.c_str()), nullptr);
    // Puts the overflow in the tail: folder, slash and name come to 484 characters, and the 34 of
    // the EIT part make 518. The subtraction is unsigned, so the demux path must stay under 480
    // characters.
    const std::string serviceName = std::string(480 - dir.file("demux").size(), 'b') + ".ts";
    EXPECT_EQ(newServiceXmlDocFactory(&folders)->newDoc(serviceName.c_str(), 0x233A, 0x1004, 0x1234), nullptr);
    EXPECT_EQ(newServiceXmlDocFactory(&folders)->newDoc(longName.c_str(), 0x233A, 0x1004, 0x1234), nullptr);
    const std::string console = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(console.find("orvane: File not written: "), std::string::npos);
    EXPECT_NE(console.find(" (path too long)\n"), std::string::npos);
    std::size_t files = 0;
    // Counts regular files only, so folders left behind do not fail the test.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
        files += entry.is_regular_file() ? 1 : 0;
    }
    EXPECT_EQ(files, 0u);
}

}  // namespace
}  // namespace orv
