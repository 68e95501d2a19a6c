// Compares every name lookup with a second, independent transcription of its table kept in
// tests/data/names/<lookup>.tsv (format in GoldenFile.h): every code of an 8- or 16-bit
// domain, and every listed value and range bound (with its neighbours) of a 32-bit one.

#include "engine/si/names/DvbNames.h"
#include "engine/si/names/TableNamer.h"
#include "si/names/GoldenFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <functional>
#include <sstream>
#include <set>
#include <string>
#include <vector>

namespace orv {
namespace {

using golden::Golden;
using golden::GoldenRow;
using golden::KeyPart;
using golden::findRow;
using golden::loadGolden;


// Counts and reports the codes whose looked-up text differs from the golden file.
class Comparison {
public:
    // Keeps a reference, so the Golden must outlive this object, including its destructor, which
    // still reads the file name. The tests declare the Golden first for that reason.
    explicit Comparison(const Golden& golden) : golden_(golden) {}

    // Finds the expected row by a linear search in file order, then hands over to the other
    // overload. This suits the few codes of a 32-bit table; whole domains pass in a painted row
    // instead.
    void check(std::initializer_list<std::int64_t> key, const char* actual)
    {
        check(key, findRow(golden_, std::span<const std::int64_t>(key.begin(), key.size())), actual);
    }

    // With the expected row already found (from a painted domain).
    void check(std::initializer_list<std::int64_t> key, const GoldenRow* row, const char* actual)
    {
        ++compared_;
        // A code without a row is given a text of its own, so a gap in the golden file shows up as
        // a mismatch instead of being skipped.
        const std::string expected = row != nullptr ? row->text : std::string("<no row>");
        // The null test has to come first, because comparing a std::string with a null pointer is
        // undefined.
        if (actual == nullptr || expected != actual) {
            // Counts each mismatch but prints just the first 20, so that one shifted range does
            // not flood the log. The test has failed by then in any case.
            if (++mismatches_ <= 20) {
                std::ostringstream k;
                const char* separator = "";
                // Builds the key in the notation of the file: {3, 16} becomes 0x3/0x10. Negative
                // parts print as 64-bit two's complement, so an icon id of -1 reads
                // 0xFFFFFFFFFFFFFFFF.
                for (std::int64_t part : key) {
                    k << separator << "0x" << std::hex << std::uppercase << part;
                    separator = "/";
                }
                ADD_FAILURE() << golden_.file << ": code " << k.str() << " expected \"" << expected
                              << "\" (line " << (row ? row->line : 0) << ") got \""
                              << (actual ? actual : "<null>") << "\"";
            }
        }
    }

    // A test that compared nothing would otherwise pass.
    ~Comparison() { EXPECT_GT(compared_, 0) << golden_.file; }

private:
    const Golden& golden_;
    long compared_ = 0;
    long mismatches_ = 0;
};

// Every bound of the given key part, with its neighbours, plus the ends of the domain: the
// codes where a 32-bit table can go wrong.
std::set<std::int64_t> boundsOf(const Golden& golden, std::size_t partIndex)
{
    // 64-bit values let the neighbours -1 and 0x100000000 exist without wrapping round, so they
    // can be filtered out below.
    std::set<std::int64_t> values{0, 0xFFFFFFFF};
    for (const GoldenRow& row : golden.rows) {
        // Throws if a row has fewer key parts than the caller expects, which fails the test.
        const KeyPart& p = row.parts.at(partIndex);
        // A "*" part has no bounds; its low and high are just the default 0.
        if (p.any) {
            continue;
        }
        // A range 0x10-0x1F adds 0x0F, 0x10, 0x1F and 0x20. A single value adds itself twice,
        // which the set merges.
        for (std::int64_t v : {p.low - 1, p.low, p.high, p.high + 1}) {
            if (v >= 0 && v <= 0xFFFFFFFF) {
                values.insert(v);
            }
        }
    }
    return values;
}

// Describes one lookup with a single varying argument; the text in file names the golden file and
// also serves as the test name.
struct SingleCase {
    const char* file;
    std::int64_t domainEnd;  // last code of an 8- or 16-bit domain, or 0 for 32 bits
    // Takes 32 bits whatever the width of the real argument, so that lookups of all widths fit in
    // one table; the wrapper narrows the code.
    std::function<const char*(DvbNames&, std::uint32_t)> lookup;
};

// GoogleTest finds this by the type of its argument and uses it to show the parameter; otherwise
// it would print the raw bytes of the struct.
void PrintTo(const SingleCase& c, std::ostream* os)
{
    *os << c.file;
}

// The method name is pasted into a lambda without captures. The cast width must agree with
// domainEnd in the table: with 0xFFFF and this macro, code 0x100 would look up 0x00 again.
#define ORV_U8(op) \
    [](DvbNames& n, std::uint32_t c) { return n.op(static_cast<std::uint8_t>(c)); }
#define ORV_U16(op) \
    [](DvbNames& n, std::uint32_t c) { return n.op(static_cast<std::uint16_t>(c)); }
#define ORV_U32(op) [](DvbNames& n, std::uint32_t c) { return n.op(c); }

// A new lookup needs a row here and a golden file of the same name. The last three rows use
// lambdas of their own because they fix a first argument or, for tableName, ask a different class.
const SingleCase kSingleCases[] = {
    {"audioTypeName", 0xFF, ORV_U8(audioTypeName)},
    {"privateDataSpecifierName", 0, ORV_U32(privateDataSpecifierName)},
    {"caSystemName", 0xFFFF, ORV_U16(caSystemName)},
    {"dataBroadcastIdName", 0xFFFF, ORV_U16(dataBroadcastIdName)},
    {"applicationProfileName", 0xFFFF, ORV_U16(applicationProfileName)},
    {"streamTypeName", 0xFF, ORV_U8(streamTypeName)},
    {"serviceTypeName", 0xFF, ORV_U8(serviceTypeName)},
    {"freeCaModeName", 0xFF, ORV_U8(freeCaModeName)},
    {"runningStatusName", 0xFF, ORV_U8(runningStatusName)},
    {"linkageTypeName", 0xFF, ORV_U8(linkageTypeName)},
    {"deliverySystemName", 0xFF, ORV_U8(deliverySystemName)},
    {"remoteAccessName", 0xFF, ORV_U8(remoteAccessName)},
    {"changeTypeName", 0xFF, ORV_U8(changeTypeName)},
    {"receiverCategoryName", 0xFF, ORV_U8(receiverCategoryName)},
    {"cridTypeName", 0xFF, ORV_U8(cridTypeName)},
    {"linkTypeName", 0xFF, ORV_U8(linkTypeName)},
    {"identifierTypeName", 0xFF, ORV_U8(identifierTypeName)},
    {"howRelatedSchemeName", 0xFF, ORV_U8(howRelatedSchemeName)},
    {"iconTransportModeName", 0xFF, ORV_U8(iconTransportModeName)},
    {"frameRateName", 0xFF, ORV_U8(frameRateName)},
    {"mixTypeName", 0xFF, ORV_U8(mixTypeName)},
    {"editorialClassificationName", 0xFFFF, ORV_U16(editorialClassificationName)},
    {"mpeg4AudioProfileName", 0xFF, ORV_U8(mpeg4AudioProfileName)},
    {"updateTypeName", 0xFF, ORV_U8(updateTypeName)},
    {"bandwidthName", 0xFF, ORV_U8(bandwidthName)},
    {"priorityName", 0xFF, ORV_U8(priorityName)},
    {"timeSlicingName", 0xFF, ORV_U8(timeSlicingName)},
    {"constellationName", 0xFF, ORV_U8(constellationName)},
    {"codeRateName", 0xFF, ORV_U8(codeRateName)},
    {"guardIntervalName", 0xFF, ORV_U8(guardIntervalName)},
    {"transmissionModeName", 0xFF, ORV_U8(transmissionModeName)},
    {"teletextTypeName", 0xFF, ORV_U8(teletextTypeName)},
    {"contentGenreName", 0xFF, ORV_U8(contentGenreName)},
    {"metadataFormatName", 0xFF, ORV_U8(metadataFormatName)},
    {"deliveredName", 0xFF, ORV_U8(deliveredName)},
    {"transportLocationName", 0xFF, ORV_U8(transportLocationName)},
    {"dataServiceName", 0xFF, ORV_U8(dataServiceName)},
    {"formatIdentifierName", 0, ORV_U32(formatIdentifierName)},
    {"cableModulationName", 0xFF, ORV_U8(cableModulationName)},
    {"applicationTypeName", 0xFFFF, ORV_U16(applicationTypeName)},
    {"organisationName", 0, ORV_U32(organisationName)},
    {"applicationControlCodeName", 0xFF, ORV_U8(applicationControlCodeName)},
    {"originalNetworkName", 0xFFFF, ORV_U16(originalNetworkName)},
    {"carouselTypeIdName", 0xFFFF, ORV_U16(carouselTypeIdName)},
    {"privateTableKindName", 0xFF, ORV_U8(privateTableKindName)},
    {"aitDescriptorName", 0xFF,
     [](DvbNames& n, std::uint32_t c) { return n.aitDescriptorName(0, static_cast<std::uint8_t>(c)); }},
    {"rctTermName", 0xFFFF,
     [](DvbNames& n, std::uint32_t c) { return n.termIdName(2, static_cast<std::uint16_t>(c)); }},
    {"tableName", 0xFF,
     [](DvbNames&, std::uint32_t c) {
         // Built on the first call and then shared by the other 255 codes.
         static const TableNamer namer;
         return namer.tableName(static_cast<std::uint8_t>(c));
     }},
};

#undef ORV_U8
#undef ORV_U16
#undef ORV_U32

class SingleKeyGolden : public ::testing::TestWithParam<SingleCase> {};

TEST_P(SingleKeyGolden, EveryCodeMatchesTheSecondTranscription)
{
    const SingleCase& c = GetParam();
    const Golden golden = loadGolden(c.file);
    DvbNames names;
    Comparison comparison(golden);
    // 0 stands for a 32-bit domain, which is too large to visit in full.
    if (c.domainEnd != 0) {
        // The result points into golden.rows, so golden has to stay alive and unchanged through
        // the loop. The domain starts at 0, which makes the code itself the index.
        const auto expected = golden::paintDomain(golden, {{0, c.domainEnd}});
        for (std::int64_t code = 0; code <= c.domainEnd; ++code) {
            comparison.check({code}, expected[static_cast<std::size_t>(code)],
                             c.lookup(names, static_cast<std::uint32_t>(code)));
        }
    } else {
        // 0 and 0xFFFFFFFF are in the set even if no row names them, so the file must cover them
        // too, for example with a final "*" row.
        for (std::int64_t code : boundsOf(golden, 0)) {
            comparison.check({code}, c.lookup(names, static_cast<std::uint32_t>(code)));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Names, SingleKeyGolden, ::testing::ValuesIn(kSingleCases),
                         [](const ::testing::TestParamInfo<SingleCase>& info) {
                             // GoogleTest needs unique names of letters, digits and underscores
                             // here, which limits what the file field may hold.
                             return std::string(info.param.file);
                         });

TEST(PairKeyGolden, ComponentNamesOfEveryStreamContentAndComponentType)
{
    const Golden golden = loadGolden("componentName");
    DvbNames names;
    Comparison comparison(golden);
    // Painting answers all 65,536 pairs in one pass over the rows, where findRow() would search
    // the file again for each pair.
    const auto expected = golden::paintDomain(golden, {{0, 0xFF}, {0, 0xFF}});
    for (int content = 0; content <= 0xFF; ++content) {
        for (int type = 0; type <= 0xFF; ++type) {
            // Same mixed radix as paintDomain(), first argument most significant: content 3 with
            // type 0x10 is 3 * 256 + 16 = 784.
            comparison.check({content, type}, expected[static_cast<std::size_t>(content * 256 + type)],
                             names.componentName(static_cast<std::uint8_t>(content),
                                                                  static_cast<std::uint8_t>(type)));
        }
    }
}

TEST(PairKeyGolden, GuidanceNamesOfEveryTypeAndMode)
{
    const Golden golden = loadGolden("guidanceTypeName");
    DvbNames names;
    Comparison comparison(golden);
    const auto expected = golden::paintDomain(golden, {{0, 0xFF}, {0, 0xFF}});
    for (int type = 0; type <= 0xFF; ++type) {
        for (int mode = 0; mode <= 0xFF; ++mode) {
            // The factor 256 is the size of the mode domain; type 1 with mode 2 reads index 258.
            comparison.check({type, mode}, expected[static_cast<std::size_t>(type * 256 + mode)],
                             names.guidanceTypeName(static_cast<std::uint8_t>(type),
                                                                  static_cast<std::uint8_t>(mode)));
        }
    }
}

TEST(PairKeyGolden, IconFlagNamesOfEveryFlagAndSignedIconId)
{
    const Golden golden = loadGolden("iconFlagName");
    DvbNames names;
    Comparison comparison(golden);
    // The second range is signed to match the std::int8_t argument, so its first index stands for
    // -128.
    const auto expected = golden::paintDomain(golden, {{0, 0xFF}, {-128, 127}});
    for (int flag = 0; flag <= 0xFF; ++flag) {
        for (int icon = -128; icon <= 127; ++icon) {
            // Adding 128 moves the icon id to a zero-based column: flag 1 with icon -1 is 256 - 1
            // + 128 = 383.
            comparison.check({flag, icon}, expected[static_cast<std::size_t>(flag * 256 + icon + 128)],
                             names.iconFlagName(static_cast<std::uint8_t>(flag),
                                                              static_cast<std::int8_t>(icon)));
        }
    }
}

TEST(DescriptorNameGolden, EveryTagUnderTheListedIdentifiersAndSpecifiers)
{
    const Golden golden = loadGolden("descriptorName");
    DvbNames names;
    Comparison comparison(golden);

    const std::set<std::int64_t> formats = boundsOf(golden, 0);
    std::set<std::int64_t> specifiers = boundsOf(golden, 1);
    // Makes sure that this specifier is tried even if it is not a bound of a row in the file.
    specifiers.insert(0x28);

    // Pairs to test, chosen to avoid the full product: each format meets four fixed specifiers,
    // and each specifier meets format 0. With F formats and S specifiers that is 4F + S pairs
    // instead of F * S.
    std::vector<std::pair<std::int64_t, std::int64_t>> contexts;
    for (std::int64_t format : formats) {
        // 0x46534154 is the character code "FSAT".
        for (std::int64_t specifier : {0x0, 0x2, 0x233A, 0x46534154}) {
            contexts.emplace_back(format, specifier);
        }
    }
    for (std::int64_t specifier : specifiers) {
        // The pair (0, 0) comes up in both loops; it is merely checked twice.
        contexts.emplace_back(0, specifier);
    }

    for (const auto& [format, specifier] : contexts) {
        // The rows that apply under this format identifier and specifier, keyed by tag and
        // extension tag only, in file order.
        Golden applying;
        applying.file = golden.file;
        for (const GoldenRow& row : golden.rows) {
            const KeyPart& f = row.parts.at(0);
            const KeyPart& s = row.parts.at(1);
            if ((f.any || (format >= f.low && format <= f.high)) &&
                (s.any || (specifier >= s.low && specifier <= s.high))) {
                // Drops the two parts already tested and keeps the line number, so a failure still
                // points to the row in the file. Appending in file order preserves the rule that
                // the first match wins.
                applying.rows.push_back({{row.parts.at(2), row.parts.at(3)}, row.text, row.line});
            }
        }
        for (int tag = 0; tag <= 0xFF; ++tag) {
            for (int ext = 0; ext <= 0xFF; ++ext) {
                // The values 0x00 and 0xFF stay in for the other tags to show that the extension
                // tag does not affect them. That leaves 255 * 2 + 256 = 766 checks for each pair.
                if (tag != 0x7F && ext != 0x00 && ext != 0xFF) {
                    continue;  // the extension tag is only read for tag 0x7F
                }
                const std::int64_t key[] = {tag, ext};
                // The search uses the two-part key, since findRow() skips rows with a different
                // number of parts, while the message gets all four.
                comparison.check({format, specifier, tag, ext}, findRow(applying, key),
                                 names.descriptorName(static_cast<std::uint32_t>(format),
                                                      static_cast<std::uint32_t>(specifier),
                                                      static_cast<std::uint8_t>(tag),
                                                      static_cast<std::uint8_t>(ext)));
            }
        }
    }
}

} // namespace
} // namespace orv
