/*
 * Exercises the getters and entry walks of the extension accessors on random descriptor bodies,
 * without expecting particular values. A test hands fuzzDescriptor a well-formed seed, a callback
 * that typed wraps for one accessor type, and the shared kExtension options. The callback discards
 * plain values and passes texts and byte runs to touch and touchRun. Accessors with entries are
 * stepped through by walk, which takes a condition, a step and a visitor; callbacks without
 * entries return 0.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/si/descriptors/extension/ImageIconDescriptor.h"
#include "engine/si/descriptors/extension/MessageDescriptor.h"
#include "engine/si/descriptors/extension/NetworkChangeNotifyDescriptor.h"
#include "engine/si/descriptors/extension/SupplementaryAudioDescriptor.h"
#include "engine/si/descriptors/extension/T2DeliverySystemDescriptor.h"
#include "engine/si/descriptors/extension/TargetRegionDescriptor.h"
#include "engine/si/descriptors/extension/TargetRegionNameDescriptor.h"
#include "engine/si/descriptors/extension/URILinkageDescriptor.h"
#include "engine/si/time/UtcTimeHelper.h"
#include "si/descriptors/dvb/DescriptorFuzz.h"

namespace orv {
namespace {

using test::FuzzOptions;
using test::fuzzDescriptor;
using test::touch;
using test::touchRun;
using test::typed;
using test::walk;

// Random bodies keep the tag, and the extension tag at byte 2.
constexpr FuzzOptions kExtension{.rounds = 1500, .maxRandomLength = 48, .keptHeader = 3};

// The two seeds cover both cell layouts: the lowest bit of their eighth byte is clear in 0x8A, for
// one centre frequency per cell, and set in 0x8B, for a frequency loop.
TEST(ExtensionWalkerFuzz, T2Cells)
{
    auto cells = typed<T2DeliverySystemDescriptor>([](T2DeliverySystemDescriptor& d) {
        (void)d.getPlpId();
        (void)d.getBandwidth();
        T2CellReader* reader = d.getCells();
        // A body that ends before the extension fields has no cell reader. The lambda's return
        // type is deduced, so this 0 and the result of walk must both be int.
        if (reader == nullptr)
            return 0;
        return walk([&] { return reader->hasEntry(); }, [&] { reader->next(); }, [&] {
            (void)reader->getCellId();
            (void)reader->getCentreFrequency();
        });
    });
    fuzzDescriptor({0x7F, 0x19, 0x04, 0x01, 0x80, 0x01, 0x7C, 0x8A, 0x00, 0x01, 0x02, 0xD3, 0x44, 0x40,
                    0x05, 0x01, 0x02, 0xD3, 0x44, 0x40, 0x00, 0x02, 0x03, 0x00, 0x00, 0x00, 0x00},
                   0, cells, kExtension);
    fuzzDescriptor({0x7F, 0x1C, 0x04, 0x00, 0x00, 0x02, 0x00, 0x8B, 0x00, 0x03, 0x08, 1, 2, 3, 4, 5, 6, 7, 8,
                    0x00, 0x00, 0x04, 0x06, 1, 2, 3, 4, 5, 6, 0x00},
                   0, cells, kExtension);
}

// The seed holds a 12-byte change, a 16-byte change with the invariant ids, and a second cell
// whose loop is empty.
TEST(ExtensionWalkerFuzz, NetworkChangeNotify)
{
    fuzzDescriptor({0x7F, 0x23, 0x07, 0x00, 0x01, 0x1C, 0x01, 0x02, 0xC0, 0x79, 0x12, 0x45, 0x00, 0x01, 0x30,
                    0x00, 0x03, 0x05, 0x02, 0x03, 0xC0, 0x79, 0x12, 0x45, 0x00, 0x00, 0x00, 0x30, 0x32, 0x06,
                    0x00, 0x11, 0x00, 0x22, 0x00, 0x02, 0x00},
                   0, typed<NetworkChangeNotifyDescriptor>([](NetworkChangeNotifyDescriptor& d) {
                       int worst = 0;
                       worst = walk([&] { return d.hasEntry(); }, [&] { d.next(); }, [&] {
                           (void)d.getCellId();
                           NetworkChangeReader* changes = d.getChanges();
                           // Null stands for a loop length that runs past the descriptor. This
                           // return ends the visit of one cell, not the outer walk.
                           if (changes == nullptr)
                               return;
                           worst = std::max(worst, walk([&] { return changes->hasEntry(); }, [&] { changes->next(); }, [&] {
                               if (const UtcTime* start = changes->getStartTimeOfChange())
                                   (void)start->getMjdSeconds();
                               (void)changes->getChangeDuration();
                               uint16_t onid = 0, tsid = 0;
                               (void)changes->getInvariantTs(onid, tsid);
                               (void)changes->getMessageId();
                           }));
                       });
                       return worst;
                   }),
                   kExtension);
}

// Both seeds mix depths 1, 3 and 0, so entries of different sizes follow one another: 2, 8 and 1
// bytes for the regions, 5, 7 and 2 for the names.
TEST(ExtensionWalkerFuzz, TargetRegionsAndNames)
{
    fuzzDescriptor({0x7F, 0x0F, 0x09, 'G', 'B', 'R', 0xF9, 0x05, 0xFF, 'F', 'R', 'A', 0x01, 0x02, 0x03, 0x04, 0xF8},
                   0, typed<TargetRegionDescriptor>([](TargetRegionDescriptor& d) {
                       char code[3];
                       (void)d.getCountry(code);
                       return walk([&] { return d.hasEntry(); }, [&] { d.next(); }, [&] {
                           (void)d.getEntryCountry(code);
                           (void)d.getPrimaryRegionCode();
                           (void)d.getSecondaryRegionCode();
                           (void)d.getTertiaryRegionCode();
                       });
                   }),
                   kExtension);
    fuzzDescriptor({0x7F, 0x15, 0x0A, 'G', 'B', 'R', 'e', 'n', 'g', 0x43, 'A', 'b', 'c', 0x05, 0xC2, 'X', 'y', 0x01,
                    0x02, 0x03, 0x04, 0x00, 0x09},
                   0, typed<TargetRegionNameDescriptor>([](TargetRegionNameDescriptor& d) {
                       char code[3];
                       (void)d.getCountry(code);
                       (void)d.getLanguage(code);
                       return walk([&] { return d.hasEntry(); }, [&] { d.next(); }, [&] {
                           // The name is null when its length is 0, as in the seed's last entry,
                           // so touch has to accept null.
                           touch(d.getRegionName());
                           (void)d.getPrimaryRegionCode();
                           (void)d.getSecondaryRegionCode();
                           (void)d.getTertiaryRegionCode();
                       });
                   }),
                   kExtension);
}

// The length-led runs of the image icon and URI linkage descriptors, and the texts and codes of
// the message and supplementary audio descriptors.
TEST(ExtensionWalkerFuzz, LengthLedRuns)
{
    // Shared by two seeds, because the transport mode decides which run exists: the first has icon
    // data and a null URL, the second the reverse. All three run getters are called for both, so
    // touchRun has to accept a null run.
    auto icon = typed<ImageIconDescriptor>([](ImageIconDescriptor& d) {
        (void)d.getIconHorizontalOrigin();
        touchRun([&](uint16_t& n) { return d.getIconType(n); });
        touchRun([&](uint16_t& n) { return d.getIconData(n); });
        touchRun([&](uint16_t& n) { return d.getUrl(n); });
        return 0;
    });
    fuzzDescriptor({0x7F, 0x14, 0x00, 0x01, 0xFA, 0x2B, 0x10, 0x02, 0x00, 0x09, 'i', 'm', 'a', 'g', 'e', '/', 'p',
                    'n', 'g', 0x02, 0xAA, 0xBB},
                   0, icon, kExtension);
    fuzzDescriptor({0x7F, 0x0D, 0x00, 0x00, 0xF9, 0x5F, 0x03, 'p', 'n', 'g', 0x04, 'h', 't', 't', 'p'}, 0, icon,
                   kExtension);
    // This is the type 1 layout, with a two-byte interval between the URI and the private data.
    fuzzDescriptor({0x7F, 0x09, 0x13, 0x01, 0x03, 'a', 'b', 'c', 0x00, 0x10, 0xEE}, 0,
                   typed<URILinkageDescriptor>([](URILinkageDescriptor& d) {
                       (void)d.getMinPollingInterval();
                       touchRun([&](uint16_t& n) { return d.getUri(n); });
                       touchRun([&](uint16_t& n) { return d.getPrivateData(n); });
                       return 0;
                   }),
                   kExtension);
    fuzzDescriptor({0x7F, 0x07, 0x08, 0x07, 'e', 'n', 'g', 'H', 'i'}, 0, typed<MessageDescriptor>([](MessageDescriptor& d) {
                       char code[3];
                       (void)d.getLanguage(code);
                       touch(d.getText());
                       return 0;
                   }),
                   kExtension);
    // 0x8F has its lowest bit set, so the private data comes after the language code; with that
    // bit clear it would start right after the flags byte.
    fuzzDescriptor({0x7F, 0x06, 0x06, 0x8F, 'e', 'n', 'g', 0xAA}, 0,
                   typed<SupplementaryAudioDescriptor>([](SupplementaryAudioDescriptor& d) {
                       char code[3];
                       (void)d.getLanguage(code);
                       touchRun([&](uint16_t& n) { return d.getPrivateData(n); });
                       return 0;
                   }),
                   kExtension);
}

}  // namespace
}  // namespace orv
