/*
 * Pins how the actions under an on-start-up attribute are decoded, both as operations written to a
 * document and as entries kept in the model. Helpers wrap hand-built BER actions in a small
 * application and wrap the expected operations to match, so a case states only what its actions
 * add. A sweep over tag numbers sorts them into printed, skipped and unknown; a table then checks
 * how parameters are read by position, and a last test reads typed arguments back from the model.
 * In the expected lists "+name" opens an element, "-" closes the innermost open one, and other
 * entries are values.
 */
#include "engine/mheg5/MhegActionDecoder.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "mheg5/MhegTestSupport.h"

namespace orv::mheg5::test {
namespace {

// An application whose on-start-up holds the given actions.
Bytes onStartUp(std::initializer_list<Bytes> actions) { return application({ref(1), cons(5, actions)}); }
// Mirrors onStartUp: rootClass(1) answers the ref(1) there, so the identifier must change in both.
// With no actions the result still holds "+on-start-up" and its "-", which is what a file whose
// actions are all skipped has to print.
Ops printedOnStartUp(const Ops& actions) {
    return framed("application", cat({rootClass(1), {"+on-start-up"}, actions, {"-"}}));
}

// The actions that print, by tag, in the names of ISO/IEC 13522-5's ElementaryAction.
const std::map<int, std::string> kPrintedActions = {
    {115, "activate"},
    {116, "add"},
    {117, "add-item"},
    {118, "append"},
    {119, "bring-to-front"},
    {120, "call"},
    {121, "call-action-slot"},
    {122, "clear"},
    {123, "clone"},
    {125, "deactivate"},
    {126, "del-item"},
    {128, "deselect-item"},
    {129, "divide"},
    {130, "draw-arc"},
    {133, "draw-polygon"},
    {137, "fork"},
    {138, "get-availability-status"},
    {139, "get-box-size"},
    {140, "get-cell-item"},
    {142, "get-engine-support"},
    {145, "get-first-item"},
    {148, "get-item-status"},
    {154, "get-list-item"},
    {155, "get-list-size"},
    {158, "get-position"},
    {159, "get-running-status"},
    {162, "get-text-content"},
    {163, "get-text-data"},
    {164, "get-token-position"},
    {166, "launch"},
    {167, "lock-screen"},
    {168, "modulo"},
    {169, "move"},
    {170, "move-to"},
    {171, "multiply"},
    {173, "preload"},
    {174, "put-before"},
    {175, "put-behind"},
    {176, "quit"},
    {177, "read-persistent"},
    {178, "run"},
    {179, "scale-bitmap"},
    {180, "scale-video"},
    {181, "scroll-items"},
    {183, "select-item"},
    {184, "send-event"},
    {185, "send-to-back"},
    {186, "set-box-size"},
    {193, "set-data"},
    {195, "set-fill-colour"},
    {196, "set-first-item"},
    {201, "set-line-colour"},
    {203, "set-line-width"},
    {207, "set-position"},
    {208, "set-slider-value"},
    {210, "set-timer"},
    {211, "set-transparency"},
    {212, "set-variable"},
    {214, "spawn"},
    {215, "step"},
    {216, "stop"},
    {217, "store-persistent"},
    {218, "subtract"},
    {219, "test-variable"},
    {221, "toggle-item"},
    {222, "transition-to"},
    {223, "unload"},
    {224, "unlock-screen"},
};

// Tags that are passed over in silence, with no operation and no entry in the model. An unknown
// tag differs, because it prints an element naming its number. 200 stands in neither list although
// it lies between 115 and 224, so 68 printed tags, 41 skipped ones and this one make up the 110
// tags of that range.
const std::set<int> kSkippedActions = {124, 127, 131, 132, 134, 135, 136, 141, 143, 144, 146, 147, 149, 150,
                                       151, 152, 153, 156, 157, 160, 161, 165, 172, 182, 187, 188, 189, 190,
                                       191, 192, 194, 197, 198, 199, 202, 204, 205, 206, 209, 213, 220};

// Gives each tag nothing but the reference 7, so a printed action has to come out as its name
// around the target, without empty elements for the parameters that are not there. The action
// call, for instance, prints a parameter list in other cases but must not open "+parameters" here.
TEST(MhegActions, EveryActionTagWithOnlyATarget)
{
    // A map or set built from a list drops a repeated key without a word, so a tag entered twice
    // would shrink the container. The two counts catch that, and both have to be changed when a
    // tag moves from one list to the other.
    ASSERT_EQ(kPrintedActions.size(), 68u);
    ASSERT_EQ(kSkippedActions.size(), 41u);
    // Runs past both ends of the known range: 100 to 114 and 225 to 240 give 31 unknown tags,
    // which with 200, the 68 printed and the 41 skipped make 141 rounds.
    for (int actionTag = 100; actionTag <= 240; ++actionTag) {
        // Adds the tag to any failure message of this round, since the checks below are the same
        // for all tags.
        SCOPED_TRACE(actionTag);
        const Bytes file = onStartUp({action(actionTag, {ref(7)})});
        Ops expected;
        // The number of actions the model should hold. It stays 0 for an unknown tag too: such an
        // action shows in the output but leaves no entry in the model.
        size_t kept = 0;
        if (const auto printed = kPrintedActions.find(actionTag); printed != kPrintedActions.end()) {
            expected = cat({{"+" + printed->second}, target(7), {"-"}});
            kept = 1;
        } else if (kSkippedActions.count(actionTag) == 0) {
            expected = {"+unknown " + std::to_string(actionTag), "-"};  // 200 and every tag outside 115 to 224
        }
        // For a skipped tag the expected list is still empty here, so only the on-start-up element
        // around it may appear.
        EXPECT_EQ(decodeOps(file), printedOnStartUp(expected));

        const MhegModel model = decodeModel(file);
        // ASSERT leaves the whole test at the first wrong size, so element 0 is read below only
        // when the vector has one. The comparison of operations above uses EXPECT and lets the
        // sweep go on.
        ASSERT_EQ(model.group.onStartUp.size(), kept);
        if (kept == 1) {
            EXPECT_EQ(model.group.onStartUp[0].tag, actionTag);
        }
    }
}

// Arguments are taken by position, and those missing at the end are not printed: draw-arc with a
// target and 10 prints x as 10 and stops. Defaults appear only inside a parameter that is present.
// So set-timer with the elements 1 and 2 prints no new-timer, while a third element holding just
// 500 prints that timer value and an absolute-time of FALSE. Likewise, referenced content without
// a size prints a NULL size. The tag of a generic value picks its kind: 225 is a boolean, 226 an
// integer, 227 an octet string. For colours, 230 gives an index and 231 an absolute colour.
const std::vector<OutputCase> kActionCases = {
    outputCase("unknown tags print, skipped tags do not",
               onStartUp({action(124, {ref(1)}), action(200, {ref(1)}), action(999, {ref(1)})}),
               printedOnStartUp({"+unknown 200", "-", "+unknown 999", "-"})),
    outputCase("an action with an empty content", onStartUp({action(176, {})}), printedOnStartUp({"+quit", "-"})),
    outputCase("parameters the content does not hold print nothing", onStartUp({action(130, {ref(1), integer(10)})}),
               printedOnStartUp(cat({{"+draw-arc"}, target(1), genericInteger("x", 10), {"-"}}))),
    outputCase("draw-arc",
               onStartUp({action(130, {ref(1), integer(1), integer(2), integer(3), integer(4), integer(5), integer(6),
                                       integer(7)})}),
               printedOnStartUp(cat({{"+draw-arc"}, target(1), genericInteger("x", 1), genericInteger("y", 2),
                                     genericInteger("ellipse-width", 3), genericInteger("ellipse-height", 4),
                                     genericInteger("start-angle", 5), genericInteger("arc-angle", 6), {"-"}})),
               true),
    outputCase("call with one tag-226 parameter",
               onStartUp({action(120, {ref(1), ref(2), seq({cons(226, {integer(5)})})})}),
               printedOnStartUp(cat({{"+call"}, target(1), reference("call-succeeded", 2),
                                     {"+parameters", "+parameter", "+generic-integer", "integer=5", "-", "-", "-"},
                                     {"-"}}))),
    outputCase("fork skips what is no parameter",
               onStartUp({action(137, {ref(1), ref(2),
                                        seq({cons(225, {boolean(true)}), integer(3), cons(227, {octets("p")})})})}),
               printedOnStartUp(cat({{"+fork"}, target(1), reference("fork-succeeded", 2),
                                     {"+parameters", "+parameter", "+generic-boolean", "boolean=TRUE", "-", "-",
                                      "+parameter", "+generic-octet-string", "dump octetstring=p", "-", "-", "-"},
                                     {"-"}})),
               true),
    outputCase("a parameter list that is no SEQUENCE", onStartUp({action(120, {ref(1), ref(2), cons(5, {})})}),
               printedOnStartUp(cat({{"+call"}, target(1), reference("call-succeeded", 2), {"+parameters", "-"},
                                     {"-"}}))),
    outputCase("read-persistent",
               onStartUp({action(177, {ref(1), ref(2), seq({ref(3), extRef("g", 4), octets("x")}), octets("ram://f")})}),
               printedOnStartUp(cat({{"+read-persistent"}, target(1), reference("read-succeeded", 2),
                                     {"+out-variables"}, reference("object", 3),
                                     {"+object", "dump group-identifier=g", "object-number=4", "-", "-"},
                                     {"+in-file-name", "dump octetstring=ram://f", "-"}, {"-"}})),
               true),
    outputCase("store-persistent",
               onStartUp({action(217, {ref(1), ref(2), seq({ref(3)}), octets("ram://f")})}),
               printedOnStartUp(cat({{"+store-persistent"}, target(1), reference("store-succeeded", 2),
                                     {"+in-variables"}, reference("object", 3), {"-"},
                                     {"+out-file-name", "dump octetstring=ram://f", "-"}, {"-"}}))),
    outputCase("send-event with three elements",
               onStartUp({action(184, {ref(1), ref(2), prim(10, {8})})}),
               printedOnStartUp(cat({{"+send-event"}, target(1),
                                     {"+emulated-event-source", "+direct-reference", "internal-reference=2", "-", "-",
                                      "emulated-event-type=timer-fired"},
                                     {"-"}}))),
    outputCase("send-event with four elements",
               onStartUp({action(184, {ref(1), ref(2), prim(10, {40}), cons(226, {integer(3)})})}),
               printedOnStartUp(cat({{"+send-event"}, target(1),
                                     {"+emulated-event-source", "+direct-reference", "internal-reference=2", "-", "-",
                                      "emulated-event-type=UNKNOWN", "+emulated-event-data", "+integer", "integer=3",
                                      "-", "-"},
                                     {"-"}})),
               true),
    outputCase("set-timer with two elements", onStartUp({action(210, {ref(1), integer(2)})}),
               printedOnStartUp(cat({{"+set-timer"}, target(1), genericInteger("timer-id", 2), {"-"}}))),
    outputCase("set-timer with a timer value only", onStartUp({action(210, {ref(1), integer(2), seq({integer(500)})})}),
               printedOnStartUp(cat({{"+set-timer"}, target(1), genericInteger("timer-id", 2),
                                     {"+new-timer"}, genericInteger("timer-value", 500),
                                     {"+absolute-time", "boolean=FALSE", "-", "-"}, {"-"}})),
               true),
    outputCase("get-box-size names begin with a blank", onStartUp({action(139, {ref(1), ref(2), ref(3)})}),
               printedOnStartUp(cat({{"+get-box-size"}, target(1), reference(" x-box-size-var", 2),
                                     reference(" y-box-size-var", 3), {"-"}}))),
    outputCase("clone, get-list-size and get-position", onStartUp({action(123, {ref(1), ref(2)}),
                                                                   action(155, {ref(1), ref(3)}),
                                                                   action(158, {ref(1), ref(4), ref(5)})}),
               printedOnStartUp(cat({{"+clone"}, target(1), reference("clone-ref-var", 2), {"-"},
                                     {"+get-list-size"}, target(1), reference("size-var", 3), {"-"},
                                     {"+get-position"}, target(1), reference("x-position-var", 4),
                                     reference("y-position-var", 5), {"-"}}))),
    outputCase("transition-to reads only its target",
               onStartUp({action(222, {ref(1), integer(5), integer(6), ref(9)})}),
               printedOnStartUp(cat({{"+transition-to"}, target(1), {"-"}}))),
    outputCase("draw-polygon reads only its target", onStartUp({action(133, {ref(1), seq({seq({integer(1)})})})}),
               printedOnStartUp(cat({{"+draw-polygon"}, target(1), {"-"}}))),
    outputCase("set-data with included and referenced content",
               onStartUp({action(193, {ref(1), octets("abc")}), action(193, {ref(1), seq({octets(69, "/r")})})}),
               printedOnStartUp(cat({{"+set-data"}, target(1),
                                     {"+new-content", "+new-included-content", "dump octetstring=abc", "-", "-", "-"},
                                     {"+set-data"}, target(1),
                                     {"+new-content", "+new-referenced-content", "+generic-content-reference",
                                      "dump content-reference=/r", "-", "+new-content-size", "NULL=null", "-", "-",
                                      "-", "-"}}))),
    outputCase("set-fill-colour and set-line-colour",
               onStartUp({action(195, {ref(1), cons(230, {integer(3)})}),
                          action(201, {ref(1), cons(231, {octets(Bytes{0x01, 0x02, 0x03, 0x00})})})}),
               printedOnStartUp(cat({{"+set-fill-colour"}, target(1),
                                     {"+new-fill-colour", "+new-colour-index", "integer=3", "-", "-", "-"},
                                     {"+set-line-colour"}, target(1),
                                     {"+new-line-colour", "+new-absolute-colour", "dump octetstring=....", "-", "-",
                                      "-"}}))),
    outputCase("set-variable with an indirect target",
               onStartUp({action(212, {indirect(ref(4)), cons(226, {integer(1)})})}),
               printedOnStartUp({"+set-variable", "+target", "+indirect-reference", "internal-reference=4", "-", "-",
                                 "+new-variable-value", "+generic-integer", "integer=1", "-", "-", "-"})),
    outputCase("test-variable", onStartUp({action(219, {ref(1), integer(3), cons(227, {octets("s")})})}),
               printedOnStartUp(cat({{"+test-variable"}, target(1), genericInteger("operator", 3),
                                     {"+comparison-value", "+generic-octet-string", "dump octetstring=s", "-", "-"},
                                     {"-"}}))),
    outputCase("add-item and get-engine-support",
               onStartUp({action(117, {ref(1), integer(2), ref(3)}), action(142, {ref(1), octets("UKEngineProfile1"),
                                                                                   ref(4)})}),
               printedOnStartUp(cat({{"+add-item"}, target(1), genericInteger("item-index", 2),
                                     {"+visible-reference", "+direct-reference", "internal-reference=3", "-", "-"},
                                     {"-"}, {"+get-engine-support"}, target(1),
                                     {"+feature", "dump octetstring=UKEngineProfile1", "-"}, reference("answer", 4),
                                     {"-"}}))),
    outputCase("a malformed parameter ends only its own decoding",
               onStartUp({action(207, {ref(1), cons(236, {Bytes{0x83, 0x05, 0x01}}), integer(9)})}),
               printedOnStartUp(cat({{"+set-position"}, target(1),
                                     {"+new-x-position", "+indirect-reference", "internal-reference=0", "-", "-"},
                                     genericInteger("new-y-position", 9), {"-"}}))),
};

// Several cases show how far a bad or surplus element reaches. In a fork's list the bare integer
// between the tags 225 and 227 is passed over and both parameters print. A call whose third
// element is not a SEQUENCE still opens and closes an empty parameters element. In set-position
// the content of tag 236 claims five bytes where one follows, so the x position prints as the
// indirect reference 0; decoding resumes after that parameter's own end, and 9 still becomes the y
// position. Event type 40 in send-event prints UNKNOWN, and the event data after it is still read.
TEST(MhegActions, ParametersPrintByPositionInTheirNames) { expectOutputs(kActionCases); }

// Printed output alone does not show what is stored, so this test looks at the arguments
// themselves. They stay in file order with the target at index 0, which is why the checks below
// start at index 1.
TEST(MhegActions, ActionsKeepTheirParametersInTheModel)
{
    const Bytes file = onStartUp({action(120, {ref(1), ref(2), seq({cons(226, {integer(5)}), cons(229, {octets(69, "c")})})}),
                                  action(184, {ref(1), ref(2), prim(10, {8}), cons(225, {boolean(true)})})});
    const MhegModel model = decodeModel(file);
    ASSERT_EQ(model.group.onStartUp.size(), 2u);

    // This is a reference into model, so model has to be a named variable that lives at least as
    // long.
    const MhegAction& call = model.group.onStartUp[0];
    EXPECT_EQ(call.tag, 120);
    ASSERT_EQ(call.arguments.size(), 3u);
    // An argument holds one of several types, and std::get throws if it holds another. Reading it
    // this way therefore checks the stored type as well as the value.
    EXPECT_EQ(std::get<MhegObjectReference>(call.arguments[1]).objectNumber, 2);
    const auto& parameters = std::get<MhegParameterList>(call.arguments[2]);
    ASSERT_EQ(parameters.size(), 2u);
    // Tag 226 leads to a generic integer with its 5 in direct, and tag 229 below to a generic
    // content reference whose string comes from the element 69 inside it.
    EXPECT_EQ(std::get<MhegGenericInteger>(parameters[0]).direct, 5);
    EXPECT_EQ(std::get<MhegGenericContentReference>(parameters[1]).direct.reference.value, "c");

    const MhegAction& sendEvent = model.group.onStartUp[1];
    ASSERT_EQ(sendEvent.arguments.size(), 4u);
    // The model keeps the number of the event type; the name timer-fired for 8 appears only in the
    // printed form.
    EXPECT_EQ(std::get<int32_t>(sendEvent.arguments[2]), 8);
    // Two choices are nested here: the fourth argument is event data, and tag 225 makes that a
    // generic boolean. Each std::get checks one of them.
    EXPECT_TRUE(std::get<MhegGenericBoolean>(std::get<MhegEmulatedEventData>(sendEvent.arguments[3])).direct);
}

}  // namespace
}  // namespace orv::mheg5::test
