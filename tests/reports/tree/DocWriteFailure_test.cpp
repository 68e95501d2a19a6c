// A tree document that cannot be written whole is never left behind looking finished, the user is
// told which file it was and why, and no text of the XML library reaches the console in its place.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "core/common/OutputFileCases.h"
#include "engine/reports/tree/TextTreeDoc.h"
#include "engine/reports/tree/XmlTreeDoc.h"
#include "tests/reports/XmlOutline.h"

namespace orv {
namespace {

using testing::ScratchDir;

TEST(TreeDocWriteFailure, ADocumentCutShortIsRemovedAndReported) {
    struct Case {
        const char* kind;
        std::function<TreeDoc*(const std::string&)> open;
    };
    const Case cases[] = {
        {"xml", [](const std::string& p) -> TreeDoc* { return newXmlTreeDoc(p.c_str()); }},
        {"text", [](const std::string& p) -> TreeDoc* { return newTextTreeDoc(p.c_str()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ScratchDir dir;
        test::RecordingFailureReporter reporter;
        const std::string path = dir.file("mux.ts.xml");
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        {
            // The folder takes 16 KiB, the document is several times that (a full disk mid-scan).
            test::FileSizeLimit limit(16 * 1024);
            TreeDoc* doc = c.open(path);
            ASSERT_NE(doc, nullptr);
            doc->startElement(0, 0, "SI");
            for (int i = 0; i < 4000; ++i) {
                doc->startElement(1, 0, "PMT");
                doc->writeFormattedElement("program_number", "%d", i);
                doc->endElement();
            }
            doc->endElement();
            doc->release();
        }
        const std::string console = ::testing::internal::GetCapturedStdout();
        const std::string errors = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(console, "orvane: File not written: " + path + " (File too large)\n");
        EXPECT_EQ(errors, "");
        ASSERT_EQ(reporter.reports.size(), 1u);
        EXPECT_EQ(reporter.reports[0].path, path);
        EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    }
}

TEST(TreeDocWriteFailure, AMissingFolderIsReportedByThePath) {
    ScratchDir dir;
    test::RecordingFailureReporter reporter;
    const std::string path = dir.file("absent/mux.ts.xml");
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(newXmlTreeDoc(path.c_str()), nullptr);
    EXPECT_EQ(newTextTreeDoc(path.c_str()), nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "orvane: File not written: " + path + " (No such file or directory)\n"
              "orvane: File not written: " + path + " (No such file or directory)\n");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(reporter.reports.size(), 2u);
}

}  // namespace
}  // namespace orv
