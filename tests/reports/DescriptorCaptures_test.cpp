// Every real capture scanned through the engine as a caller builds it, with raw descriptors and
// cross-carried SI switched on: the SI tree document it writes is well-formed (xmllint accepts
// it), no descriptor whose kind has a content writer falls back to its bytes, and the descriptors
// a broadcast engineer can check against the multiplex show their decoded values.

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/endtoend/ScanTiming.h"
#include "core/engine/FakeViews.h"
#include "engine/app/Engine.h"
#include "engine/core/engine/ScanEventListener.h"
#include "engine/model/rules/DescriptorRuleDispatch.h"
#include "engine/reports/writers/descriptors/DescriptorContentWriterTable.h"
#include "engine/si/descriptors/DescriptorDispatch.h"
#include "tests/reports/XmlOutline.h"
#include "support/CaptureNames.h"

namespace orv {
namespace descriptor_captures {

// One "Descriptor" element of a document.
struct DescriptorElement {
    std::string tag;              // the "Tag" text, "LinkageDescriptor (0x4A)"
    std::string content;          // the children of "Content", one "name: text" line each
    std::vector<uint8_t> raw;     // "RawBytes", as far as the list goes
    bool inAit = false;           // in an AIT, whose descriptors are never decoded
    uint32_t specifierInForce = 0;
};

std::string text(xmlNodePtr node) {
    xmlChar* value = xmlNodeGetContent(node);
    std::string out = value != nullptr ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return out;
}

bool named(xmlNodePtr node, const char* name) {
    return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

std::vector<uint8_t> hexList(const std::string& list) {
    std::vector<uint8_t> bytes;
    for (std::size_t at = list.find("0x"); at != std::string::npos; at = list.find("0x", at + 2)) {
        bytes.push_back(static_cast<uint8_t>(std::strtoul(list.substr(at + 2, 2).c_str(), nullptr, 16)));
    }
    return bytes;
}

void contentLines(xmlNodePtr node, int depth, std::string& out) {
    for (xmlNodePtr child = node->children; child != nullptr; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        const bool leaf = child->children == nullptr || (child->children->type == XML_TEXT_NODE && child->children->next == nullptr);
        out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + reinterpret_cast<const char*>(child->name);
        if (leaf && child->children != nullptr) out += ": " + text(child);
        out += "\n";
        if (!leaf) contentLines(child, depth + 1, out);
    }
}

// The descriptors of every loop, with the private_data_specifier in force as the tree's loop
// writer tracks it (set by 0x0F and 0x5F, ended by a registration descriptor, per loop).
void collect(xmlNodePtr node, bool inAit, std::vector<DescriptorElement>& out) {
    for (xmlNodePtr child = node->children; child != nullptr; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        if (!named(child, "DescriptorLoop")) {
            collect(child, inAit || named(child, "AIT"), out);
            continue;
        }
        uint32_t specifier = 0;
        for (xmlNodePtr d = child->children; d != nullptr; d = d->next) {
            if (!named(d, "Descriptor")) continue;
            DescriptorElement element;
            element.inAit = inAit;
            for (xmlNodePtr field = d->children; field != nullptr; field = field->next) {
                if (named(field, "Tag")) element.tag = text(field);
                if (named(field, "Content")) contentLines(field, 0, element.content);
                if (named(field, "RawBytes")) element.raw = hexList(text(field));
            }
            if (!inAit && element.raw.size() >= 2) {
                const uint8_t tag = element.raw[0];
                if ((tag == 0x0F || tag == 0x5F) && element.raw.size() >= 6) {
                    specifier = (uint32_t{element.raw[2]} << 24) | (uint32_t{element.raw[3]} << 16) |
                                (uint32_t{element.raw[4]} << 8) | element.raw[5];
                } else if (tag == 0x05) {
                    specifier = 0;
                }
            }
            element.specifierInForce = specifier;
            out.push_back(std::move(element));
        }
    }
}

std::vector<DescriptorElement> descriptorsOf(const std::string& path) {
    std::vector<DescriptorElement> out;
    xmlDocPtr doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (doc == nullptr) return out;
    collect(reinterpret_cast<xmlNodePtr>(doc), false, out);
    xmlFreeDoc(doc);
    return out;
}

bool hasContentWriter(DescriptorKind kind) {
    return std::any_of(kDescriptorContentWriterTable.begin(), kDescriptorContentWriterTable.end(),
                       [kind](const DescriptorContentWriterRow& row) { return row.kind == kind; });
}

// The contents of the descriptors whose "Tag" starts with name.
std::vector<std::string> contentsOf(const std::vector<DescriptorElement>& descriptors, const std::string& name) {
    std::vector<std::string> out;
    for (const DescriptorElement& d : descriptors) {
        if (d.tag.rfind(name + " (", 0) == 0) out.push_back(d.content);
    }
    return out;
}

// Whether a line of the content starts with line.
bool hasLine(const std::string& content, const std::string& line) {
    return ("\n" + content).find("\n" + line) != std::string::npos;
}

bool anyHolds(const std::vector<std::string>& contents, const std::vector<std::string>& lines) {
    return std::any_of(contents.begin(), contents.end(), [&lines](const std::string& content) {
        return std::all_of(lines.begin(), lines.end(), [&content](const std::string& line) { return hasLine(content, line); });
    });
}

std::size_t countHolding(const std::vector<std::string>& contents, const std::string& line) {
    return static_cast<std::size_t>(std::count_if(contents.begin(), contents.end(), [&line](const std::string& c) {
        return hasLine(c, line);
    }));
}

// One engine for the suite, which scans a capture the first time a test asks for it (ctest runs
// each test in a process of its own, so a test scans only the captures it looks at).
class DescriptorCaptures : public ::testing::Test {
protected:
    struct Scanned {
        bool wellFormed = false;
        std::vector<DescriptorElement> descriptors;
    };

    static void SetUpTestSuite() {
        folder_ = new testing::ScratchDir();
        std::filesystem::create_directories(siFolder());
        views_ = new test::RecordingViewManager();
        EngineOptions options;
        options.freeSpaceQuery = [](const std::string&) { return std::optional<uint64_t>(uint64_t{1} << 40); };
        engine_ = new Engine(views_, options);
        engine_->setSIFolder(siFolder().c_str());
        engine_->setReportFolder(folder_->path().c_str());
        engine_->setHtmlFolder(folder_->path().c_str());
        engine_->setDemultiplexedFolder(folder_->path().c_str());
        engine_->setRawDescriptors(1);
        engine_->setCrossCarried(1);
    }

    static void TearDownTestSuite() {
        delete engine_;
        delete views_;
        delete folder_;
        engine_ = nullptr;
        views_ = nullptr;
        folder_ = nullptr;
        scans_.clear();
    }

    void SetUp() override {
        ORV_SKIP_WITHOUT_CAPTURES();
    }

    static std::string siFolder() { return folder_->file("si"); }

    // The capture's SI tree document as the engine wrote it; null when the engine refused the file.
    static const Scanned* scan(const std::string& file) {
        if (const auto found = scans_.find(file); found != scans_.end()) return &found->second;
        const std::filesystem::path capture = test::capturePath(file);
        // The engine takes inputs by their extension: the M2TS clip is scanned through a link.
        std::filesystem::path input = capture;
        if (capture.extension() == ".mts") {
            input = folder_->file(capture.stem().string() + ".m2ts");
            std::filesystem::create_symlink(std::filesystem::absolute(capture), input);
        }
        engine_->resetSearch();
        if (engine_->addInputFile(input.c_str()) != 0) return nullptr;
        ScanEventListener events;
        {
            test::FastScanTiming fast;
            if (engine_->doScan(&events) != 1) return nullptr;
        }
        const std::string document = siFolder() + "/" + input.filename().string() + ".xml";
        Scanned& scanned = scans_[file];
        scanned.wellFormed = testing::xmllintStatus(document) == 0;
        scanned.descriptors = descriptorsOf(document);
        if (const char* keep = std::getenv("ORV_KEEP_SI_DOCUMENTS"); keep != nullptr) {
            std::filesystem::copy_file(document, std::string(keep) + "/" + input.filename().string() + ".xml",
                                       std::filesystem::copy_options::overwrite_existing);
        }
        return &scanned;
    }

    // The file names of every capture.
    static std::vector<std::string> captures() {
        std::vector<std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(test::streamsDir())) {
            const std::string ext = entry.path().extension().string();
            if (ext == ".ts" || ext == ".mts") out.push_back(entry.path().filename().string());
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    static inline testing::ScratchDir* folder_ = nullptr;
    static inline test::RecordingViewManager* views_ = nullptr;
    static inline Engine* engine_ = nullptr;
    static inline std::map<std::string, Scanned> scans_;
};

TEST_F(DescriptorCaptures, EveryDocumentIsWellFormedAndDecodesWhatHasAWriter) {
    const std::vector<std::string> files = captures();
    EXPECT_GE(files.size(), 40u);
    std::size_t decoded = 0;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const Scanned* scanned = scan(file);
        ASSERT_NE(scanned, nullptr);
        EXPECT_TRUE(scanned->wellFormed);
        for (const DescriptorElement& d : scanned->descriptors) {
            if (d.inAit || d.raw.size() < 2) continue;
            const DescriptorKind kind =
                lookupDescriptorKind(d.raw[0], extensionTagOf(d.raw.data(), static_cast<uint16_t>(d.raw.size())),
                                     d.specifierInForce);
            if (!hasContentWriter(kind)) continue;
            EXPECT_NE(d.content.rfind("Bytes", 0), 0u) << d.tag << " under 0x" << std::hex << d.specifierInForce;
            ++decoded;
        }
    }
    EXPECT_GT(decoded, 1000u);
}

TEST_F(DescriptorCaptures, MediasetSatelliteDelivery) {
    const Scanned* scanned = scan("test-018.ts");
    ASSERT_NE(scanned, nullptr);
    EXPECT_TRUE(anyHolds(contentsOf(scanned->descriptors, "SatelliteDeliverySystemDescriptor"),
                         {"CentreFrequency: 11.91900GHz (1191900)", "OrbitalPosition: 13.0 (130)",
                          "Polarization: V (1)", "SymbolRate: 029,9000 MS/s"}));
    // The Astra NIT of test-011 arrives as section 0 of three only, so it never completes.
    const Scanned* astra = scan("test-011.ts");
    ASSERT_NE(astra, nullptr);
    EXPECT_TRUE(contentsOf(astra->descriptors, "SatelliteDeliverySystemDescriptor").empty());
}

TEST_F(DescriptorCaptures, TerrestrialCentreFrequencies) {
    const Scanned* rai = scan("test-108.ts");
    ASSERT_NE(rai, nullptr);
    EXPECT_TRUE(anyHolds(contentsOf(rai->descriptors, "TerrestrialDeliverySystemDescriptor"),
                         {"CentreFrequency: 498.00000 MHz (49800000)"}));
    const Scanned* tnt = scan("test-184.ts");
    ASSERT_NE(tnt, nullptr);
    EXPECT_EQ(countHolding(contentsOf(tnt->descriptors, "TerrestrialDeliverySystemDescriptor"),
                           "CentreFrequency: 0Hz (0xffffffff)"),
              7u);
}

TEST_F(DescriptorCaptures, T2miCarrier) {
    const Scanned* scanned = scan("test-138.ts");
    ASSERT_NE(scanned, nullptr);
    const std::vector<std::string> t2mi = contentsOf(scanned->descriptors, "T2MIDescriptor");
    ASSERT_FALSE(t2mi.empty());
    EXPECT_TRUE(anyHolds(t2mi, {"StreamID: ", "NumStreamsMinusOne: ", "PCRClockFlag: ", "ReservedBytes"}))
        << t2mi.front();
}

TEST_F(DescriptorCaptures, AudioDescriptorsOfAustralianAndFrenchServices) {
    const Scanned* abc = scan("ref-test-202.ts");
    ASSERT_NE(abc, nullptr);
    EXPECT_TRUE(anyHolds(contentsOf(abc->descriptors, "AACDescriptor"), {"profile_and_level: ", "TypeFlag: "}));
    EXPECT_TRUE(anyHolds(contentsOf(abc->descriptors, "SupplementaryAudioDescriptor"),
                         {"MixType: ", "EditorialClassification: ", "LangCodePresent: "}));
    const Scanned* france2 = scan("test-026.ts");
    ASSERT_NE(france2, nullptr);
    EXPECT_TRUE(anyHolds(contentsOf(france2->descriptors, "EnhancedAC3Descriptor"), {"ComponentTypeFlag: ", "BsidFlag: "}));
    EXPECT_TRUE(anyHolds(contentsOf(france2->descriptors, "SupplementaryAudioDescriptor"),
                         {"MixType: ", "EditorialClassification: ", "LangCodePresent: TRUE", "LanguageCode: "}));
}

}  // namespace descriptor_captures
}  // namespace orv
