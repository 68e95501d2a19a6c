/*
 * Builds small MHEG-5 scenes byte by byte and checks what the decoder makes of them. Tables pair
 * each encoded scene with the print expected from it, and two table-driven tests hand these pairs
 * to expectOutputs. The last test decodes entries of the group table again and inspects the
 * resulting model, which covers what the print does not show, such as list positions. Many inputs
 * hold misplaced or out-of-range attributes on purpose, so the tables also fix where decoding
 * stops and what it skips.
 */
#include "engine/mheg5/MhegVisibleDecoder.h"

#include <gtest/gtest.h>

#include "mheg5/MhegTestSupport.h"

namespace orv::mheg5::test {
namespace {

// A scene holding the given items.
Bytes sceneWithItems(std::initializer_list<Bytes> items) { return scene({ref(1), cons(8, items)}); }
// Wraps the expected item lines in what sceneWithItems adds around the encoded ones: rootClass(1)
// answers its ref(1), and the last "-" closes "+items". An entry starting with "+" opens a node
// that a later "-" must close, so each item has to bring its own closing "-".
Ops printedSceneItems(const Ops& items) { return framed("scene", cat({rootClass(1), {"+items"}, items, {"-"}})); }
// Expected print of action(115, {ref(targetNumber)}). The deactivate of tag 125 is spelled out in
// the tables instead.
Ops activate(int targetNumber) { return cat({{"+activate"}, target(targetNumber), {"-"}}); }

// Often placed after a misplaced attribute as a probe: if the box size is printed, the decoder
// went on past that attribute; if not, it stopped there. These constants must stay above the
// tables, because objects at namespace scope in one file are initialised from top to bottom.
const Bytes kBoxSize = cons(76, {integer(100), integer(50)});
const Ops kBoxSizePrinted = {"+original-box-size", "x-length=100", "y-length=50", "-"};
// Tiling (79): an attribute of a bitmap only.
const Bytes kForeign = boolean(79, true);

// Attributes print in input order and may repeat: line styles 2 and 7 give "dashed" and then
// "UNKNOWN", the text for a value outside the known ones. The classes differ on a foreign
// attribute. Rectangle and dynamic line art end there, so whatever follows kForeign is missing
// from their print, while bitmap, text and slider skip it and still print kBoxSize. In the bitmap
// the foreign one is the line style, tag 83, and its empty palette reference prints as 0. In the
// text, tags 86, 89 and 90 leave no line.
const std::vector<OutputCase> kVisibleCases = {
    outputCase("rectangle line styles",
               sceneWithItems({cons(25, {ref(2), boolean(81, true), integer(82, 3), integer(83, 2), integer(83, 7),
                                         cons(84, {integer(1)}), cons(85, {octets(Bytes{0x10, 0x20, 0x30, 0x00})}),
                                         kBoxSize, cons(77, {integer(10), integer(20)}), cons(78, {ref(9)})})}),
               printedSceneItems(cat({{"+rectangle"}, rootClass(2),
                                      {"bordered-bounding-box=TRUE", "original-line-width=3",
                                       "original-line-style=dashed", "original-line-style=UNKNOWN",
                                       "+original-ref-line-colour", "colour-index=1", "-",
                                       "+original-ref-fill-colour", "hex absolute-colour=0x10,0x20,0x30,0x00", "-"},
                                      kBoxSizePrinted,
                                      {"+original-position", "x-position=10", "y-position=20", "-",
                                       "+original-palette-ref", "internal-reference=9", "-", "-"}})),
               true),
    outputCase("a rectangle stops at an unexpected attribute",
               sceneWithItems({cons(25, {ref(2), integer(83, 1), kForeign, kBoxSize})}),
               printedSceneItems(cat({{"+rectangle"}, rootClass(2), {"original-line-style=solid", "-"}}))),
    outputCase("a dynamic line art stops there too",
               sceneWithItems({cons(24, {ref(2), kBoxSize, kForeign, integer(83, 3)})}),
               printedSceneItems(cat({{"+dynamic-line-art"}, rootClass(2), kBoxSizePrinted, {"-"}}))),
    outputCase("bitmap",
               sceneWithItems({cons(22, {ref(3), integer(57, 4), cons(58, {seq({octets("/b.png")})}), boolean(79, true),
                                         integer(80, 50), integer(83, 1), cons(78, {}), kBoxSize})}),
               printedSceneItems(cat({{"+bitmap"}, rootClass(3),
                                      {"content-hook=4", "+original-content", "+referenced-content",
                                       "dump content-reference=/b.png", "content-size=0", "content-cache-priority=0",
                                       "-", "-", "tiling=TRUE"},
                                      {"+original-palette-ref", "internal-reference=0", "-"}, kBoxSizePrinted,
                                      {"-"}})),
               true),
    outputCase("text",
               sceneWithItems({cons(29, {ref(4), integer(38, 1), cons(39, {integer(2)}), cons(41, {integer(3)}),
                                         octets(43, "\x01\x02"), cons(86, {octets("font")}), integer(87, 3),
                                         integer(88, 9), integer(89, 1), integer(90, 1), boolean(91, true),
                                         kForeign, kBoxSize, boolean(59, false)})}),
               printedSceneItems(cat({{"+text"}, rootClass(4),
                                      {"character-set=1", "+background-colour", "colour-index=2", "-", "+text-colour",
                                       "colour-index=3", "-", "hex font-attributes=0x01,0x02",
                                       "horizontal-justification=centre", "vertical-justification=UNKNOWN",
                                       "text-wrapping=TRUE"},
                                      kBoxSizePrinted, {"shared=FALSE", "-"}})),
               true),
    outputCase("slider",
               sceneWithItems({cons(32, {ref(5), cons(50, {integer(4)}), integer(102, 4), integer(103, 100),
                                         integer(104, 0), integer(105, 10), integer(106, 5), integer(107, 2),
                                         integer(108, 2), integer(108, 0), integer(102, 9), kForeign, kBoxSize})}),
               printedSceneItems(cat({{"+slider"}, rootClass(5),
                                      {"+slider-ref-colour", "colour-index=4", "-", "orientation=down", "max-value=100",
                                       "min-value=0", "initial-value=10", "initial-portion=5", "step-size=2",
                                       "slider-style=thermometer", "slider-style=UNKNOWN", "orientation=UNKNOWN"},
                                      kBoxSizePrinted, {"-"}})),
               true),
};

TEST(MhegVisibles, PrintTheirAttributes) { expectOutputs(kVisibleCases); }

// Two slots under tag 72: the first holds two actions, activate 2 and deactivate 3, and the second
// is NULL. Only the first gets an "+action-slots" node in the expected print.
const Bytes kTwoSlots = cons(72, {seq({action(115, {ref(2)}), action(125, {ref(3)})}), null()});

// The model test below picks entries 1 and 2 by index, so a new case belongs at the end. In entry
// 1 the stray integer(3) between the token group items is passed over, and so is the NULL slot of
// item 8. Nothing after the first kTwoSlots is printed, neither integer(73, 1) nor the second
// copy. In entry 2 the positions of tag 73 and the trailing integer(57, 1) leave no line.
const std::vector<OutputCase> kGroupCases = {
    outputCase("no-token action slots, one of two actions and one NULL", sceneWithItems({cons(33, {ref(6), kTwoSlots})}),
               printedSceneItems(cat({{"+token-group"}, rootClass(6), {"+no-token-action-slots", "+action-slots"},
                                      activate(2),
                                      {"+deactivate", "+target", "+direct-reference", "internal-reference=3", "-",
                                       "-", "-"},
                                      {"-", "-", "-"}}))),
    outputCase("token group with movement table and items",
               sceneWithItems({cons(33, {ref(6), boolean(56, false),
                                         cons(70, {seq({integer(1), integer(2)}), seq({integer(-1)})}),
                                         cons(71, {seq({ref(7)}), integer(3), seq({ref(8), seq({null(),
                                                                                        seq({action(115, {ref(9)})})})})}),
                                         kTwoSlots, integer(73, 1), kTwoSlots})}),
               printedSceneItems(cat({{"+token-group"}, rootClass(6),
                                      {"initially-active=FALSE", "+movement-table", "+movement", "integer=1",
                                       "integer=2", "-", "+movement", "integer=-1", "-", "-"},
                                      {"+token-group-items", "+token-group-item"}, reference("a-visible", 7), {"-"},
                                      {"+token-group-item"}, reference("a-visible", 8), {"+action-slots"}, activate(9),
                                      {"-", "-", "-"},
                                      {"+no-token-action-slots", "+action-slots"}, activate(2),
                                      {"+deactivate", "+target", "+direct-reference", "internal-reference=3", "-",
                                       "-", "-", "-", "-"},
                                      {"-"}})),
               true),
    outputCase("list group",
               sceneWithItems({cons(34, {ref(7), cons(70, {seq({integer(1)})}),
                                         cons(73, {seq({integer(0), integer(0)}), seq({integer(0), integer(40)})}),
                                         boolean(74, true), boolean(75, false), integer(57, 1)})}),
               printedSceneItems(cat({{"+list-group"}, rootClass(7),
                                      {"+movement-table", "+movement", "integer=1", "-", "-", "wrap-around=TRUE",
                                       "multiple-selection=FALSE", "-"}})),
               true),
};

TEST(MhegTokenAndListGroups, PrintTablesItemsAndActionSlots) { expectOutputs(kGroupCases); }

TEST(MhegTokenAndListGroups, KeepSlotsMovementsAndPositions)
{
    MhegRecordingDoc doc(false);
    MhegOutput out(doc);
    MhegModel model;
    // The list group goes first so that leftovers would show: without clearing, the model would
    // hold two items, and the first would be a list group, on which the std::get below throws.
    decodeInterchangedObject(out, kGroupCases[2].file, model);
    decodeInterchangedObject(out, kGroupCases[1].file, model);  // starts again from a cleared model
    // ASSERT rather than EXPECT wherever an index follows, since it leaves the test before an
    // element that does not exist is read.
    ASSERT_EQ(model.group.items.size(), 1u);
    // Refers into model, so model must not be decoded into again while tokenGroup is in use.
    const auto& tokenGroup = std::get<MhegTokenGroup>(model.group.items[0].record);
    ASSERT_EQ(tokenGroup.movementTable.size(), 2u);
    EXPECT_EQ(tokenGroup.movementTable[0], (std::vector<int32_t>{1, 2}));
    // The items with references 7 and 8; the integer between them makes no item.
    ASSERT_EQ(tokenGroup.items.size(), 2u);
    EXPECT_TRUE(tokenGroup.items[0].actionSlots.empty());
    ASSERT_EQ(tokenGroup.items[1].actionSlots.size(), 1u);  // the NULL slot is not kept
    // One slot, although the input holds kTwoSlots twice and each copy ends in a NULL.
    ASSERT_EQ(tokenGroup.noTokenActionSlots.size(), 1u);
    EXPECT_EQ(tokenGroup.noTokenActionSlots[0].size(), 2u);

    // Kept in a named object because listGroup refers into it.
    const MhegModel listModel = decodeModel(kGroupCases[2].file);
    const auto& listGroup = std::get<MhegListGroup>(listModel.group.items.at(0).record);
    // Only the model shows the positions, here (0, 0) and (0, 40).
    ASSERT_EQ(listGroup.positions.size(), 2u);
    EXPECT_EQ(listGroup.positions[1].second, 40);
    EXPECT_TRUE(listGroup.wrapAround);
}

}  // namespace
}  // namespace orv::mheg5::test
