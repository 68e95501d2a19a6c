/*
 * Seeds the shared fuzz helper with private descriptors and exercises their readers on the
 * results. A call supplies the seed bytes, a private data specifier and a callback that typed<>
 * hands the concrete descriptor. The callback calls the getters and, where there are entries,
 * steps through them with hasEntry() and next(). No decoded value is asserted here.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/si/descriptors/private/GuidanceDescriptor.h"
#include "engine/si/descriptors/private/LogicalChannelDescriptor.h"
#include "engine/si/descriptors/private/PreferredNameListDescriptor.h"
#include "engine/si/descriptors/private/ServiceAttributeDescriptor.h"
#include "si/descriptors/dvb/DescriptorFuzz.h"

namespace orv {
namespace {

using test::fuzzDescriptor;
using test::touch;
using test::typed;
using test::walk;

constexpr uint32_t kUkDtt = 0x233A;

TEST(PrivateWalkerFuzz, PreferredNameLists)
{
    // The 18 body bytes hold "eng" with two names (id 1 "Ab", id 2 "C") and "cym" with one, whose
    // length byte 9 runs past the single 'X' that is left. The unmodified seed thus already holds
    // an overlong text.
    fuzzDescriptor({0x84, 0x12, 'e', 'n', 'g', 0x02, 0x01, 0x02, 'A', 'b', 0x02, 0x01, 'C', 'c', 'y', 'm', 0x01, 0x07,
                    0x09, 'X'},
                   kUkDtt, typed<PreferredNameListDescriptor>([](PreferredNameListDescriptor& d) {
                       int worst = 0;
                       worst = walk([&] { return d.hasEntry(); }, [&] { d.next(); }, [&] {
                           char code[3];
                           (void)d.getLanguage(code);
                           PreferredNameReader* names = d.getNames();
                           worst = std::max(worst, walk([&] { return names->hasNext(); }, [&] { names->next(); }, [&] {
                               (void)names->getNameId();
                               touch(names->getName());
                           }));
                       });
                       return worst;
                   }));
}

TEST(PrivateWalkerFuzz, ServiceLoopsAndGuidance)
{
    // Two four-byte entries, for services 0x1001 and 0x1002; looking up 0x1002 has to get past the
    // first one.
    fuzzDescriptor({0x83, 0x08, 0x10, 0x01, 0xFC, 0x15, 0x10, 0x02, 0x80, 0x16}, 0, typed<LogicalChannelDescriptor>([](LogicalChannelDescriptor& d) {
        uint16_t number = 0;
        uint8_t x = 0, y = 0;
        (void)d.getLogicalChannel(0x1002, number, x, y);
        return walk([&] { return d.hasEntry(); }, [&] { d.next(); }, [&] { (void)d.getLogicalChannelNumber(); });
    }));
    fuzzDescriptor({0x86, 0x06, 0x10, 0x01, 0xFE, 0x10, 0x02, 0xFD}, kUkDtt, typed<ServiceAttributeDescriptor>([](ServiceAttributeDescriptor& d) {
        bool numeric = false, visible = false;
        (void)d.lookupAttributes(0x1002, numeric, visible);
        return walk([&] { return d.hasEntry(); }, [&] { d.next(); }, [&] { (void)d.getVisibleServiceFlag(); });
    }));
    // There are no entries to step through, so this callback returns 0 instead of a walk() result.
    fuzzDescriptor({0x89, 0x06, 0xFD, 0xFF, 'w', 'e', 'l', 'G'}, kUkDtt, typed<GuidanceDescriptor>([](GuidanceDescriptor& d) {
        char code[3];
        (void)d.getLanguage(code);
        (void)d.getGuidanceMode();
        touch(d.getText());
        return 0;
    }));
}

}  // namespace
}  // namespace orv
