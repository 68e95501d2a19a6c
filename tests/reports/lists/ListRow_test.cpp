// The conventions every result list follows when it writes a row, the shared name helpers and the
// histogram renderer.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/reports/lists/HistogramRenderer.h"
#include "engine/reports/lists/ListReportHelpers.h"
#include "engine/reports/lists/ListRow.h"
#include "model/RecordingViews.h"

namespace orv {
namespace {

using Calls = std::vector<std::string>;

TEST(ListRowConvention, CellsThenMarksThenTheHandOver)
{
    test::RecordingListView view;
    {
        // The inner scope destroys the row before the view is read, so a second hand-over by the
        // destructor would show up as another "add".
        ListRow row(&view);
        ASSERT_TRUE(row.isOpen());
        const std::string name = "Caf\xC3\xA9";
        // A null text still takes up a cell, written as empty, so the columns after it stay
        // aligned.
        row.cell("0x0100").cellUtf8(name).cell(nullptr).markError().markScrambled().setKey(0x1234);
        EXPECT_TRUE(row.add());
        EXPECT_FALSE(row.isOpen());
        EXPECT_FALSE(row.add());  // handed over once
    }
    EXPECT_EQ(view.calls, (Calls{"newItem \"\"", "add"}));
    ASSERT_EQ(view.rows.size(), 1u);
    const test::RecordedRow& row = view.rows[0];
    // The cells and marks arrive in the order they were called. "addUtf8 6" is the five bytes of
    // the name plus its terminating NUL, and key 4660 is 0x1234 in decimal.
    EXPECT_EQ(row.calls, (Calls{"add", "addUtf8 6", "add", "priority 1", "icon 14", "key 4660"}));
    EXPECT_EQ(row.cells, (Calls{"0x0100", "Caf\xC3\xA9", ""}));
}

// Marks are passed on to the item at once instead of being held back until the row is complete, so
// the priority lands between the two cells.
TEST(ListRowConvention, AMarkMayComeBeforeTheLastCell)
{
    test::RecordingListView view;
    // The row is a temporary without an add() call. Its destructor runs at the end of this
    // statement and hands it over.
    ListRow(&view).cell("0x0012").markError().cell("Notes");
    ASSERT_EQ(view.rows.size(), 1u);  // handed over when it goes out of scope
    EXPECT_EQ(view.rows[0].calls, (Calls{"add", "priority 1", "add"}));
}

TEST(ListRowConvention, ARefusedItemSkipsThatRowOnly)
{
    test::RecordingListView view;
    // Item indexes count from 0, so this refuses the second row.
    view.refuseRow = [](size_t itemIndex) { return itemIndex == 1; };
    int written = 0;
    for (const char* text : {"first", "second", "third"}) {
        ListRow row(&view);
        // On a refused row these calls have no effect, so a report can write its cells without
        // testing isOpen() first.
        row.cell(text).markError();
        // add() returns true only for a row that was really handed over, which makes it usable for
        // counting: three attempts give 2.
        written += row.add() ? 1 : 0;
    }
    EXPECT_EQ(written, 2);
    ASSERT_EQ(view.rows.size(), 2u);
    EXPECT_EQ(view.rows[0].cells, Calls{"first"});
    EXPECT_EQ(view.rows[1].cells, Calls{"third"});

    // A null view behaves like a refused item: the row is closed from the start and add() returns
    // false.
    ListRow none(nullptr);
    EXPECT_FALSE(none.isOpen());
    none.cell("x").markError();
    EXPECT_FALSE(none.add());
}

TEST(ListRowConvention, AnEmptyListGetsOneMessageRow)
{
    test::RecordingListView view;
    // The last argument counts the filler cells after the message, not the columns: 4 fillers plus
    // the message make five cells.
    EXPECT_TRUE(writeMessageRow(&view, "No Mpeg Programs found", "-", 4));
    ASSERT_EQ(view.rows.size(), 1u);
    EXPECT_EQ(view.rows[0].cells, (Calls{"No Mpeg Programs found", "-", "-", "-", "-"}));
    // The message row is not marked as an error.
    EXPECT_EQ(view.rows[0].priority, 0);
    EXPECT_FALSE(writeMessageRow(nullptr, "No Subtitles Found", "", 7));
}

TEST(ListHelpers, PathBaseName)
{
    const std::pair<const char*, const char*> cases[] = {
        {"a.ts", "a.ts"}, {"x/y/a.ts", "a.ts"}, {"dir/", ""}, {"", ""}, {"C:/streams/a.ts", "a.ts"},
    };
    for (const auto& [path, base] : cases) {
        const char* result = pathBaseName(path);
        ASSERT_NE(result, nullptr) << path;
        EXPECT_STREQ(result, base) << path;
        // A pointer into the given text.
        EXPECT_GE(result, path);
        // The result may equal the end of the text: for "dir/" it points at the terminating NUL,
        // which reads as an empty string.
        EXPECT_LE(result, path + std::char_traits<char>::length(path));
    }
    // Null comes back as null, not as an empty string, so callers have to handle it themselves.
    EXPECT_EQ(pathBaseName(nullptr), nullptr);
}

// A network entry as the model gives it: identity, version and a decoded name.
struct FakeName {
    std::string text;
    bool hasInput = true;
    const char* getTextAndLength(uint16_t& bytesWithNul) const
    {
        // The length includes the NUL: "Net" reports 4 and an empty name 1. Without input it is 0,
        // although the returned pointer is still valid.
        bytesWithNul = hasInput ? static_cast<uint16_t>(text.size() + 1) : 0;
        return text.c_str();
    }
};
// It shares no base class with the model, so networkDisplayName() has to accept any type that
// offers these four getters.
struct FakeNetwork {
    bool network = true;
    uint16_t id = 0;
    uint8_t version = 0;
    const FakeName* name = nullptr;
    bool isNetwork() const { return network; }
    uint16_t getNetworkId() const { return id; }
    uint8_t getVersion() const { return version; }
    const FakeName* getName() const { return name; }
};

// The label is the name, the id as four upper-case hex digits and the version in decimal. A
// missing name, a length of 0 and an empty text all give "(empty name)", while an entry that is
// not a network, or a null entry, gets a fixed text without id or version.
TEST(ListHelpers, NetworkDisplayName)
{
    const FakeName net{"Net"};
    const FakeName empty{""};
    const FakeName noInput{"", false};
    const FakeName accented{"R\xC3\xA9seau"};
    const FakeNetwork netEntry{true, 1, 4, &net};
    const FakeNetwork undefined{false, 0, 0, nullptr};
    const FakeNetwork emptyName{true, 0x3001, 12, &empty};
    const FakeNetwork withoutInput{true, 0x3001, 0, &noInput};
    const FakeNetwork withoutName{true, 0xFFFF, 31, nullptr};
    const FakeNetwork accentedName{true, 0x20FA, 7, &accented};
    const std::pair<const FakeNetwork*, const char*> cases[] = {
        {&netEntry, "Net 0x0001 (ver4)"},
        {&undefined, "Undefined Network (no NIT)"},
        {&emptyName, "(empty name) 0x3001 (ver12)"},
        {&withoutInput, "(empty name) 0x3001 (ver0)"},
        {&withoutName, "(empty name) 0xFFFF (ver31)"},
        {&accentedName, "R\xC3\xA9seau 0x20FA (ver7)"},
        {nullptr, "Unknown"},
    };
    for (const auto& [entry, label] : cases)
        EXPECT_EQ(networkDisplayName(entry), label);

    // A label longer than 511 bytes is cut, never inside a character.
    const FakeName longName{std::string(509, 'n') + "\xC3\xA9"};
    // The name alone fills the limit: 509 letters plus a two-byte character are 511 bytes. The
    // character just fits and stays whole, and the id and version that would follow are cut off.
    const FakeNetwork longEntry{true, 1, 1, &longName};
    EXPECT_EQ(networkDisplayName(&longEntry), std::string(509, 'n') + "\xC3\xA9");
}

TEST(HistogramRendering, TitleFirstIntervalsBeforeBinsLastBinThenSave)
{
    test::RecordingHistogramView view;
    HistogramFigures figures;
    figures.legendMin = 18;
    figures.legendMax = 42;
    figures.largestFrequency = 900;
    figures.rangeMin = 0;
    figures.rangeMax = 84;
    figures.intervalWidth = 7;
    // This count, not the size of the frequencies vector, decides how many bins are written. With
    // three frequencies for four intervals, the last bin is written as 0.
    figures.intervalCount = 4;
    figures.frequencies = {5, 900, 12};  // the fourth interval is 0
    EXPECT_TRUE(HistogramRenderer(&view).renderHistogram("PCR PID 0x0100", "PCR interval (ms)", 0x100, figures));
    // The chart id 0x100 is recorded in decimal, 256. The title is used twice, for creating the
    // chart and as its first call.
    EXPECT_EQ(view.calls, Calls{"create PCR PID 0x0100 256"});
    ASSERT_EQ(view.charts.size(), 1u);
    EXPECT_EQ(view.charts[0]->calls,
              (Calls{"title PCR PID 0x0100", "legend PCR interval (ms)", "legendMin 18", "legendMax 42",
                     "intervals 4", "rangeMin 0", "rangeMax 84", "width 7", "yMax 900", "bin 0 5", "bin 1 900",
                     "bin 2 12", "bin 3 0", "save"}));

    // When the view gives no chart, or there is no view at all, rendering returns false.
    view.refuseCharts = true;
    EXPECT_FALSE(HistogramRenderer(&view).renderHistogram("t", "l", 1, figures));
    EXPECT_FALSE(HistogramRenderer(nullptr).renderHistogram("t", "l", 1, figures));
}

}  // namespace
}  // namespace orv
