/*
 * Checks how single MHEG-5 values are decoded and printed, without a whole file around them. Most
 * cases are rows of one table: encoded bytes, a callback that joins a decode function to its
 * printer, and the lines expected. printOps reads the element's header, runs the callback on a
 * recording document and returns what was written. The last three tests call decodeParameter,
 * decodeNewTimer and eventTypeName directly and look at their results. Several cases pin down the
 * fallback for an unexpected tag, which is a default such as 0 or FALSE and not an error.
 */
#include "engine/mheg5/MhegValues.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/mheg5/MhegNames.h"
#include "mheg5/MhegTestSupport.h"

namespace orv::mheg5::test {
namespace {

using Print = std::function<void(MhegOutput&, const BerHeader&)>;

// One row of the table. The callback hides the decoded type, so references, colours and contents
// can share one loop. Unlike an OutputCase, a row holds a bare value and does not join the
// fixtures.
struct ValueCase {
    const char* what;
    Bytes element;
    Print print;
    Ops expected;
};

// Bytes must outlive the call to print, because the header refers to the content inside them.
Ops printOps(const Bytes& bytes, const Print& print) {
    MhegRecordingDoc doc;
    MhegOutput out(doc);
    BerHeader element;
    uint32_t total = 0;
    // EXPECT and not ASSERT, because gtest's ASSERT macros need a function that returns void.
    // After a failed read the callback still runs, and the row reports its output too.
    EXPECT_TRUE(readBerHeader(bytes, element, total));
    print(out, element);
    // The recording document faults a leaf outside an element and a second root, so this also
    // checks that each printer opens exactly one element of its own around its values.
    EXPECT_TRUE(doc.balanced());
    return doc.ops();
}

// "X" stands for the element name that a caller chooses, which shows in the expected lines as
// "+X". An octet string in place of a reference prints as the internal reference 0.
const Print kReference = [](MhegOutput& out, const BerHeader& e) {
    MhegObjectReference reference;
    decodeObjectReference(e, reference);
    printObjectReference(out, "X", reference);
};
// Adds a level to what kReference prints: extRef("a", 1) comes out inside direct-reference, and
// indirect(ref(8)) inside indirect-reference.
const Print kGenericObjectReference = [](MhegOutput& out, const BerHeader& e) {
    printGeneric(out, "X", decodeGenericObjectReference(e));
};
// The tag decides, not the content: octets("7") prints 0 and is not parsed as a number. The row
// with -129 needs two content bytes (FF 7F), as one signed byte ends at -128, so it also checks
// sign extension.
const Print kGenericInteger = [](MhegOutput& out, const BerHeader& e) { printGeneric(out, "X", decodeGenericInteger(e)); };
const Print kGenericBoolean = [](MhegOutput& out, const BerHeader& e) { printGeneric(out, "X", decodeGenericBoolean(e)); };
// The dump shows a byte that is not printable as a dot, so "a\x01z" gives a.z. A letter from a to
// f after \x01 would become part of the escape, so take care when changing that literal.
const Print kGenericOctetString = [](MhegOutput& out, const BerHeader& e) {
    printGeneric(out, "X", decodeGenericOctetString(e));
};
// The outer tag selects the kind. With tag 99 the inner integer(5) is ignored and the result is
// the generic integer 0.
const Print kNewVariableValue = [](MhegOutput& out, const BerHeader& e) {
    printNewVariableValue(out, "X", decodeNewVariableValue(e));
};
// This printer takes no name and writes its own element, as do those for contents and original
// values below. Tag 228, which a new variable value accepts, falls back to FALSE here.
const Print kEmulatedEventData = [](MhegOutput& out, const BerHeader& e) {
    printEmulatedEventData(out, decodeEmulatedEventData(e));
};
// Here the child's type decides: an octet string is an absolute colour, printed as hex, and an
// integer is an index. For a new colour the outer tag decides, 231 or 230, and the absolute form
// prints as a dump, so byte 0x10 shows as a dot.
const Print kColour = [](MhegOutput& out, const BerHeader& e) { printColour(out, "X", decodeColour(e)); };
const Print kNewColour = [](MhegOutput& out, const BerHeader& e) { printNewColour(out, "X", decodeNewColour(e)); };
// A sequence is referenced content and a plain octet string is included content. A size or
// priority left out of the sequence prints as 0.
const Print kContent = [](MhegOutput& out, const BerHeader& e) { printContent(out, decodeContent(e)); };
// A size that is absent and one given as NULL print alike, as NULL=null. The integer(1) after the
// size in one row leaves no line in the output.
const Print kNewContent = [](MhegOutput& out, const BerHeader& e) { printNewContent(out, decodeNewContent(e)); };
const Print kOriginalValue = [](MhegOutput& out, const BerHeader& e) { printOriginalValue(out, decodeOriginalValue(e)); };

// The rows copy the Print constants during static initialisation, which runs from top to bottom
// within a file, so those constants have to stay above the table. In the expected lines each "-"
// closes the innermost open element.
const ValueCase kValueCases[] = {
    {"external reference", extRef("abc", 4), kReference, {"+X", "dump group-identifier=abc", "object-number=4", "-"}},
    {"external reference with an empty group identifier", extRef("", 4), kReference,
     {"+X", "dump group-identifier=", "object-number=4", "-"}},
    {"external reference without its object number", seq({octets("g")}), kReference,
     {"+X", "dump group-identifier=g", "object-number=0", "-"}},
    {"internal reference", ref(-3), kReference, {"+X", "internal-reference=-3", "-"}},
    {"a reference of another tag is the internal reference 0", octets("x"), kReference,
     {"+X", "internal-reference=0", "-"}},

    {"generic object reference, direct", extRef("a", 1), kGenericObjectReference,
     {"+X", "+direct-reference", "dump group-identifier=a", "object-number=1", "-", "-"}},
    {"generic object reference, indirect", indirect(ref(8)), kGenericObjectReference,
     {"+X", "+indirect-reference", "internal-reference=8", "-", "-"}},
    {"generic integer of tag 236 holding internal reference 9", indirect(ref(9)), kGenericInteger,
     {"+X", "+indirect-reference", "internal-reference=9", "-", "-"}},
    {"generic integer, direct", integer(-129), kGenericInteger, {"+X", "integer=-129", "-"}},
    {"generic integer of another tag keeps 0", octets("7"), kGenericInteger, {"+X", "integer=0", "-"}},
    {"generic boolean", boolean(true), kGenericBoolean, {"+X", "boolean=TRUE", "-"}},
    {"generic octet string", octets("a\x01z"), kGenericOctetString, {"+X", "dump octetstring=a.z", "-"}},

    {"new variable value of tag 229 with a content reference", cons(229, {octets(69, "cr")}), kNewVariableValue,
     {"+X", "+generic-content-reference", "dump content-reference=cr", "-", "-"}},
    {"new variable value of tag 229, indirect", cons(229, {indirect(ref(2))}), kNewVariableValue,
     {"+X", "+generic-content-reference", "+indirect-reference", "internal-reference=2", "-", "-", "-"}},
    {"new variable value of tag 225", cons(225, {boolean(false)}), kNewVariableValue,
     {"+X", "+generic-boolean", "boolean=FALSE", "-", "-"}},
    {"new variable value of tag 227", cons(227, {octets("s")}), kNewVariableValue,
     {"+X", "+generic-octet-string", "dump octetstring=s", "-", "-"}},
    {"new variable value of tag 228", cons(228, {ref(4)}), kNewVariableValue,
     {"+X", "+generic-object-reference", "+direct-reference", "internal-reference=4", "-", "-", "-"}},
    {"new variable value of another tag is the generic integer 0", cons(99, {integer(5)}), kNewVariableValue,
     {"+X", "+generic-integer", "integer=0", "-", "-"}},

    {"emulated event data of tag 226", cons(226, {integer(6)}), kEmulatedEventData,
     {"+emulated-event-data", "+integer", "integer=6", "-", "-"}},
    {"emulated event data of another tag is FALSE", cons(228, {ref(6)}), kEmulatedEventData,
     {"+emulated-event-data", "+boolean", "boolean=FALSE", "-", "-"}},

    {"absolute colour", cons(39, {octets(Bytes{0x00, 0xFF, 0x00, 0x00})}), kColour,
     {"+X", "hex absolute-colour=0x00,0xFF,0x00,0x00", "-"}},
    {"colour index", cons(39, {integer(12)}), kColour, {"+X", "colour-index=12", "-"}},
    {"new absolute colour", cons(231, {octets(Bytes{0x10})}), kNewColour,
     {"+X", "+new-absolute-colour", "dump octetstring=.", "-", "-"}},
    {"new colour index, indirect", cons(230, {indirect(ref(3))}), kNewColour,
     {"+X", "+new-colour-index", "+indirect-reference", "internal-reference=3", "-", "-", "-"}},

    {"referenced content with only its reference", cons(58, {seq({octets("/a.png")})}), kContent,
     {"+original-content", "+referenced-content", "dump content-reference=/a.png", "content-size=0",
      "content-cache-priority=0", "-", "-"}},
    {"referenced content with size and priority", cons(58, {seq({octets("/a"), integer(1000), integer(9)})}), kContent,
     {"+original-content", "+referenced-content", "dump content-reference=/a", "content-size=1000",
      "content-cache-priority=9", "-", "-"}},
    {"included content", cons(58, {octets("hi")}), kContent, {"+original-content", "dump included-content=hi", "-"}},

    {"new content of tag 16 with a NULL size", seq({octets(69, "/b"), cons(2, {null()})}), kNewContent,
     {"+new-content", "+new-referenced-content", "+generic-content-reference", "dump content-reference=/b", "-",
      "+new-content-size", "NULL=null", "-", "-", "-"}},
    {"new content of tag 16 without a size", seq({octets(69, "/b")}), kNewContent,
     {"+new-content", "+new-referenced-content", "+generic-content-reference", "dump content-reference=/b", "-",
      "+new-content-size", "NULL=null", "-", "-", "-"}},
    {"new content of tag 16 with a size", seq({octets(69, "/b"), cons(2, {integer(77)}), integer(1)}), kNewContent,
     {"+new-content", "+new-referenced-content", "+generic-content-reference", "dump content-reference=/b", "-",
      "+new-content-size", "+content-size", "integer=77", "-", "-", "-", "-"}},
    {"new included content", octets("abc"), kNewContent,
     {"+new-content", "+new-included-content", "dump octetstring=abc", "-", "-"}},
    {"new included content, indirect", indirect(ref(5)), kNewContent,
     {"+new-content", "+new-included-content", "+indirect-reference", "internal-reference=5", "-", "-", "-"}},

    {"original value: object reference", cons(67, {cons(68, {extRef("g", 1)})}), kOriginalValue,
     {"+original-value", "+object-reference", "dump group-identifier=g", "object-number=1", "-", "-"}},
    {"original value: content reference", cons(67, {octets(69, "c")}), kOriginalValue,
     {"+original-value", "dump content-reference=c", "-"}},
    {"original value: integer", cons(67, {integer(-1)}), kOriginalValue, {"+original-value", "integer=-1", "-"}},
    {"original value: octet string", cons(67, {octets("")}), kOriginalValue,
     {"+original-value", "dump octetstring=", "-"}},
    {"original value of another tag is FALSE", cons(67, {null()}), kOriginalValue,
     {"+original-value", "boolean=FALSE", "-"}},
};

TEST(MhegValuePrinters, PrintEachTypeInItsNames)
{
    for (const ValueCase& c : kValueCases) {
        // Names the row in a failure message, since all rows share the same EXPECT line.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(printOps(c.element, c.print), c.expected);
    }
}

// The return value tells whether the element is a parameter at all. Tag 226 is accepted; tag 230
// holds the same integer but belongs to the new colour index, and is refused.
TEST(MhegValuePrinters, ParametersAreOnlyTheNewValueTags)
{
    MhegParameter parameter;
    const Bytes ok = cons(226, {integer(1)});
    const Bytes other = cons(230, {integer(1)});
    BerHeader element;
    uint32_t total = 0;
    ASSERT_TRUE(readBerHeader(ok, element, total));
    EXPECT_TRUE(decodeParameter(element, parameter));
    ASSERT_TRUE(readBerHeader(other, element, total));
    EXPECT_FALSE(decodeParameter(element, parameter));
}

// The two fields carry no tags of their own: the first child is the value and the second says
// whether the time is absolute.
TEST(MhegValuePrinters, NewTimerTakesItsValuesByPosition)
{
    const Bytes timer = seq({integer(5000), boolean(true)});
    BerHeader element;
    uint32_t total = 0;
    ASSERT_TRUE(readBerHeader(timer, element, total));
    const MhegNewTimer decoded = decodeNewTimer(element);
    EXPECT_EQ(decoded.value.direct, 5000);
    EXPECT_TRUE(decoded.absoluteTime.direct);

    // The same integer under tag 2 instead of a sequence is not looked into, so the value stays 0
    // and not 5000.
    const Bytes notASequence = cons(2, {integer(5000)});
    ASSERT_TRUE(readBerHeader(notASequence, element, total));
    EXPECT_EQ(decodeNewTimer(element).value.direct, 0);
}

TEST(MhegEventTypes, NamesOneToThirtyOneAndUnknownOtherwise)
{
    // 0 and 32 lie just outside the range and -1 checks that a negative type is caught as well.
    // The names at 1, 8 and 31 would expose a list shifted by one.
    EXPECT_STREQ(eventTypeName(0), "UNKNOWN");
    EXPECT_STREQ(eventTypeName(1), "is-available");
    EXPECT_STREQ(eventTypeName(8), "timer-fired");
    EXPECT_STREQ(eventTypeName(31), "engine-event");
    EXPECT_STREQ(eventTypeName(32), "UNKNOWN");
    EXPECT_STREQ(eventTypeName(-1), "UNKNOWN");
    // Finds gaps inside the range, which the single checks above would miss; the type is streamed
    // so that a failure shows which one.
    for (int32_t type = 1; type <= 31; ++type) EXPECT_STRNE(eventTypeName(type), "UNKNOWN") << type;
}

}  // namespace
}  // namespace orv::mheg5::test
