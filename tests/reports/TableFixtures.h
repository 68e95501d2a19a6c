#pragma once
// Builds table objects from sections made by the test section builder, writes them through a
// tree writer into an XML file and into a recording tree, and compares the result with a golden
// outline in tests/data/reports/ (set ORV_UPDATE_GOLDEN=1 to rewrite the golden files).

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/reports/tree/XmlTreeDoc.h"
#include "engine/reports/writers/TreeWriter.h"
#include "engine/si/tables/EitTable.h"
#include "engine/si/tables/SectionSet.h"
#include "tests/reports/OutlineTreeDoc.h"
#include "tests/reports/XmlOutline.h"
#include "tests/support/SectionBuilder.h"

namespace orv::testing {

// The sections of one sub-table, in section_number order.
class FixtureSections final : public SectionSet {
public:
    FixtureSections(uint16_t pid, std::vector<test::Bytes> sections) : pid_(pid), sections_(std::move(sections)) {}
    uint16_t getPid() const override { return pid_; }
    int getExpectedCount() const override { return static_cast<int>(sections_.size()); }
    std::span<const uint8_t> getSection(int index) const override {
        if (index < 0 || index >= static_cast<int>(sections_.size())) return {};
        return sections_[static_cast<std::size_t>(index)];
    }

private:
    uint16_t pid_;
    std::vector<test::Bytes> sections_;
};

// The stored EIT sections of one service, as the EIT collector keeps them. lastKind: 0
// present/following actual, 1 other, 2 schedule actual, 3 schedule other.
class FixtureEitSections final : public EitSectionSource {
public:
    // heldAtEndMs: as a present/following table handed on held at the end of the input.
    FixtureEitSections(uint16_t pid, uint8_t lastKind, std::vector<test::Bytes> sections,
                       std::optional<uint64_t> heldAtEndMs = std::nullopt)
        : pid_(pid), lastKind_(lastKind), sections_(std::move(sections)), heldAtEndMs_(heldAtEndMs) {}
    uint16_t getPid() const override { return pid_; }
    std::optional<uint64_t> heldAtEndMs() const override { return heldAtEndMs_; }
    uint8_t getLastKind() const override { return lastKind_; }
    void forEachSection(uint8_t kind, const std::function<void(const StoredEitSection&)>& visit) const override {
        constexpr std::size_t kHeader = 14;  // up to and including last_table_id
        for (const test::Bytes& s : sections_) {
            const bool schedule = s[0] >= 0x50;
            if (schedule != (kind != 0) || s.size() < kHeader + 4) continue;
            visit({s[0], s[6], static_cast<uint8_t>((s[5] >> 1) & 0x1F),
                   std::span<const uint8_t>(s).subspan(kHeader, s.size() - kHeader - 4)});
        }
    }

private:
    uint16_t pid_;
    uint8_t lastKind_;
    std::vector<test::Bytes> sections_;
    std::optional<uint64_t> heldAtEndMs_;
};

inline std::string goldenPath(const std::string& name) {
    return std::string(ORV_TEST_DATA_DIR) + "/reports/" + name + ".outline";
}

// Writes the writer into an XML document (under the root "SI") and into a recording tree;
// returns the outline of the parsed XML, after checking that both saw the same tree.
inline std::string writtenOutline(TreeWriter& writer) {
    ScratchDir dir;
    const std::string path = dir.file("tables.xml");
    TreeDoc* xml = newXmlTreeDoc(path.c_str());
    EXPECT_NE(xml, nullptr);
    if (xml == nullptr) return {};
    OutlineTreeDoc tree;
    for (TreeDoc* doc : {xml, static_cast<TreeDoc*>(&tree)}) {
        doc->startElement(0, 0, "SI");
        EXPECT_EQ(writer.write(doc), 1);
        doc->endElement();
    }
    xml->release();
    const std::string outline = xmlOutline(path);
    EXPECT_EQ(tree.outline, outline) << "the tree view and the XML file differ";
    EXPECT_EQ(tree.depth(), 0);
    return outline;
}

inline void expectGolden(const std::string& name, const std::string& outline) {
    const std::string path = goldenPath(name);
    if (std::getenv("ORV_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(path, std::ios::binary) << outline;
    }
    EXPECT_EQ(outline, readFile(path)) << "golden " << path;
}

}  // namespace orv::testing
