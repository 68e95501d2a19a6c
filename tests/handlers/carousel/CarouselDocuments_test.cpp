// The carousel's two documents: "UserNetworkMessages.xml" (every new DSI, DII and DDB decoded field
// by field) and "StreamEvents.xml" (every new version of a stream descriptor section), written
// through the real download side and output sink and compared as outlines after parsing.

#include <gtest/gtest.h>

#include "ObjectRig.h"
#include "engine/core/common/OpenFileBudget.h"
#include "engine/core/common/OutputBudget.h"
#include "engine/handlers/carousel/CarouselDocument.h"
#include "engine/handlers/carousel/DiiMessage.h"
#include "engine/handlers/carousel/DsmccMessageHeader.h"
#include "engine/handlers/carousel/StreamDescriptorMonitor.h"
#include "engine/handlers/carousel/StreamEventsWriter.h"
#include "engine/handlers/carousel/UserNetworkMessagesWriter.h"
#include "engine/reports/tree/XmlTreeDoc.h"
#include "reports/XmlOutline.h"
#include "support/OpenDescriptors.h"
#include "support/TextCounts.h"

namespace orv::test {
namespace {

using orv::testing::isWellFormedXml;
using orv::testing::xmlOutline;

// The outline of the carousel's messages document once the sink has closed it.
std::string messagesOutline(DownloadRig& rig)
{
    // The sink is closed before the file is parsed, so this goes after the last message of a test.
    // A test that checks several things takes the outline once and keeps the string.
    rig.sink.close();
    return xmlOutline(rig.out.path() + "/carousel/UserNetworkMessages.xml");
}

// The lines of outline from the first line that starts (after its indent) with element, to the
// end of that element.
std::string elementOf(const std::string& outline, const std::string& element, size_t occurrence = 0)
{
    // occurrence counts from 0. The name is matched as a prefix, so "UserInfo" would also hit a
    // "UserInfoData" line; where that matters, pick a longer name or another occurrence.
    size_t at = 0;
    for (size_t seen = 0;; ++seen) {
        at = outline.find(element, at);
        // A hit inside a longer word does not count: the name must stand at the very start of the
        // outline or follow a space or a newline. Other hits are stepped over one character at a
        // time.
        while (at != std::string::npos && at != 0 && outline[at - 1] != ' ' && outline[at - 1] != '\n')
            at = outline.find(element, at + 1);
        // Too few occurrences give an empty string, which makes a comparison with the expected
        // lines fail instead of throwing.
        if (at == std::string::npos)
            return {};
        if (seen == occurrence)
            break;
        // Go on behind the hit just counted, or the next round would find the same one again.
        at += element.size();
    }
    // The first line of the outline has no newline before it and starts at 0. The characters
    // between the line start and the name are the indent that decides where the element ends.
    const size_t lineStart = outline.rfind('\n', at) == std::string::npos ? 0 : outline.rfind('\n', at) + 1;
    const size_t indent = at - lineStart;
    std::string out;
    size_t line = lineStart;
    bool first = true;
    // Takes the element's own line whatever its indent, then each deeper line, and stops at the
    // first line indented no more than the element: its next sibling or a line of an outer
    // element. Each line of the outline has to end in a newline, since the next line is taken to
    // start at end + 1.
    while (line < outline.size()) {
        const size_t end = outline.find('\n', line);
        const std::string text = outline.substr(line, end - line);
        const size_t textIndent = text.find_first_not_of(' ');
        if (!first && textIndent <= indent)
            break;
        // The element's own indent is cut off, so expected texts are written from column 0 however
        // deep the element sits: "    messageId" below "  DII" becomes "  messageId" below "DII".
        out += text.substr(indent) + "\n";
        first = false;
        line = end + 1;
    }
    return out;
}

// ---------------------------------------------------------------- files kept open

TEST(CarouselDocuments, ManyWrittenInTurnHoldFewFilesOpenAndEachEndsAsIfWrittenAlone)
{
    // Six documents written element by element in turn, each past the buffers on its way to its
    // file, under a budget of two open files; the same calls go to plain XML documents as well.
    constexpr int kDocuments = 6;
    TempFolder out;
    OpenFileBudget budget(2);
    // The count is taken before the first document opens, so the checks below see only what the
    // documents add to the descriptors the process already holds.
    const size_t before = openDescriptors();
    std::vector<TreeDocPtr> budgeted;
    std::vector<TreeDocPtr> alone;
    for (int i = 0; i < kDocuments; ++i) {
        const std::string folder = out.path() + "/carousel" + std::to_string(i);
        budgeted.push_back(CarouselDocument::open(folder, "Budgeted.xml", "Root", budget));
        ASSERT_NE(budgeted.back(), nullptr);
        alone.emplace_back(newXmlTreeDoc((folder + "/Alone.xml").c_str()));
        // The plain document needs its root started by hand, while CarouselDocument::open is given
        // the root's name. From here on both take the same calls, down to the endElement that
        // closes the root.
        alone.back()->startElement(0, 0, "Root");
    }
    const Bytes text = countingBytes(1000);
    constexpr int kRounds = 80;
    for (int round = 0; round < kRounds; ++round) {
        for (int i = 0; i < kDocuments; ++i) {
            // Both documents of a pair get identical calls. The document's number goes into each
            // round, so bytes that ended in another document's file would show up in the
            // comparison, and the dump shrinks by a byte a round, from 1000 to 921, so the rounds
            // do not all have one length.
            for (TreeDoc* doc : {budgeted[size_t(i)].get(), alone[size_t(i)].get()}) {
                TreeElement element(*doc, "Round");
                doc->writeNumericAttribute("number", round);
                doc->writeFormattedElement("Document", "%d", i);
                doc->writeHexDump("Bytes", text.data(), 0, int32_t(text.size()) - round);
            }
        }
        // The plain documents hold a file each; the budgeted ones two between them.
        EXPECT_LE(openDescriptors(), before + kDocuments + 2) << round;
    }
    // Exactly two, not merely at most two: the limit was really reached, so six documents had to
    // share two files and give them up to each other in turn.
    EXPECT_EQ(budget.peakOpen(), 2u);
    for (int i = 0; i < kDocuments; ++i) {
        budgeted[size_t(i)]->endElement();
        alone[size_t(i)]->endElement();
    }
    // Destroying the documents ends their files. That has to come before the counts, which must be
    // back at their starting values, and before the files are read.
    budgeted.clear();
    alone.clear();
    EXPECT_EQ(budget.openCount(), 0u);
    EXPECT_EQ(openDescriptors(), before);
    for (int i = 0; i < kDocuments; ++i) {
        const std::string folder = out.path() + "/carousel" + std::to_string(i);
        const std::string written = readText(folder + "/Budgeted.xml");
        EXPECT_TRUE(isWellFormedXml(folder + "/Budgeted.xml")) << i;
        // Equal byte for byte: giving up a file and taking it again later must leave no gap, no
        // repeated piece and no second XML declaration.
        EXPECT_EQ(written, readText(folder + "/Alone.xml")) << i;
        // Keeps the comparison from passing on two short or empty files: 80 rounds must have left
        // more than 80000 bytes.
        EXPECT_GT(written.size(), size_t(kRounds) * 1000u) << i;
    }
}

// ---------------------------------------------------------------- the documents' byte budget

// A document begins an entry only while the budget has room for the largest one: the largest
// elements a section of at most 4096 bytes makes stay below that bound.
TEST(CarouselDocuments, TheLargestEntryASectionMakesStaysWithinTheBoundAnEntryIsGiven)
{
    struct Case {
        const char* name;
        uint32_t mode;
        Bytes message;
    };
    // Without ModuleInfo a module takes 8 bytes of a DII (id 2, size 4, version 1, info length 1),
    // so 500 of them take 4000 and the message still fits one section. This gives the largest
    // number of module elements.
    std::vector<ModuleEntry> bare;
    for (uint16_t m = 0; m < 500; ++m)
        bare.push_back({m, 1, 1, {}});
    // A tap without selector bytes takes 7 bytes. With 12 bytes of times, the tap count and the
    // user info length, 34 taps make 12 + 1 + 238 + 1 = 252 bytes, and a 35th would pass the 255
    // that a module's one-byte info length can state.
    std::vector<ModuleEntry> tapped;
    std::vector<Bytes> taps;
    for (uint16_t t = 0; t < 34; ++t)
        taps.push_back(tap(t, 0x17, 0x0A00));
    // Each module takes 8 + 252 = 260 bytes, so 15 take 3900; a sixteenth would make 4160, more
    // than a section holds.
    for (uint16_t m = 0; m < 15; ++m)
        tapped.push_back({m, 1, 1, biopModuleInfo(taps)});
    // One group whose compatibilityDescriptor holds 360 entries of 11 bytes.
    Bytes groups;
    // The fields of a GroupInfoIndication in order: number of groups, group id, group size, then
    // the compatibilityDescriptor. Its length, 2 + 360 * 11 = 3962, covers the entry count and the
    // entries but not the length field itself.
    put16(groups, 1);
    put32(groups, 0x00000001);
    put32(groups, 1000);
    put16(groups, 2 + 360 * 11);
    put16(groups, 360);
    // An entry is its type, a length of 9 and the 9 bytes it counts: specifier type 1, specifier
    // 3, model 2, version 2 and sub-descriptor count 1. That makes the 11 bytes used above.
    for (int e = 0; e < 360; ++e)
        putBytes(groups, Bytes{0x01, 9, 0x01, 0x00, 0x00, 0x5A, 0x00, 0x01, 0x00, 0x02, 0x00});
    put16(groups, 0);  // GroupInfoLength
    put16(groups, 0);  // PrivateDataLength
    // A gateway IOR of 14 profiles, each an ObjectLocation and a ConnBinder of 14 delivery taps.
    std::vector<Bytes> profiles;
    // 14 profiles of 14 taps each give the 196 taps of the last case.
    for (int p = 0; p < 14; ++p)
        profiles.push_back(biopProfile({objectLocation(1, 1, key32(1)), connBinder(std::vector<Bytes>(14, deliveryTap(0x0B)))}));
    // The mode decides how the private bytes of a DSI are read: as groups in mode 0, as a
    // ServiceGatewayInfo in mode 2. A message under the wrong mode would not give the elements its
    // case is named after.
    const Case cases[] = {
        {"a DII of 500 modules without ModuleInfo", 4, dii(transactionId(1, 1), 1, 4066, bare)},
        {"a DII of 15 modules of 34 taps", 4, dii(transactionId(1, 1), 1, 4066, tapped)},
        {"a GroupInfoIndication of 360 compatibility entries", 0, dsi(transactionId(1, 0), groups)},
        {"a ServiceGatewayInfo of 196 taps", 2,
         dsi(transactionId(1, 0), serviceGatewayInfo(iorOf(kindBytes("srg"), profiles)))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The 12 bytes are what a long section adds around its message: 8 of section header and 4
        // of CRC.
        ASSERT_LE(c.message.size() + 12, 4096u);
        // The object carousel side decodes a DSI's ServiceGatewayInfo into the document.
        ObjectRig empty(c.mode, {}, "carousel", true);
        // A carousel that got no message leaves only the document's frame, so the difference
        // between the two file sizes is what the one message wrote.
        empty.download.sink.close();
        ObjectRig rig(c.mode, {}, "carousel", true);
        rig.download.message(c.message);
        rig.download.sink.close();
        const size_t frame = readText(empty.download.out.path() + "/carousel/UserNetworkMessages.xml").size();
        const size_t written = readText(rig.download.out.path() + "/carousel/UserNetworkMessages.xml").size();
        // Shows that the message was really decoded into a large element. Without this, a message
        // that was refused would pass the upper bound below with a difference of 0.
        EXPECT_GT(written, frame + 10000);
        // Half of the bound, not the bound itself: an element that grows fails here well before it
        // could overrun the room set aside for an entry.
        EXPECT_LT(written - frame, CarouselDocument::kEntryBytes / 2);
        EXPECT_LE(frame, CarouselDocument::kFrameBytes);
    }
}

// Past its byte budget a document takes no entry more and ends whole; each entry it had no room
// for is counted, one for each message, and a document whose frame finds no room has no file.
TEST(CarouselDocuments, PastTheirByteBudgetTheDocumentsEndWholeAndCountWhatTheyLeftOut)
{
    constexpr uint64_t kFrame = CarouselDocument::kFrameBytes;
    constexpr uint64_t kEntry = CarouselDocument::kEntryBytes;
    constexpr size_t kDiis = 6;
    // Six DIIs of one module each, their elements of one size.
    const auto writeDiis = [](UserNetworkMessagesWriter& writer) {
        // The versions 1 to 6 make each DII a new one, and each is a single digit, so the elements
        // have the same length.
        for (uint32_t version = 1; version <= kDiis; ++version) {
            const Bytes m = dii(transactionId(version, 1), 1, 4066, {{1, 10, uint8_t(version), biopModuleInfo({})}});
            DsmccMessageHeader header;
            ASSERT_EQ(header.parse(spanOf(m)), 0);
            // The first four bytes behind the header are the download id, so the message's
            // remaining body starts after them.
            writer.writeDii(header, 1,
                            DiiMessage(CarouselMode(4), 1, 1, dsmcc::tailFrom(spanOf(m), header.getHeaderLength() + 4)));
        }
    };
    uint64_t entry = 0;
    {
        TempFolder out;
        {
            // The inner block ends both writers, and with them their documents, before the sizes
            // are read.
            UserNetworkMessagesWriter empty(out.path() + "/empty");
            UserNetworkMessagesWriter all(out.path() + "/all");
            writeDiis(all);
        }
        // The size of one element is measured, not written down: six DIIs less the empty document,
        // divided by six. The budgets below then follow when the element's layout changes.
        entry = (readText(out.path() + "/all/UserNetworkMessages.xml").size() -
                 readText(out.path() + "/empty/UserNetworkMessages.xml").size()) / kDiis;
    }
    // The cases below differ by multiples of this size. With an entry of 0 bytes, the last two
    // budgets would be equal although they expect 4 and 6 elements.
    ASSERT_GT(entry, 100u);
    struct Case {
        const char* name;
        uint64_t budget;  // for both documents
        size_t written;   // of the six
        bool files;
    };
    // An entry begins while at least kEntry bytes are left once both frames are set aside. One
    // byte less gives none. In the third case kEntry plus 3.5, 2.5, 1.5 and 0.5 elements are left
    // before the first four, and half an element too little before the fifth. In the last case the
    // sixth still finds kEntry plus one element.
    const Case cases[] = {
        {"no room for a frame", kFrame - 1, 0, false},
        {"room for the frames only", 2 * kFrame + kEntry - 1, 0, true},
        // An entry begins while the budget has room for the largest: the fourth finds it, the fifth
        // not.
        {"room for the largest entry and three and a half of these", 2 * kFrame + kEntry + 3 * entry + entry / 2, 4, true},
        {"room for every entry", 2 * kFrame + kEntry + kDiis * entry, kDiis, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder out;
        OutputBudget bytes({c.budget, 0});
        {
            // Both writers open before the first DII, so both frames are taken from the shared
            // budget ahead of any entry. That is the 2 * kFrame in the cases; opened later, the
            // second document would compete with the DIIs.
            UserNetworkMessagesWriter messages(out.path(), &bytes);
            StreamEventsWriter events(out.path(), &bytes);
            writeDiis(messages);
            // Written and left out add up to six in each case, also in the one without a file: a
            // message that finds no document at all is counted like one that finds no room.
            EXPECT_EQ(messages.messagesNotWritten(), kDiis - c.written);
            EXPECT_LE(bytes.bytes(), c.budget);
        }
        for (const char* name : {"UserNetworkMessages.xml", "StreamEvents.xml"}) {
            const std::string path = out.path() + "/" + name;
            // StreamEvents.xml gets no entry in this test, yet its file must exist or be missing
            // together with the other one, because the budget decides on the frame and not on the
            // content.
            EXPECT_EQ(std::filesystem::exists(path), c.files) << name;
            if (c.files) {
                EXPECT_TRUE(isWellFormedXml(path)) << name;
            }
        }
        if (c.files) {
            EXPECT_EQ(countOf(xmlOutline(out.path() + "/UserNetworkMessages.xml"), "DII\n"), c.written);
        }
    }
}

// ---------------------------------------------------------------- UserNetworkMessages.xml

TEST(UserNetworkMessages, ACarouselWithoutMessagesHasTheEmptyRootOnly)
{
    // No message is fed, and the document still exists with its root, so a carousel that stayed
    // silent leaves a parsable file.
    DownloadRig rig(2, {}, "carousel", true);
    EXPECT_EQ(messagesOutline(rig), "UserNetworkMessages\n");
}

TEST(UserNetworkMessages, EndDsiWithoutAnOpenDsiWritesNothing)
{
    TempFolder out;
    {
        UserNetworkMessagesWriter writer(out.path());
        ASSERT_TRUE(writer.hasDocument());
        // With no DSI open, the only element an unguarded end could close is the root. The second
        // call checks that the first left the writer's state as it was.
        writer.endDsi();
        writer.endDsi();
    }
    EXPECT_EQ(xmlOutline(out.path() + "/UserNetworkMessages.xml"), "UserNetworkMessages\n");
}

TEST(UserNetworkMessages, ADsiShowsItsHeaderFixedPartAndRawPrivateData)
{
    DownloadRig rig(2, {}, "carousel", true);
    // originator 2, version 2, identification 2, updated flag 0; two printable adaptation bytes.
    rig.message(dsmccMessage(0x1006, transactionId(2, 2, 2, 0), dsiBody({0x01, 0x02, 0x03}), {'A', 'B'}));
    // 0x80020004 is originator 2 in the top two bits (0x80000000), version 2 in the next fourteen
    // (0x00020000) and identification 2 shifted left over the updated flag (0x4). The
    // messageLength of 29 counts the 2 adaptation bytes, 20 of serverId, 2 of
    // compatibilityDescriptor, 2 of private data length and 3 of private data.
    EXPECT_EQ(messagesOutline(rig),
              "UserNetworkMessages\n"
              "  DSI\n"
              "    dsmccMessageHeader\n"
              "      protocolDiscriminator: 0x11\n"
              "      dsmccType: Download (0x3)\n"
              "      messageId: 0x1006\n"
              "      TransactionId: 0x80020004\n"
              "      TransactionIdFields\n"
              "        UpdatedFlag: 0\n"
              "        Identification: 2\n"
              "        Version: 2\n"
              "        Originator: Network (2)\n"
              "      messageLength: 29\n"
              "      dsmccAdaptationHeader: AB\n"
              "    serverId: 0xFF,0xFF,0xFF,0xFF,0xFF,0xFF,0xFF,0xFF,0xFF,0xFF,0xFF,0xFF,0xFF,0xFF,0xFF,0xFF,0xFF,"
              "0xFF,0xFF,0xFF\n"
              "    CompatibilityDescriptor\n"
              "    privateDataLength: 3\n"
              "    PrivateDataBytes\n"
              "      privateData: 0x01,0x02,0x03\n");
}

TEST(UserNetworkMessages, ServerIdIsShownAsTwentyFfBytesWhateverTheDsiCarriesAndNoAdaptationIsEmpty)
{
    DownloadRig rig(2, {}, "carousel", true);
    Bytes body = dsiBody({});
    // The serverId is the first 20 bytes of the body. Zeroed here, it cannot be the source of the
    // FF bytes in the document: the writer shows a fixed text.
    std::fill(body.begin(), body.begin() + 20, 0x00);
    rig.message(dsmccMessage(0x1006, transactionId(1, 0), body));
    const std::string outline = messagesOutline(rig);
    EXPECT_NE(outline.find("serverId: 0xFF,0xFF,0xFF,0xFF,0xFF,0xFF,0xFF,0xFF,0xFF,0xFF,0xFF,0xFF,0xFF,0xFF,0xFF,"
                           "0xFF,0xFF,0xFF,0xFF,0xFF\n"),
              std::string::npos);
    // An element without text: nothing after its name.
    EXPECT_NE(outline.find("      dsmccAdaptationHeader\n"), std::string::npos);
    // Private data of length 0 keeps its element too, likewise without text.
    EXPECT_NE(outline.find("      privateData\n"), std::string::npos);
}

TEST(UserNetworkMessages, ADsiWithAServiceGatewayInfoCarriesTheDecodedBlockInsteadOfTheBytes)
{
    ObjectRig rig(2, {}, "carousel", true);
    rig.gateway(1, 3, key32(0x0A0B0C0D));
    const std::string outline = messagesOutline(rig.download);
    // The colon matters: raw bytes would be shown as "privateData: 0x...", while the
    // privateDataLength line, which stays, does not contain this text.
    EXPECT_EQ(countOf(outline, "privateData:"), 0u);
    // Bytes that are not printable are shown as one dot each: the NUL that ends the kind in
    // "srg.", and the four key bytes 0A 0B 0C 0D in "....".
    EXPECT_EQ(elementOf(outline, "ServiceGatewayInfo"),
              "ServiceGatewayInfo\n"
              "  ObjectReference\n"
              "    TypeId: srg.\n"
              "    TypeIdAlias: SRG\n"
              "    TaggedProfiles\n"
              "      ProfileBody\n"
              "        Tag: BIOP Profile Body (0x49534F06)\n"
              "        TaggedComponents\n"
              "          ObjectLocation\n"
              "            CarouselId: 1\n"
              "            ModuleId: 3\n"
              "            VersionMajor: 1\n"
              "            VersionMinor: 0\n"
              "            ObjectKey: ....\n"
              "          ConnBinder\n"
              "            ComponentId: TAG_ConnBinder (0x49534F40)\n"
              "            Taps\n"
              "              Tap\n"
              "                ID: 0x1\n"
              "                USE: BIOP_DELIVERY_PARA_USE (0x16)\n"
              "                AssocTag: 0xB\n"
              "                SelectorBytes: 0x00,0x01,0x80,0x00,0x00,0x02,0xFF,0xFF,0xFF,0xFF\n"
              "  Taps\n"
              "  ServiceContextList\n"
              "  UserInfo\n"
              "    PrivateBytes\n");
}

TEST(UserNetworkMessages, TapUsesAreNamedFromTheirTable)
{
    struct Case {
        uint16_t use;
        const char* shown;
    };
    // Neither 0 nor 0x18 has a name, but they are spelled differently, "Unknown" and "UNKNOWN".
    // The cases hold both spellings, so the difference is part of the document's format.
    const Case cases[] = {
        {0x00, "USE: Unknown (0x0)"},
        {0x18, "USE: UNKNOWN (0x18)"},
        {0x0A, "USE: DOWNLOAD_CTRL_DATA_USE (0xA)"},
        {0x17, "USE: BIOP_OBJECT_USE (0x17)"},
    };
    DownloadRig rig(2, {}, "carousel", true);
    // Each DII gets its own version, because the document takes only new ones. Under one version
    // the later taps would be missing from it.
    uint32_t version = 1;
    for (const Case& c : cases)
        rig.message(dii(transactionId(version++, 1), 1, 4066, {{1, 10, 1, biopModuleInfo({tap(7, c.use, 0x0B)})}}));
    const std::string outline = messagesOutline(rig);
    for (const Case& c : cases)
        EXPECT_EQ(countOf(outline, std::string(c.shown) + "\n"), 1u) << c.shown;
}

TEST(UserNetworkMessages, ADiiShowsItsModulesWithTheirModuleInfoAndWindowAndAckAsZero)
{
    DownloadRig rig(2, {}, "carousel", true);
    Bytes body = diiBody(0x1A2B, 4066, {{5, 9000, 3, biopModuleInfo({tap(1, 0x17, 0x0C)}, compressedModuleDescriptor(20000))}});
    // The download id (4 bytes) and the block size (2) come first, which puts these two fields at
    // offsets 6 and 7. They are set to values other than 0 so that the zeros expected below cannot
    // come from the message.
    body[6] = 0x7F;  // windowSize
    body[7] = 0x33;  // ackPeriod
    rig.message(dsmccMessage(0x1002, transactionId(4, 1), body));
    // The compressed module descriptor sits in the module's user info but leaves no text:
    // UserInfoData is expected empty.
    EXPECT_EQ(elementOf(messagesOutline(rig), "DII"),
              "DII\n"
              "  dsmccMessageHeader\n"
              "    protocolDiscriminator: 0x11\n"
              "    dsmccType: Download (0x3)\n"
              "    messageId: 0x1002\n"
              "    TransactionId: 0x80040002\n"
              "    TransactionIdFields\n"
              "      UpdatedFlag: 0\n"
              "      Identification: 1\n"
              "      Version: 4\n"
              "      Originator: Network (2)\n"
              "    messageLength: " + std::to_string(body.size()) + "\n"
              "    dsmccAdaptationHeader\n"
              "  DownloadId: 0x1a2b\n"
              "  blockSize: 4066\n"
              "  WindowSize: 0\n"
              "  ackPeriod: 0\n"
              "  CompatibilityDescriptor\n"
              "  numberOfModules: 1\n"
              "  ModuleDescriptions\n"
              "    Module\n"
              "      moduleId: 5\n"
              "      moduleSize: 9000\n"
              "      moduleVersion: 3\n"
              "      ModuleInfoBytes\n"
              "        BIOPModuleInfo\n"
              "          ModuleTimeOut: -1\n"
              "          BlockTimeOut: -1\n"
              "          MinBlockTime: 0\n"
              "          Taps\n"
              "            Tap\n"
              "              ID: 0x1\n"
              "              USE: BIOP_OBJECT_USE (0x17)\n"
              "              AssocTag: 0xC\n"
              "              SelectorBytes\n"
              "          UserInfoData\n");
}

TEST(UserNetworkMessages, ASoftwareUpdateCarouselShowsGroupsAndModuleDescriptorLoops)
{
    DownloadRig rig(0, {}, "carousel", true);
    // One group: id, size, a compatibility descriptor with one entry (IEEE OUI 0x00015A), two
    // descriptors of group info; then 2 bytes of private data.
    Bytes compatibility;
    // The length counts the 2 bytes of the entry count and one entry of 11 bytes, not itself.
    put16(compatibility, 2 + 11);
    put16(compatibility, 1);
    putBytes(compatibility, Bytes{0x02, 9, 0x01, 0x00, 0x01, 0x5A, 0x00, 0x10, 0x00, 0x02, 0x00});
    Bytes groups;
    put16(groups, 1);
    put32(groups, 0x80000001);
    put32(groups, 123456);
    putBytes(groups, compatibility);
    // Two descriptors as tag, length and data: 01 with the one byte 42, and 02 with none. The loop
    // shows one empty element for each.
    const Bytes groupInfo = {0x01, 0x01, 0x42, 0x02, 0x00};
    put16(groups, uint32_t(groupInfo.size()));
    putBytes(groups, groupInfo);
    put16(groups, 2);
    putBytes(groups, Bytes{0xCA, 0xFE});
    rig.message(dsi(transactionId(1, 0), groups));
    // In mode 0 the ModuleInfo is a plain descriptor loop, not a BIOP one: 02 01 'x' and 05 00 are
    // two descriptors.
    rig.message(dii(transactionId(1, 1), 0x80000001, 4066, {{1, 100, 1, Bytes{0x02, 0x01, 'x', 0x05, 0x00}}}));
    const std::string outline = messagesOutline(rig);
    EXPECT_EQ(elementOf(outline, "GroupInfoIndication"),
              "GroupInfoIndication\n"
              "  NumberOfGroups: 1\n"
              "  Groups\n"
              "    group\n"
              "      groupId: 0x80000001\n"
              "      groupSize: 123456\n"
              "      GroupCompatibility\n"
              "        descriptorCount: 1\n"
              "        Descriptor\n"
              "          descriptorType: System Software descriptor (2)\n"
              "          descriptorLength: 9\n"
              "          specifierType: IEEE OUI (1)\n"
              "          specifierData: 0x00015A\n"
              "          model: 0x10\n"
              "          version: 0x2\n"
              "          subDescCount: 0\n"
              "          SubDescriptors\n"
              "      groupInfoBytes\n"
              "        descriptorLoop\n"
              "          Descriptor\n"
              "          Descriptor\n"
              "  privateDataByte: 0xCA,0xFE\n");
    // The DSI's private data was a GroupInfoIndication: its bytes follow it as well.
    EXPECT_EQ(countOf(outline, "privateData: "), 1u);
    EXPECT_EQ(elementOf(outline, "ModuleInfoBytes"),
              "ModuleInfoBytes\n"
              "  descriptorLoop\n"
              "    Descriptor\n"
              "    Descriptor\n");
}

TEST(UserNetworkMessages, AnOverAirDownloadDecodesItsManufacturerInfo)
{
    ObjectRig rig(1, {}, "carousel", true);
    // After the first byte, the 16-bit length 9 covers the rest: 3 bytes of manufacturer id
    // (0x2A), 4 of version (7) and the 2 bytes AA BB that are left as manufacturer specific. In
    // mode 2 the user info is shown under PrivateBytes instead.
    Bytes userInfo = {0xE0, 0x00, 0x09, 0x00, 0x00, 0x2A, 0x00, 0x00, 0x00, 0x07, 0xAA, 0xBB};
    rig.download.message(
        dsi(transactionId(1, 0), serviceGatewayInfo(ior(kindBytes("srg"), 1, key32(1)), userInfo)));
    EXPECT_EQ(elementOf(messagesOutline(rig.download), "UserInfo"),
              "UserInfo\n"
              "  ManufacturerInfos\n"
              "    Manufacturer\n"
              "      ManufacturerId: 0x2A\n"
              "      VersionId: 7\n"
              "      ManufacturerSpecific: 0xAA,0xBB\n");
}

TEST(UserNetworkMessages, ARepeatedDdbIsOneElementWhileEveryDdbIsCounted)
{
    DownloadRig rig(2, {}, "carousel", true);
    rig.message(dii(transactionId(1, 1), 7, 16, {{1, 40, 1, biopModuleInfo({})}}));
    // The arguments are download, module, version and block number. Those four together identify a
    // block; the data is not part of what makes it new.
    const Bytes block = ddb(7, 1, 1, 0, countingBytes(16));
    for (int i = 0; i < 1000; ++i)
        rig.message(block);
    // The same block number of another version, module or download is another block.
    rig.message(ddb(7, 1, 2, 0, countingBytes(16)));
    rig.message(ddb(7, 1, 1, 1, countingBytes(16)));
    // 1000 repeats, one block of version 2 and one with number 1 make 1002 received, against three
    // elements in the document.
    EXPECT_EQ(rig.sink.getBlockCount(), 1002u);
    const std::string outline = messagesOutline(rig);
    EXPECT_EQ(countOf(outline, "  DDB\n"), 3u);
    // The messageLength of 22 is module id 2, version 1, a reserved byte, block number 2 and 16
    // bytes of data. The data itself is not written, only its length.
    EXPECT_EQ(elementOf(outline, "DDB"),
              "DDB\n"
              "  dsmccMessageHeader\n"
              "    protocolDiscriminator: 0x11\n"
              "    dsmccType: Download (0x3)\n"
              "    messageId: 0x1003\n"
              "    DownloadId: 0x7\n"
              "    messageLength: 22\n"
              "    dsmccAdaptationHeader\n"
              "  ModuleId: 1\n"
              "  ModuleVersion: 1\n"
              "  BlockNumber: 0\n"
              "  DataBytes: 16\n");
}

TEST(UserNetworkMessages, TheBlockSetStaysWithinItsBudget)
{
    DownloadBlockSet set(1024);
    // Each new (download, module, version) costs its entry and a word of bits.
    uint32_t recorded = 0;
    // The modules are tried in rising order, so the ones that find room are the first ones. Module
    // 0 is therefore among them, which the inserts at the end rely on.
    for (uint16_t module = 0; module < 100; ++module)
        recorded += set.insert(1, module, 0, 0) ? 1 : 0;
    // The 8 is one 64-bit word of block bits, the least a new entry needs.
    EXPECT_EQ(recorded, 1024u / (DownloadBlockSet::kEntryOverheadBytes + 8));
    EXPECT_LE(set.heldBytes(), 1024u);
    EXPECT_EQ(set.refusedCount(), 100u - recorded);
    // The highest block number of a recorded module needs 1024 words: refused, not recorded.
    EXPECT_FALSE(set.insert(1, 0, 0, 65535));
    // insert answers false both for a block it already holds and for one it has no room for.
    // Asking twice shows that a refusal does not record the block.
    EXPECT_FALSE(set.insert(1, 0, 0, 65535));
    // Block 63 is the last bit of the word that module 0 has held since its block 0, so it needs
    // no more memory and is taken although the budget is used up. The same block once more is a
    // repeat.
    EXPECT_TRUE(set.insert(1, 0, 0, 63));
    EXPECT_FALSE(set.insert(1, 0, 0, 63));
}

TEST(UserNetworkMessages, HostileBytesLeaveAWellFormedDocument)
{
    DownloadRig rig(1, {}, "carousel", true);
    // Markup, NUL and high bytes in the adaptation header, the private data, a type_id and a key.
    const Bytes hostile = {'<', '/', 'a', '>', '&', 0x00, 0xFF, 0x80, '"', ']', ']', '>'};
    rig.message(dsmccMessage(0x1006, transactionId(1, 0), dsiBody(hostile), hostile));
    rig.message(dsi(transactionId(2, 0), serviceGatewayInfo(ior(hostile, 1, hostile), hostile)));
    rig.message(dsmccMessage(0x1006, transactionId(3, 0), dsiBody(Bytes(5000, '<'))));
    rig.sink.close();
    const std::string path = rig.out.path() + "/carousel/UserNetworkMessages.xml";
    EXPECT_TRUE(isWellFormedXml(path));
    EXPECT_NE(orv::testing::xmllintStatus(path), 1);
    // The outline is made after parsing, so the markup characters are back as they were sent. NUL,
    // FF and 80 cannot stand in XML text as they are and show as one dot each.
    EXPECT_NE(xmlOutline(path).find("dsmccAdaptationHeader: </a>&...\"]]>\n"), std::string::npos);
}

// ---------------------------------------------------------------- StreamEvents.xml

// A stream_event_descriptor (0x1A): event_id, reserved, eventNPT 0, no private data.
Bytes streamEventDescriptor(uint16_t eventId)
{
    // The length of 10 is the event id's 2 bytes and 8 more: 31 reserved bits set to 1, then the
    // 33-bit eventNPT, whose top bit is the 0 at the end of FE.
    Bytes d = {0x1A, 10};
    put16(d, eventId);
    putBytes(d, Bytes{0xFF, 0xFF, 0xFF, 0xFE, 0x00, 0x00, 0x00, 0x00});
    return d;
}

// A stream descriptor monitor and the sink with the carousel's documents, fed sections of one PID.
struct StreamEventsRig {
    StreamEventsRig() : sink(1, nullptr, out.path() + "/carousel", makeCarouselHooks(2, out.path() + "/carousel")), monitor(&sink) {}

    void section(uint16_t extension, uint8_t version, const Bytes& descriptors, uint16_t pid = 0x194)
    {
        const Bytes bytes = dsmccSection(descriptors, 0x3D, extension, version);
        // The accessor and the view are locals over this call's bytes, so the monitor must be done
        // with them when onSection returns.
        SectionAccessor accessor;
        accessor.set(bytes.data(), uint32_t(bytes.size()), 1, pid);
        DsmccSectionView view;
        view.set(&accessor);
        monitor.onSection(view);
    }
    std::string outline()
    {
        // Closes the sink before parsing, so this is called once, after the last section.
        sink.close();
        return xmlOutline(out.path() + "/carousel/StreamEvents.xml");
    }

    // The order of these three matters. Members are made in the order of their declaration: the
    // sink needs the folder's path and the monitor the sink. They are destroyed in reverse, so the
    // folder goes last.
    TempFolder out;
    CarouselOutputSink sink;
    StreamDescriptorMonitor monitor;
};

TEST(StreamEvents, ACarouselWithoutStreamDescriptorSectionsHasTheEmptyRootOnly)
{
    StreamEventsRig rig;
    EXPECT_EQ(rig.outline(), "DSMCCDescriptorList\n");
}

TEST(StreamEvents, TheTwoTopBitsOfTheExtensionDecideTheEventIdAndDoItNow)
{
    struct Case {
        uint16_t extension;
        const char* shown;
    };
    // With both top bits 0, up to 0x3FFF, the extension itself is the event id and the event is
    // do-it-now. Either bit set, from 0x4000 on, gives event id 0 and FALSE.
    const Case cases[] = {
        {0x0001, "TableIdExtension: 0x1\n    EventId: 0x1\n    DoItNow: TRUE\n"},
        {0x2ABC, "TableIdExtension: 0x2abc\n    EventId: 0x2abc\n    DoItNow: TRUE\n"},
        {0x3FFF, "TableIdExtension: 0x3fff\n    EventId: 0x3fff\n    DoItNow: TRUE\n"},
        {0x4001, "TableIdExtension: 0x4001\n    EventId: 0x0\n    DoItNow: FALSE\n"},
        {0x8001, "TableIdExtension: 0x8001\n    EventId: 0x0\n    DoItNow: FALSE\n"},
        {0xC001, "TableIdExtension: 0xc001\n    EventId: 0x0\n    DoItNow: FALSE\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        // A new rig for each case: all of them send version 0 on one PID, and a shared monitor
        // would write only the first.
        StreamEventsRig rig;
        // The descriptor names event 1 in each case, so the event id in the document, 0x2abc for
        // instance, can only come from the extension.
        rig.section(c.extension, 0, streamEventDescriptor(1));
        EXPECT_EQ(rig.outline(), std::string("DSMCCDescriptorList\n"
                                             "  Section\n"
                                             "    TableId: 0x3d\n"
                                             "    ") +
                                     c.shown +
                                     "    descriptorLoop\n"
                                     "      Descriptor\n");
    }
}

TEST(StreamEvents, EachDescriptorIsOneEmptyElementAndNoneGivesAnEmptyLoop)
{
    StreamEventsRig rig;
    // The three sections carry versions 0, 1 and 2; with one version, only the first would be
    // written.
    rig.section(1, 0, concatAll({streamEventDescriptor(1), streamEventDescriptor(2), streamEventDescriptor(3)}));
    rig.section(1, 1, {});
    // A descriptor that runs past the section: the loop holds none.
    rig.section(1, 2, Bytes{0x1A, 0x20, 0x00});
    const std::string outline = rig.outline();
    EXPECT_EQ(elementOf(outline, "descriptorLoop", 0), "descriptorLoop\n  Descriptor\n  Descriptor\n  Descriptor\n");
    EXPECT_EQ(elementOf(outline, "descriptorLoop", 1), "descriptorLoop\n");
    EXPECT_EQ(elementOf(outline, "descriptorLoop", 2), "descriptorLoop\n");
}

TEST(StreamEvents, OnlyAVersionThatDiffersFromThePreviousSectionOfThePidIsWritten)
{
    StreamEventsRig rig;
    rig.section(1, 0, streamEventDescriptor(1));
    rig.section(1, 0, streamEventDescriptor(1));           // the same version again
    rig.section(2, 0, streamEventDescriptor(2));           // another event, same version: per PID
    rig.section(2, 0, streamEventDescriptor(2), 0x195);    // another PID
    rig.section(2, 1, streamEventDescriptor(2));
    rig.section(1, 0, streamEventDescriptor(1));           // back to version 0: differs from 1
    // On PID 0x194 the first version 0, then version 1, then version 0 again are written: three.
    // The first section on PID 0x195 is the fourth. The second and third sections repeat version 0
    // and are left out, the third although its extension is new.
    EXPECT_EQ(countOf(rig.outline(), "  Section\n"), 4u);
}

}  // namespace
}  // namespace orv::test
