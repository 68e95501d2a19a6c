// BIOP messages, object references and the service gateway: what each message of a module makes
// of the object tree, which taps it asks for, and how lengths that claim more than the module
// holds are refused without wrapping or looping.

#include <gtest/gtest.h>

#include <functional>

#include "ObjectRig.h"
#include "engine/handlers/carousel/BiopIor.h"
#include "engine/handlers/carousel/BiopMessages.h"
#include "engine/handlers/carousel/CarouselObjectTree.h"
#include "engine/handlers/carousel/ServiceGatewayInfo.h"

namespace orv::test {
namespace {

using dsmcc::ByteSpan;

// A directory (key 1) binding one file (module 1, key 2) under name, and the file.
Bytes directoryAndFile(const Bytes& name, const Bytes& content = ascii("data"))
{
    // The binding's IOR points at module 1, key 2, so the file message that follows joins the
    // directory only when the module is parsed as module 1, the default of ParsedModule.
    return concatAll({biopMessage(key32(1), kindBytes("dir"), {},
                                  directoryBody({binding(name, kindBytes("fil"), ior(kindBytes("fil"), 1, key32(2)))})),
                      biopMessage(key32(2), kindBytes("fil"), {}, fileBody(content))});
}

// Parses a module once, on construction, and keeps only what the parse left behind: the object
// tree and the taps that were asked for. The parser itself is a local of the constructor, so a
// check sees the final state and can't feed it more.
struct ParsedModule {
    CarouselObjectTree tree;
    RecordingTapRequester taps;

    explicit ParsedModule(const Bytes& module, uint16_t moduleId = 1)
    {
        BiopModuleParser parser(&tree, &taps);
        // The tree is searched by module id and key together, so object() finds something only
        // when given the module id that was parsed here, or the one an IOR names. Both default to
        // 1.
        parser.parse(1, moduleId, 1, spanOf(module));
    }
    CarouselObject* object(uint32_t key, uint16_t moduleId = 1) const
    {
        const Bytes k = key32(key);
        return tree.find(moduleId, spanOf(k));
    }
};

// One fixture shared by two tests: one parses the module whole and runs check on the result, the
// other parses prefixes of the same bytes and ignores check.
struct ModuleCase {
    std::string name;
    Bytes module;
    std::function<void(const ParsedModule&)> check;
};

// Builds the table anew for each caller. Some cases overwrite one length or magic byte in an
// otherwise well-formed message, others sit on a limit of names, counts or kinds. The checks run
// after this function has returned, so they must capture by value or not at all.
std::vector<ModuleCase> moduleCases()
{
    std::vector<ModuleCase> cases;
    {
        Bytes module = directoryAndFile(nameId("a"));
        // Rebuilds the first message of directoryAndFile only to learn its size, which is where
        // the second message starts. The arguments must stay equal to the ones used there, or the
        // byte changed below is no longer part of the magic.
        const size_t second = biopMessage(key32(1), kindBytes("dir"), {},
                                          directoryBody({binding(nameId("a"), kindBytes("fil"), ior(kindBytes("fil"), 1, key32(2)))}))
                                  .size();
        // Turns "BIOP" into "BIOX" in the second message. The directory before it is intact, yet
        // the check expects no object and no tap request from it either: one bad message costs the
        // whole module.
        module[second + 3] = 'X';
        cases.push_back({"SecondMessageWithAWrongMagicGivesNoObjectAtAll", module, [](const ParsedModule& p) {
                             EXPECT_EQ(p.tree.objectCount(), 0u);
                             EXPECT_TRUE(p.taps.requests.empty());
                         }});
    }
    {
        Bytes module = biopMessage(key32(1), kindBytes("fil"), {}, fileBody(ascii("x")));
        // message_size sits at offset 8, after the 4 magic bytes and 4 bytes of version, byte
        // order and type. A walk that advanced by a sum wrapped to 0 would stay on this message
        // for good.
        set32(module, 8, 0xFFFFFFF4);  // + 12 wraps to 0 in 32 bits
        cases.push_back({"MessageSizeThatWrapsWithItsHeader", module, [](const ParsedModule& p) {
                             EXPECT_EQ(p.tree.objectCount(), 0u);
                         }});
    }
    {
        Bytes module = biopMessage(key32(1), kindBytes("fil"), {}, fileBody(ascii("x")));
        // Offset 17 is the 12-byte header, the key's length byte and the 4 key bytes. message_size
        // stays true, so the refusal has to come from the kind's own length.
        set32(module, 13 + 4, 0xFFFFFFFF);  // objectKind_length
        cases.push_back({"ObjectKindLengthNear4GiB", module, [](const ParsedModule& p) {
                             EXPECT_EQ(p.tree.objectCount(), 0u);
                         }});
    }
    {
        Bytes body = fileBody(ascii("content"));
        // Only the innermost length lies; the body and message lengths are computed from the real
        // bytes. Adding the field's own 4 bytes would wrap to 0. The object is still made, but
        // with no content.
        set32(body, 0, 0xFFFFFFFC);  // content_length
        cases.push_back({"ContentLengthNear4GiB", biopMessage(key32(1), kindBytes("fil"), {}, body), [](const ParsedModule& p) {
                             ASSERT_NE(p.object(1), nullptr);
                             EXPECT_EQ(p.object(1)->getContentLength(), 0u);
                         }});
    }
    {
        Bytes fileIor = ior(kindBytes("fil"), 1, key32(2));
        // Offset 16 skips the type_id length, the type_id, the profile count and the profile tag,
        // 4 bytes each. With the 8 bytes of tag and length added, 0xFFFFFFF8 wraps to 0.
        set32(fileIor, 4 + 4 + 4 + 4, 0xFFFFFFF8);  // profile_data_length of the only profile
        cases.push_back({"ProfileDataLengthNear4GiB",
                         concatAll({biopMessage(key32(1), kindBytes("dir"), {},
                                                directoryBody({binding(nameId("a"), kindBytes("fil"), fileIor),
                                                               binding(nameId("b"), kindBytes("fil"), ior(kindBytes("fil"), 1, key32(3)))}))}),
                         [](const ParsedModule& p) {
                             ASSERT_NE(p.object(1), nullptr);
                             // The first binding's IOR is malformed: no child, and the second binding
                             // is read from a shifted position.
                             EXPECT_EQ(p.object(2), nullptr);
                             // An upper bound, not an exact count, since what the shifted bytes
                             // decode to is not something this test fixes.
                             EXPECT_LE(p.object(1)->getChildCount(), 1u);
                         }});
    }
    {
        const Bytes name127(127, 'n');
        const Bytes name128(128, 'm');
        // Both names go in without a terminating NUL, so the lengths tested are exactly 127 and
        // 128. The longer name is dropped but its binding is not: the object exists, unnamed, and
        // counts as a child.
        cases.push_back({"BindingNameOf127BytesStored128Refused",
                         biopMessage(key32(1), kindBytes("dir"), {},
                                     directoryBody({binding(name127, kindBytes("fil"), ior(kindBytes("fil"), 1, key32(2))),
                                                    binding(name128, kindBytes("fil"), ior(kindBytes("fil"), 1, key32(3)))})),
                         [name127](const ParsedModule& p) {
                             // The module holds no message for key 2 or key 3, so these objects
                             // come from the bindings alone.
                             ASSERT_NE(p.object(2), nullptr);
                             EXPECT_EQ(p.object(2)->getName(), std::string(name127.begin(), name127.end()));
                             ASSERT_NE(p.object(3), nullptr);
                             EXPECT_FALSE(p.object(3)->hasName());
                             EXPECT_EQ(p.object(1)->getChildCount(), 2u);
                         }});
    }
    {
        std::vector<Bytes> names;
        for (int i = 0; i < 300; ++i)
            names.push_back(ascii("event" + std::to_string(i)));
        // The id count of a stream body is one byte, so 255 ids are the most it can announce,
        // while the name count has 16 bits. The 45 names beyond that have no id to pair with.
        std::vector<uint16_t> ids;
        for (uint16_t i = 0; i < 255; ++i)
            ids.push_back(uint16_t(1000 + i));
        cases.push_back({"StreamEventWith300NamesKeeps255",
                         biopMessage(key32(1), kindBytes("ste"), streamInfo(names), streamBody({}, ids, true)),
                         [](const ParsedModule& p) {
                             ASSERT_NE(p.object(1), nullptr);
                             const StreamEventList* events = p.object(1)->getEventNames();
                             ASSERT_NE(events, nullptr);
                             ASSERT_EQ(events->names.size(), 255u);
                             EXPECT_EQ(events->names[254].name, "event254");
                             // Names and ids pair by position: index 254 takes 1000 + 254 = 1254.
                             EXPECT_EQ(events->names[254].eventId, 1254);
                             EXPECT_EQ(p.object(1)->getKind(), kObjectKindStreamEvent);
                         }});
    }
    // 255 is the largest length the name's length byte can hold. The name is replaced by an empty
    // one instead of being removed, because removing it would shift the pairing and give "go" the
    // id 7 instead of 8.
    cases.push_back({"EventNameOf255BytesIsStoredAsTheEmptyName",
                     biopMessage(key32(1), kindBytes("ste"), streamInfo({Bytes(255, 'e'), ascii("go")}),
                                 streamBody({}, {7, 8}, true)),
                     [](const ParsedModule& p) {
                         const StreamEventList* events = p.object(1)->getEventNames();
                         ASSERT_NE(events, nullptr);
                         ASSERT_EQ(events->names.size(), 2u);
                         EXPECT_EQ(events->names[0].name, "");
                         EXPECT_EQ(events->names[0].eventId, 7);
                         EXPECT_EQ(events->names[1].name, "go");
                         EXPECT_EQ(events->names[1].eventId, 8);
                     }});
    // The binding announces "ste" but the message itself says "str"; the kind of the message wins,
    // while the name still comes from the binding.
    cases.push_back({"StrMessageBoundAsSteKeepsKind3",
                     concatAll({biopMessage(key32(1), kindBytes("dir"), {},
                                            directoryBody({binding(nameId("clip"), kindBytes("ste"), ior(kindBytes("ste"), 1, key32(2)))})),
                                biopMessage(key32(2), kindBytes("str"), streamInfo({}, false), streamBody({}))}),
                     [](const ParsedModule& p) {
                         ASSERT_NE(p.object(2), nullptr);
                         EXPECT_EQ(p.object(2)->getKind(), kObjectKindStream);
                         // The explicit length keeps the NUL that nameId() appends, which is part
                         // of the stored name. Without it the string would end after 4 characters
                         // and not compare equal.
                         EXPECT_EQ(p.object(2)->getName(), std::string("clip\0", 5));
                     }});
    cases.push_back({"ServiceGatewayMessageIsADirectoryOfKind4",
                     concatAll({biopMessage(key32(1), kindBytes("srg"), {},
                                            directoryBody({binding(nameId("f"), kindBytes("fil"), ior(kindBytes("fil"), 1, key32(2)))})),
                                biopMessage(key32(2), kindBytes("fil"), {}, fileBody(ascii("x")))}),
                     [](const ParsedModule& p) {
                         ASSERT_NE(p.object(1), nullptr);
                         EXPECT_EQ(p.object(1)->getKind(), kObjectKindServiceGateway);
                         EXPECT_EQ(p.object(1)->getChildCount(), 1u);
                         // The gateway becomes the root of the tree through its message alone; no
                         // DSI is involved here.
                         EXPECT_EQ(p.tree.getRoot(), p.object(1));
                         ASSERT_EQ(p.taps.requests.size(), 1u);
                         // The request comes from the ConnBinder that ior() puts in the file's
                         // binding, whose tap has use 0x16.
                         EXPECT_EQ(p.taps.requests[0].use, 0x16);
                     }});
    {
        // A tap with an 11-byte selector, then a stream event tap: 18 bytes later.
        cases.push_back({"StreamTapWithAnElevenByteSelectorIsSkippedByItsLength",
                         biopMessage(key32(1), kindBytes("str"), streamInfo({}, false),
                                     streamBody({tap(1, 0x0B, 0x20, Bytes(11, 0x01)), tap(2, 0x0D, 0x21)})),
                         [](const ParsedModule& p) {
                             // A tap is 7 bytes plus its selector, so the first takes 7 + 11 = 18.
                             // Finding id 2 in the second shows that the reader advanced by the
                             // real selector length, not by a fixed 10 bytes. Both taps are
                             // stored, though only one is requested.
                             const std::vector<StoredTap>* taps = p.object(1)->getTaps();
                             ASSERT_NE(taps, nullptr);
                             ASSERT_EQ(taps->size(), 2u);
                             EXPECT_EQ((*taps)[0].selector.size(), 11u);
                             EXPECT_EQ((*taps)[1].id, 2);
                             // Only stream event uses are asked for.
                             ASSERT_EQ(p.taps.requests.size(), 1u);
                             EXPECT_EQ(p.taps.requests[0].associationTag, 0x21);
                         }});
    }
    return cases;
}

TEST(BiopMessages, EachModuleFixtureMakesTheObjectsItShould)
{
    for (const ModuleCase& c : moduleCases()) {
        SCOPED_TRACE(c.name);
        // Lengths near 2^32 must neither wrap (the checks) nor loop (the walk ends).
        const ParsedModule parsed(c.module);
        c.check(parsed);
    }
}

// There are no expectations: the test can fail only by a crash, a hang or a report from a memory
// checker it runs under.
TEST(BiopMessages, EveryTruncationOfEveryModuleStaysInsideItsBytes)
{
    for (const ModuleCase& c : moduleCases()) {
        SCOPED_TRACE(c.name);
        // Small modules are cut at every length, including 0 and the full size. Above 2000 bytes
        // the step is 7 to limit the number of parses, so the full size may be passed over; the
        // test above parses it whole.
        for (size_t n = 0; n <= c.module.size(); n += (c.module.size() > 2000 ? 7 : 1)) {
            // A separate vector of n bytes, so a read beyond the cut leaves the buffer instead of
            // landing unnoticed in the rest of the module.
            const Bytes cut(c.module.begin(), c.module.begin() + long(n));
            const ParsedModule parsed(cut);
        }
    }
}

TEST(BiopReferences, AnIorWhoseSecondProfileClaimsMoreThanRemainsHasLength0AndOneProfile)
{
    const Bytes first = biopProfile({objectLocation(1, 2, key32(3)), connBinder({deliveryTap(0x0B)})});
    Bytes second = biopProfile({objectLocation(1, 4, key32(5))});
    // The length field follows the 4-byte tag. This profile is 28 bytes, 20 of them data, so it
    // now claims 28 where 20 remain.
    set32(second, 4, uint32_t(second.size()));  // 8 more than it holds
    const Bytes bytes = iorOf(kindBytes("dir"), {first, second});
    BiopIor ior;
    ior.parse(spanOf(bytes));
    // A total length of 0 is how the parse reports failure. What was read before the bad profile,
    // the kind and the first profile, stays available.
    EXPECT_EQ(ior.getTotalLength(), 0u);
    EXPECT_EQ(ior.getProfiles().size(), 1u);
    EXPECT_EQ(ior.getObjectKind(), kObjectKindDirectory);

    const Bytes whole = iorOf(kindBytes("dir"), {first});
    // The same BiopIor is used again after a failure. The full length here, and the single profile
    // after the third parse, show that parse() starts afresh and doesn't add to earlier results.
    ior.parse(spanOf(whole));
    EXPECT_EQ(ior.getTotalLength(), whole.size());
    // A count of four billion profiles ends with the bytes.
    Bytes many = whole;
    // The profile count is at offset 8, after the type_id length and the type_id. One profile is
    // read, then the bytes run out and the total length is 0 again.
    set32(many, 8, 0xFFFFFFFF);
    ior.parse(spanOf(many));
    EXPECT_EQ(ior.getTotalLength(), 0u);
    EXPECT_EQ(ior.getProfiles().size(), 1u);
}

TEST(BiopReferences, OnlyTheSecondProfileLocatesTheChildTheFirstsTapsAreStillAskedFor)
{
    // The first profile's ObjectLocation has no objectKey: it locates nothing.
    const Bytes first = biopProfile({objectLocation(1, 9, {}), connBinder({tap(1, 0x17, 0x31, deliverySelector())})});
    // This location matches the module id and key of the file message below, which lets the
    // binding and the file end up as one object.
    const Bytes second = biopProfile({objectLocation(1, 1, key32(2)), connBinder({deliveryTap(0x32)})});
    const Bytes module = concatAll(
        {biopMessage(key32(1), kindBytes("dir"), {},
                     directoryBody({binding(nameId("x"), kindBytes("fil"), iorOf(kindBytes("fil"), {first, second}))})),
         biopMessage(key32(2), kindBytes("fil"), {}, fileBody(ascii("second")))});
    const ParsedModule p(module);
    // One request for each profile, in profile order, including the profile that locates nothing.
    // Its use, 0x17, is asked for just as 0x16 is.
    ASSERT_EQ(p.taps.requests.size(), 2u);
    EXPECT_EQ(p.taps.requests[0].associationTag, 0x31);
    EXPECT_EQ(p.taps.requests[1].associationTag, 0x32);
    ASSERT_EQ(p.object(1)->getChildCount(), 1u);
    EXPECT_EQ(p.object(1)->getChild(0), p.object(2));
}

TEST(BiopReferences, ConnBinderTapsNeedTheConnBinderTagAndASeventeenByteSlot)
{
    struct Case {
        const char* name;
        Bytes binder;
        size_t requested;
    };
    // A slot of 17 bytes is the 7-byte tap head plus the 10-byte delivery selector. The 11-byte
    // selector needs 18, and the regular tap behind it is lost too, hence 0 requests and not 1.
    const Case cases[] = {
        {"ConnBinderTag", connBinder({deliveryTap(0x0B)}), 1},
        {"OtherTag", connBinder({deliveryTap(0x0B)}, 0x49534F41), 0},
        {"SelectorOf11BytesDoesNotFitItsSlot", connBinder({tap(1, 0x16, 0x0B, Bytes(11, 0)), deliveryTap(0x0C)}), 0},
        {"OtherUseIsNotAskedFor", connBinder({tap(1, 0x18, 0x0B, deliverySelector())}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes module = biopMessage(
            key32(1), kindBytes("dir"), {},
            directoryBody({binding(nameId("x"), kindBytes("fil"),
                                   iorOf(kindBytes("fil"), {biopProfile({objectLocation(1, 1, key32(2)), c.binder})}))}));
        const ParsedModule p(module);
        EXPECT_EQ(p.taps.requests.size(), c.requested);
        // The location is used whatever the taps.
        EXPECT_EQ(p.object(1)->getChildCount(), 1u);
    }
}

TEST(ServiceGateway, PrivateDataOf13BytesIsNotAServiceGatewayInfo)
{
    ObjectRig rig;
    // The DSI itself is well formed and only its private data is unusable, so the gateway must
    // stay unknown and no tap may be asked for.
    rig.download.message(dsi(transactionId(1, 0), Bytes(13, 0x00)));
    EXPECT_FALSE(rig.tree().gatewayKnown());
    EXPECT_TRUE(rig.download.taps.requests.empty());
    ServiceGatewayInfo info;
    EXPECT_EQ(info.parse(spanOf(Bytes(13, 0))), -1);
    // A user info that claims more than remains is not one either.
    Bytes claimed = serviceGatewayInfo(ior(kindBytes("srg"), 1, key32(1)), Bytes{1, 2});
    // The last four bytes are the 16-bit user info length and the two user info bytes, so size - 3
    // is the low byte of the length. It goes from 2 to 9 with only 2 bytes left.
    claimed[claimed.size() - 3] = 9;
    EXPECT_EQ(info.parse(spanOf(claimed)), -1);
}

TEST(ServiceGateway, TheGatewayTapsAreAskedForAgainForEachNewDsiVersion)
{
    ObjectRig rig;
    rig.gateway(1, 1, key32(1));
    rig.gateway(1, 1, key32(1));
    rig.gateway(2, 1, key32(1));
    // Three calls, two requests: the repeated gateway adds nothing, while the one with a new
    // version asks again although its location is the same.
    ASSERT_EQ(rig.download.taps.requests.size(), 2u);
    EXPECT_EQ(rig.download.taps.requests[0].use, 0x16);
    EXPECT_EQ(rig.download.taps.requests[0].associationTag, 0x0B);
    EXPECT_TRUE(rig.tree().gatewayKnown());
}

}  // namespace
}  // namespace orv::test
