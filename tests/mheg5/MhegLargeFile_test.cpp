// Files with everything in them: every item class and every action tag with parameters, repeated
// attributes, and lists longer than a 16-bit count. They decode balanced and their models release
// to nothing (LeakSanitizer checks what the containers free).

#include <gtest/gtest.h>

#include "mheg5/MhegTestSupport.h"

namespace orv::mheg5::test {
namespace {

// Each tag gets the same mixed list (references, integers, a sequence holding a value of tag 226,
// an octet string), so actions that take different parameters all find something to decode or pass
// over. The loop yields 224 - 115 + 1 = 110 actions.
Bytes everyActionTag() {
    Bytes actions;
    for (uint32_t actionTag = 115; actionTag <= 224; ++actionTag) {
        actions = cat({actions, action(actionTag, {ref(1), integer(2), ref(3), seq({cons(226, {integer(4)})}),
                                                   octets("f"), integer(6), integer(7)})});
    }
    return cat({actions, action(999, {ref(1)})});
}

// Returns the items back to back without a wrapper; the caller puts them in the element of tag 8.
// Order and number matter: the test reads index 8 as the link (tag 20) and expects 17 items. Some
// attributes come twice, such as tag 67 in the items of tags 15 and 17, so decoding meets a field
// that is already filled.
Bytes everyItemClass() {
    const Bytes box = cons(76, {integer(720), integer(576)});
    const Bytes position = cons(77, {integer(0), integer(0)});
    // Two entries: a list of two actions, then NULL. The item of tag 33 uses it as well as the
    // link below, where it stands among the effect's actions without being one.
    const Bytes slots = seq({seq({action(115, {ref(2)}), action(210, {ref(2), integer(1), seq({integer(40)})})}),
                             null()});
    return cat({
        cons(9, {ref(10), boolean(56, true), octets(64, "GetCurrentDate"), boolean(65, true), octets(64, "GCD")}),
        cons(10, {ref(11), integer(57, 1), octets(64, "RP"), integer(66, 3), integer(66, 4)}),
        cons(11, {ref(12), cons(58, {octets("code")}), boolean(59, true), octets(64, "IP")}),
        cons(15, {ref(13), cons(67, {boolean(true)}), cons(67, {boolean(false)})}),
        cons(16, {ref(14), cons(67, {integer(-5)})}),
        cons(17, {ref(15), cons(67, {octets("text")}), cons(67, {octets("again")})}),
        cons(18, {ref(16), cons(67, {cons(68, {extRef("~/scene.mhg", 1)})})}),
        cons(19, {ref(17), cons(67, {octets(69, "/a.png")})}),
        cons(20, {ref(18), cons(62, {ref(19), prim(10, {6}), integer(16)}), cons(63, {slots, action(123, {ref(2)})}),
                  cons(62, {ref(19), prim(10, {8})})}),
        cons(21, {ref(19), cons(58, {seq({octets("rec://svc/cur")})}), cons(92, {cons(23, {ref(20)})}),
                  integer(93, 1), integer(94, 0)}),
        cons(22, {extRef("", 21), cons(58, {seq({octets("/b.png"), integer(100), integer(1)})}), boolean(79, false),
                  integer(80, 0), box, position}),
        cons(24, {ref(22), box, position, boolean(81, true), integer(82, 1), integer(83, 3)}),
        cons(25, {ref(23), box, position, integer(82, 2), cons(84, {integer(1)}), cons(85, {integer(2)})}),
        cons(29, {ref(24), cons(58, {octets("Hello")}), box, position, cons(86, {octets("font")}), integer(38, 1),
                  octets(43, "\x01\x02\x03"), integer(87, 3), integer(88, 1), boolean(91, true)}),
        cons(32, {ref(25), box, position, integer(102, 1), integer(103, 10), integer(104, 0), integer(105, 5),
                  integer(106, 1), integer(107, 1), integer(108, 3), cons(50, {integer(7)})}),
        cons(33, {ref(26), cons(70, {seq({integer(1), integer(2)})}), cons(71, {seq({ref(22), slots})}),
                  cons(72, {seq({action(216, {ref(2)})})})}),
        cons(34, {ref(27), cons(70, {seq({integer(2)})}), cons(71, {seq({ref(23)})}), cons(72, {null()}),
                  cons(73, {seq({integer(0), integer(0)})}), boolean(74, true), boolean(75, true)}),
    });
}

// Built during static initialisation, so the fixture is registered before gtest runs its tests.
// fixtures() creates its vector on first call, which makes this work whatever order the source
// files initialise in.
const Bytes kEverything = [] {
    const Bytes file = element(
        BerClass::Context, 0, true,
        cat({extRef("~//startup", 0), cons(2, {integer(1), integer(1)}), integer(3, 1), octets(4, "all"),
             cons(5, {everyActionTag()}), cons(6, {action(176, {ref(0)})}), integer(7, 127),
             element(BerClass::Context, 8, true, everyItemClass()), cons(35, {action(115, {ref(1)})}),
             cons(36, {action(115, {ref(1)})}),
             cons(37, {cons(39, {integer(1)}), cons(42, {octets("font")}), octets(43, "\x01"), integer(46, 1)})}));
    // A seed also has a copy on disk, here every-item-class-and-action-tag.ber. Changing the bytes
    // or the name makes MhegCorpus.SeedFilesAreTheFixtures fail until the corpus is written again.
    fixtures().push_back({"every item class and action tag", file, FixtureUse::SeedOnly});
    return file;
}();

TEST(MhegLargeFile, EveryItemClassAndActionTagDecodesAndReleases)
{
    MhegRecordingDoc doc(false);
    MhegOutput out(doc);
    MhegModel model;
    // Called directly rather than through MhegDecoder, whose decode releases the model before a
    // test could look at it.
    decodeInterchangedObject(out, kEverything, model);
    EXPECT_TRUE(doc.balanced());
    // The input holds 111 actions, 110 from the loop and tag 999, of which the model keeps 68.
    EXPECT_EQ(model.group.onStartUp.size(), 68u);
    // Must be an ASSERT, since the next line indexes the list and a shorter one would be read past
    // its end.
    ASSERT_EQ(model.group.items.size(), 17u);
    // The effect element has two children, the slots sequence and one action, and the action alone
    // counts.
    EXPECT_EQ(std::get<MhegLink>(model.group.items[8].record).effect.size(), 1u);
    EXPECT_TRUE(model.group.hasOnRestart);

    releaseMhegModel(model);
    EXPECT_TRUE(model.group.items.empty());
    EXPECT_TRUE(model.group.onStartUp.empty());
    EXPECT_TRUE(model.group.onRestart.empty());
    EXPECT_FALSE(model.group.defaultAttributes.bitmapContentHook.has_value());

    // Through the decoder, which releases its model itself.
    const Ops printed = decodeOps(kEverything);
    // A loose floor that shows the output did not stop early; decodeOps itself checks the return
    // code and the balance.
    EXPECT_GT(printed.size(), 1000u);
}

TEST(MhegLargeFile, ListsHoldMoreThan65535Entries)
{
    // 70000 activate actions without parameters (9F 73 00) in one on-start-up of 210 000 bytes.
    Bytes actions;
    // 0x9F is the context class with the marker for a tag number in the following bytes, 0x73 is
    // 115, and 0x00 is an empty content.
    for (int i = 0; i < 70000; ++i) actions.insert(actions.end(), {0x9F, 0x73, 0x00});
    const Bytes file = application({ref(1), element(BerClass::Context, 5, true, actions)});
    const MhegModel model = decodeModel(file);
    // A 16-bit count would wrap here to 70000 - 65536 = 4464.
    EXPECT_EQ(model.group.onStartUp.size(), 70000u);
}

}  // namespace
}  // namespace orv::mheg5::test
