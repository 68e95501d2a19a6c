/*
 * Checks how the items of a group are decoded: which tags are items, which attributes their
 * classes read, and what the model keeps. The tests place items under the items attribute of a
 * small application. A sweep pairs tags with element names and model classes. A table of cases
 * then follows programs, variables, links and streams through the ingredient attributes they share
 * and those of their own, and a last test reads typed records back. The classes react differently
 * to an unexpected tag, and many cases turn on that.
 */
#include "engine/mheg5/MhegItemDecoder.h"

#include <gtest/gtest.h>

#include <map>

#include "mheg5/MhegTestSupport.h"

namespace orv::mheg5::test {
namespace {

// An application holding the given items.
Bytes withItems(std::initializer_list<Bytes> items) { return application({ref(1), cons(8, items)}); }
// Carries the same identifier 1 as withItems. An empty list leaves "+items" and its "-", the
// output expected when no item is decoded.
Ops printedItems(const Ops& items) { return framed("application", cat({rootClass(1), {"+items"}, items, {"-"}})); }

// An item tag that is not decoded is dropped in silence, from the output and the model alike.
// Actions and group attributes differ: there an unknown tag prints an element with its number.
TEST(MhegItems, EveryItemTagOpensItsOwnElementOrIsSkipped)
{
    // 17 of the 41 tags tried are decoded. A newly decoded item tag up to 40 needs an entry here
    // with its element name and its model class, or the sweep fails for it.
    const std::map<int, std::pair<std::string, MhegItemClass>> decoded = {
        {9, {"resident-program", MhegItemClass::ResidentProgram}},
        {10, {"remote-program", MhegItemClass::RemoteProgram}},
        {11, {"interchanged-program", MhegItemClass::InterchangedProgram}},
        {15, {"boolean-variable", MhegItemClass::BooleanVariable}},
        {16, {"integer-variable", MhegItemClass::IntegerVariable}},
        {17, {"octet-string-variable", MhegItemClass::OctetStringVariable}},
        {18, {"object-ref-variable", MhegItemClass::ObjectRefVariable}},
        {19, {"content-ref-variable", MhegItemClass::ContentRefVariable}},
        {20, {"link", MhegItemClass::Link}},
        {21, {"stream", MhegItemClass::Stream}},
        {22, {"bitmap", MhegItemClass::Bitmap}},
        {24, {"dynamic-line-art", MhegItemClass::DynamicLineArt}},
        {25, {"rectangle", MhegItemClass::Rectangle}},
        {29, {"text", MhegItemClass::Text}},
        {32, {"slider", MhegItemClass::Slider}},
        {33, {"token-group", MhegItemClass::TokenGroup}},
        {34, {"list-group", MhegItemClass::ListGroup}},
    };
    for (int itemTag = 0; itemTag <= 40; ++itemTag) {
        SCOPED_TRACE(itemTag);
        // The identifier repeats the item's tag, so an item that took over the application's own
        // identifier 1 would be noticed below.
        const Bytes file = withItems({cons(itemTag, {ref(itemTag)})});
        const auto found = decoded.find(itemTag);
        const Ops expected = found == decoded.end()
                                 ? Ops{}
                                 : cat({{"+" + found->second.first}, rootClass(itemTag), {"-"}});
        EXPECT_EQ(decodeOps(file), printedItems(expected));

        const MhegModel model = decodeModel(file);
        ASSERT_EQ(model.group.items.size(), found == decoded.end() ? 0u : 1u);
        // For a skipped tag, found is the end iterator and the item vector is empty, so neither
        // may be read further down.
        if (found == decoded.end()) continue;
        EXPECT_EQ(model.group.items[0].itemClass, found->second.second);
        EXPECT_EQ(model.group.items[0].ingredient.identifier.objectNumber, itemTag);
    }
}

// Tag 70 shows how the classes go on after a foreign element. A resident program passes over it
// and still prints the name that follows; a remote program that already has its name prints no
// connection tag once 70 has come between. A link prints unknown 70 and continues with its effect.
// A stream passes over it in silence, still reads 94, and even takes the ingredient attributes 56
// and 57 after its own. An object-ref variable does not print a 56 that follows its value. An
// integer variable stops at 99, so only its first value, 1, appears.
const std::vector<OutputCase> kItemCases = {
    outputCase("items of classes not decoded print only the items element",
               withItems({cons(12, {ref(1)}), cons(23, {ref(2)}), cons(26), cons(31, {ref(4)})}), printedItems({})),
    outputCase("an item with an empty content", withItems({cons(20)}), printedItems({"+link", "-"})),
    outputCase("boolean variable", withItems({cons(15, {ref(3), boolean(56, false), cons(67, {boolean(true)})})}),
               printedItems(cat({{"+boolean-variable"}, rootClass(3),
                                 {"initially-active=FALSE", "+original-value", "boolean=TRUE", "-", "-"}})),
               true),
    outputCase("a variable stops at an element of tag 99",
               withItems({cons(16, {ref(3), cons(67, {integer(1)}), integer(99, 0), cons(67, {integer(2)})})}),
               printedItems(cat({{"+integer-variable"}, rootClass(3), {"+original-value", "integer=1", "-", "-"}}))),
    outputCase("ingredient attributes, then the variable's values",
               withItems({cons(17, {ref(3), integer(57, 10), cons(58, {octets("inc")}), boolean(59, true),
                                    cons(67, {octets("v")})})}),
               printedItems(cat({{"+octet-string-variable"}, rootClass(3),
                                 {"content-hook=10", "+original-content", "dump included-content=inc", "-",
                                  "shared=TRUE", "+original-value", "dump octetstring=v", "-", "-"}}))),
    outputCase("the ingredient level ends at the first other tag",
               withItems({cons(18, {ref(3), cons(67, {cons(68, {ref(9)})}), boolean(56, false)})}),
               printedItems(cat({{"+object-ref-variable"}, rootClass(3),
                                 {"+original-value", "+object-reference", "internal-reference=9", "-", "-", "-"}}))),
    outputCase("remote program with name, initially-available and connection tag",
               withItems({cons(10, {ref(4), octets(64, "ReturnData"), boolean(65, true), integer(66, 7)})}),
               printedItems(cat({{"+remote-program"}, rootClass(4),
                                 {"dump name=ReturnData", "initially-available=TRUE", "program-connection-tag=7",
                                  "-"}})),
               true),
    outputCase("a program attribute after an element of another tag is still printed",
               withItems({cons(9, {ref(4), integer(70, 1), octets(64, "GCD")})}),
               printedItems(cat({{"+resident-program"}, rootClass(4), {"dump name=GCD", "-"}}))),
    outputCase("a connection tag after an element of another tag is not",
               withItems({cons(10, {ref(4), octets(64, "n"), integer(70, 1), integer(66, 7)})}),
               printedItems(cat({{"+remote-program"}, rootClass(4), {"dump name=n", "-"}}))),
    outputCase("interchanged program with an empty name",
               withItems({cons(11, {ref(4), boolean(56, true), octets(64, "")})}),
               printedItems(cat({{"+interchanged-program"}, rootClass(4),
                                 {"initially-active=TRUE", "dump name=", "-"}}))),
    outputCase("a link condition of two elements",
               withItems({cons(20, {ref(5), cons(62, {ref(6), prim(10, {7})})})}),
               printedItems(cat({{"+link"}, rootClass(5),
                                 {"+link-condition", "+event-source", "internal-reference=6", "-",
                                  "event-type=anchor-fired", "-", "-"}}))),
    outputCase("link conditions of three elements",
               withItems({cons(20, {ref(5), cons(62, {ref(6), prim(10, {16}), integer(3)}),
                                    cons(62, {extRef("g", 6), prim(10, {6}), boolean(true)}),
                                    cons(62, {ref(6), prim(10, {14}), octets("ev")}),
                                    cons(62, {ref(6), prim(10, {0}), null()})})}),
               printedItems(cat({{"+link"}, rootClass(5),
                                 {"+link-condition", "+event-source", "internal-reference=6", "-",
                                  "event-type=counter-trigger", "+event-data", "integer=3", "-", "-"},
                                 {"+link-condition", "+event-source", "dump group-identifier=g", "object-number=6",
                                  "-", "event-type=user-input", "+event-data", "boolean=TRUE", "-", "-"},
                                 {"+link-condition", "+event-source", "internal-reference=6", "-",
                                  "event-type=stream-playing", "+event-data", "dump octetstring=ev", "-", "-"},
                                 {"+link-condition", "+event-source", "internal-reference=6", "-",
                                  "event-type=UNKNOWN", "+event-data", "dump octetstring=", "-", "-"},
                                 {"-"}})),
               true),
    outputCase("a link's effect and an unknown element after its condition",
               withItems({cons(20, {ref(5), boolean(56, false), cons(62, {ref(6), prim(10, {8})}), integer(70, 1),
                                    cons(63, {action(115, {ref(2)})})})}),
               printedItems(cat({{"+link"}, rootClass(5),
                                 {"initially-active=FALSE", "+link-condition", "+event-source", "internal-reference=6",
                                  "-", "event-type=timer-fired", "-", "+unknown 70", "-", "+link-effect", "+activate",
                                  "+target", "+direct-reference", "internal-reference=2", "-", "-", "-", "-", "-"}}))),
    outputCase("stream",
               withItems({cons(21, {ref(6), cons(92, {cons(22, {ref(7)})}), integer(93, 1), integer(70, 1),
                                    integer(94, -1), boolean(56, false), integer(57, 3)})}),
               printedItems(cat({{"+stream"}, rootClass(6),
                                 {"storage=1", "looping=-1", "initially-active=FALSE", "content-hook=3", "-"}})),
               true),
};

// In a link condition the type of the third element decides how event data prints: 3 as an
// integer, TRUE as a boolean, "ev" as an octet string. A NULL is none of these and prints an octet
// string without bytes, while a condition of two elements has no event-data element at all. Event
// types print by name, 7 as anchor-fired and 16 as counter-trigger, but 0 as UNKNOWN. A stream's
// tag 92 prints nothing, not even the item inside it.
TEST(MhegItems, ProgramsVariablesLinksAndStreams) { expectOutputs(kItemCases); }

TEST(MhegItems, ItemsKeepTheirAttributesInTheModel)
{
    const Bytes file = withItems({cons(20, {ref(5), cons(62, {ref(6), prim(10, {8}), integer(4)}),
                                            cons(63, {action(115, {ref(2)}), action(125, {ref(2)})})}),
                                  cons(10, {ref(4), octets(64, "RP"), boolean(65, true)}),
                                  cons(19, {ref(7), cons(67, {octets(69, "/c")})})});
    const MhegModel model = decodeModel(file);
    // Stops here on a wrong count, because the three items are read by index from now on.
    ASSERT_EQ(model.group.items.size(), 3u);
    const auto& link = std::get<MhegLink>(model.group.items[0].record);
    EXPECT_EQ(link.condition.eventSource.objectNumber, 6);
    EXPECT_EQ(link.condition.eventType, 8);
    // The dereference needs a value to be there, which the third element of the condition, 4,
    // supplies. The std::get then checks that it was stored as an integer.
    EXPECT_EQ(std::get<int32_t>(*link.condition.eventData), 4);
    EXPECT_EQ(link.effect.size(), 2u);
    // std::get throws if the item of tag 10 was given a record of another type, so this line
    // checks that choice too.
    const auto& program = std::get<MhegProgram>(model.group.items[1].record);
    EXPECT_EQ(program.name.value, "RP");
    EXPECT_TRUE(program.initiallyAvailable);
    EXPECT_TRUE(model.group.items[1].ingredient.initiallyActive);  // absent: true
    const auto& variable = std::get<MhegVariable>(model.group.items[2].record);
    // For an item of tag 19 the original value is a content reference, here with the string from
    // the element 69 under tag 67.
    EXPECT_EQ(std::get<MhegContentReference>(variable.originalValue).reference.value, "/c");
}

}  // namespace
}  // namespace orv::mheg5::test
