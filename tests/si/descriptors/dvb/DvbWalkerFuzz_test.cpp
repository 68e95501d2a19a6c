/*
 * Runs DVB descriptor accessors over seed bytes handed to fuzzDescriptor(), each seed paired with
 * a callback that receives the parsed accessor. The callback casts it to the expected type, calls
 * its getters and steps through its entries with walk(), passing strings to touch() and counted
 * byte runs to touchRun(). Values read are thrown away, because the point is that reading ends and
 * stays within bounds, not what it yields. What a callback returns is a step count, the largest
 * one where loops are nested, or 0 where there is nothing to iterate.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "DescriptorFuzz.h"
#include "engine/si/descriptors/dvb/AC3Descriptor.h"
#include "engine/si/descriptors/dvb/CellFrequencyLinkDescriptor.h"
#include "engine/si/descriptors/dvb/CellListDescriptor.h"
#include "engine/si/descriptors/dvb/ComponentDescriptor.h"
#include "engine/si/descriptors/dvb/ContentIdentifierDescriptor.h"
#include "engine/si/descriptors/dvb/DataBroadcastDescriptor.h"
#include "engine/si/descriptors/dvb/DataBroadcastIdDescriptor.h"
#include "engine/si/descriptors/dvb/ExtendedEventDescriptor.h"
#include "engine/si/descriptors/dvb/LinkageDescriptor.h"
#include "engine/si/descriptors/dvb/LocalTimeOffsetDescriptor.h"
#include "engine/si/descriptors/dvb/MultilingualComponentDescriptor.h"
#include "engine/si/descriptors/dvb/MultilingualNetworkNameDescriptor.h"
#include "engine/si/descriptors/dvb/MultilingualServiceNameDescriptor.h"
#include "engine/si/descriptors/dvb/ServiceDescriptor.h"
#include "engine/si/descriptors/dvb/ServiceListDescriptor.h"
#include "engine/si/descriptors/dvb/ShortEventDescriptor.h"
#include "engine/si/descriptors/dvb/TeletextDescriptor.h"
#include "engine/si/descriptors/dvb/VBIDataDescriptor.h"

namespace orv {
namespace {

using test::fuzzDescriptor;
using test::touch;
using test::touchRun;
using test::walk;

// Two levels are walked here: entries, and the lines inside an entry. Both counts have to reach
// the result, since either loop could be the one that fails to end.
TEST(DvbWalkerFuzz, VbiDataEntriesAndLines)
{
    const std::vector<uint8_t> seed = {0x45, 0x0A, 0x01, 0x02, 0x27, 0x0E, 0x03, 0x01, 0xFF, 0x02, 0x01, 0x20};
    fuzzDescriptor(seed, 0, [](DescriptorAccessor* a) {
        // The reference form of dynamic_cast throws std::bad_cast on a mismatch, so an accessor of
        // another type cannot slip through as an empty walk.
        auto& d = dynamic_cast<VBIDataDescriptor&>(*a);
        int worst = 0;
        // The body of this walk also raises worst. That works because std::max takes its arguments
        // by reference and compares them only after walk() has returned: with 3 entries and an
        // inner walk of 5 lines, worst is already 5 when it is compared with 3, and stays 5.
        worst = std::max(worst, walk([&] { return d.hasEntry(); }, [&] { d.next(); }, [&] {
            (void)d.getDataServiceId();
            // An entry may have no line reader, in which case only its service id is read.
            if (VbiLineReader* lines = d.getLines()) {
                worst = std::max(worst, walk([&] { return lines->hasLine(); }, [&] { lines->nextLine(); }, [&] {
                    (void)lines->getFieldParity();
                    (void)lines->getLineOffset();
                }));
            }
        }));
        // Goes on calling next() from where the walk stopped, this time trusting its return value
        // instead of hasEntry(). A next() that keeps reporting success past the end shows up as a
        // large count, and kMaxWalkSteps keeps it from hanging the test.
        int nexts = 0;
        while (d.next() && nexts < test::kMaxWalkSteps)
            ++nexts;
        return std::max(worst, nexts);
    });
}

TEST(DvbWalkerFuzz, MultilingualNames)
{
    // One callback serves the four seeds below. It tries the accessor types in turn with pointer
    // casts, which give null on a mismatch, so a new multilingual type needs its own branch here.
    auto names = [](DescriptorAccessor* a) {
        int worst = 0;
        // Holds just the three letters of a language code, with no terminator, so it must not be
        // used as a C string.
        char code[3];
        if (auto* n = dynamic_cast<MultilingualNetworkNameDescriptor*>(a)) {
            worst = walk([&] { return n->hasEntry(); }, [&] { n->next(); }, [&] {
                (void)n->getLanguage(code);
                touch(n->getName());
            });
        } else if (auto* s = dynamic_cast<MultilingualServiceNameDescriptor*>(a)) {
            worst = walk([&] { return s->hasEntry(); }, [&] { s->next(); }, [&] {
                (void)s->getLanguage(code);
                touch(s->getServiceProviderName());
                touch(s->getServiceName());
            });
        } else if (auto* c = dynamic_cast<MultilingualComponentDescriptor*>(a)) {
            (void)c->getComponentTag();
            worst = walk([&] { return c->hasEntry(); }, [&] { c->next(); }, [&] {
                (void)c->getLanguage(code);
                touch(c->getText());
            });
        } else {
            // Reached only when none of the casts matched. ADD_FAILURE() marks the test failed but
            // does not return, so the callback still ends normally with worst at 0.
            ADD_FAILURE() << "no multilingual accessor";
        }
        return worst;
    };
    // The 10 bytes counted by 0x0A are two entries: "eng" with a 2-byte name (3 + 1 + 2 = 6) and
    // "fra" with length 0 (3 + 1 = 4), which covers the empty name.
    fuzzDescriptor({0x5B, 0x0A, 'e', 'n', 'g', 0x02, 'N', '1', 'f', 'r', 'a', 0x00}, 0, names);
    fuzzDescriptor({0x5C, 0x06, 'e', 'n', 'g', 0x02, 'B', '1'}, 0, names);
    // One whole entry takes 3 + 1 + 2 + 1 + 3 = 10 of the 11 bytes. The lone 'f' after it means
    // that even the unmodified seed ends inside a second entry.
    fuzzDescriptor({0x5D, 0x0B, 'e', 'n', 'g', 0x02, 'P', 'r', 0x03, 'S', 'v', 'c', 'f'}, 0, names);
    // The component tag 0x21 stands before the first language code, so this type's entries start
    // one byte later than in the seeds above.
    fuzzDescriptor({0x5E, 0x06, 0x21, 'd', 'e', 'u', 0x01, 'K'}, 0, names);
}

TEST(DvbWalkerFuzz, ExtendedEventItems)
{
    // The item length 0x09 covers two items: "Dr" with "X" (1 + 2 + 1 + 1 = 5 bytes) and "A" with
    // "Y" (4 bytes). The event text "Tx" lies behind them, so finding it depends on that length.
    const std::vector<uint8_t> seed = {0x4E, 0x11, 0x12, 'e', 'n', 'g', 0x09, 0x02, 'D', 'r', 0x01,
                                       'X',  0x01, 'A',  0x01, 'Y', 0x02, 'T', 'x'};
    fuzzDescriptor(seed, 0, [](DescriptorAccessor* a) {
        auto& d = dynamic_cast<ExtendedEventDescriptor&>(*a);
        char code[3];
        (void)d.getLanguage(code);
        (void)d.getDescriptorNumber();
        (void)d.getLastDescriptorNumber();
        (void)d.getLengthOfItems();
        touch(d.getText());
        return walk([&] { return d.hasItem(); }, [&] { d.nextItem(); }, [&] {
            touch(d.getItemDescription());
            touch(d.getItem());
        });
    });
}

TEST(DvbWalkerFuzz, CellLists)
{
    // Shared by both cell descriptors. The list type is tried with a pointer cast first; whatever
    // is left must be the frequency link type, or the reference cast below throws.
    auto cells = [](DescriptorAccessor* a) {
        if (auto* c = dynamic_cast<CellListDescriptor*>(a)) {
            return walk([&] { return c->hasEntry(); }, [&] { c->next(); }, [&] {
                (void)c->getCellId();
                (void)c->getCellLatitude();
                (void)c->getCellLongitude();
                (void)c->getCellExtentOfLatitude();
                (void)c->getCellExtentOfLongitude();
            });
        }
        auto& f = dynamic_cast<CellFrequencyLinkDescriptor&>(*a);
        return walk([&] { return f.hasEntry(); }, [&] { f.next(); }, [&] {
            (void)f.getCellId();
            (void)f.getFrequency();
        });
    };
    fuzzDescriptor({0x6C, 0x14, 0x00, 0x01, 0xC0, 0x00, 0x20, 0x00, 0x12, 0x34, 0x56, 0x08, 0x01, 0, 0, 0, 0, 0, 0,
                    0, 0x00, 0x02},
                   0, cells);
    fuzzDescriptor({0x6D, 0x0C, 0x00, 0x07, 0x02, 0xD3, 0x44, 0x40, 0x05, 0x01, 0x02, 0xD3, 0x44, 0x40}, 0, cells);
}

TEST(DvbWalkerFuzz, LinkageSoftwareUpdateAndEventLinkage)
{
    // The payload depends on the linkage type, so both typed getters are tried and either may
    // return null.
    auto linkage = [](DescriptorAccessor* a) {
        auto& d = dynamic_cast<LinkageDescriptor&>(*a);
        // touchRun() works with getters that return a run and set its length through a reference;
        // the lambda binds the accessor so that one helper fits them all.
        touchRun([&](uint16_t& n) { return d.getPrivateData(n); });
        if (EventLinkage* e = d.getEventLinkage()) {
            (void)e->getTargetEventId();
            (void)e->getTargetListed();
            (void)e->getEventSimulcast();
        }
        SsuLinkageLoop* loop = d.getSystemSoftwareUpdate();
        // Without an update loop there is nothing to step through, and 0 is the count for that.
        if (loop == nullptr)
            return 0;
        return walk([&] { return loop->hasEntry(); }, [&] { loop->next(); }, [&] {
            (void)loop->getOui();
            touchRun([&](uint16_t& n) { return loop->getSelector(n); });
        });
    };
    // The loop length 0x0A covers an entry of 5 bytes, one of 4 and a single leftover 0x01, so the
    // loop itself ends in a cut-off entry. The two 0xEE bytes lie beyond it and must not be read
    // as loop entries.
    fuzzDescriptor({0x4A, 0x14, 0, 1, 0, 2, 0, 3, 0x09, 0x0A, 0x00, 0x01, 0x5A, 0x01, 0x77, 0x00, 0x90, 0x55, 0x00,
                    0x01, 0xEE, 0xEE},
                   0, linkage);
    // The byte after the three 16-bit ids differs from the seed above (0x0D against 0x09), which
    // leads to the event linkage branch instead of the update loop.
    fuzzDescriptor({0x4A, 0x0A, 0, 1, 0, 2, 0, 3, 0x0D, 0x12, 0x34, 0x80}, 0, linkage);
}

TEST(DvbWalkerFuzz, DataBroadcastIdSelectors)
{
    auto selectors = [](DescriptorAccessor* a) {
        // The three typed readers below are tested one after another, not as alternatives, and
        // worst keeps the largest count among those that exist.
        auto& d = dynamic_cast<DataBroadcastIdDescriptor&>(*a);
        touchRun([&](uint16_t& n) { return d.getIdSelector(n); });
        int worst = 0;
        if (MhegBootLoop* boot = d.getMhegBoot()) {
            worst = walk([&] { return boot->hasEntry(); }, [&] { boot->next(); }, [&] {
                (void)boot->getApplicationTypeCode();
                (void)boot->getBootPriorityHint();
                touchRun([&](uint16_t& n) { return boot->getApplicationSpecificData(n); });
                if (MhegSubDescriptorReader* subs = boot->getSubDescriptors()) {
                    // The step function is empty on purpose: this reader's next() both returns the
                    // sub-descriptor and moves on, and the body calls it. Calling it in both
                    // places would skip every second one.
                    worst = std::max(worst, walk([&] { return subs->hasNext(); }, [] {}, [&] {
                        DescriptorAccessor* sub = subs->next();
                        // A pointer cast of null gives null, so a sub-descriptor that comes back
                        // null or is of another type falls through both branches.
                        if (auto* network = dynamic_cast<MhegNetworkBootInfo*>(sub)) {
                            touchRun([&](uint16_t& n) { return network->getNbInfo(n); });
                            (void)network->getNbVersion();
                            (void)network->getNbAction();
                        } else if (auto* service = dynamic_cast<MhegServiceBootInfo*>(sub)) {
                            (void)service->getValue();
                        }
                    }));
                }
            });
        }
        if (ApplicationTypeList* types = d.getApplicationTypeList())
            worst = std::max(worst, walk([&] { return types->hasEntry(); }, [&] { types->next(); },
                                         [&] { (void)types->getApplicationType(); }));
        if (SsuUpdateLoop* ssu = d.getSystemSoftwareUpdate()) {
            worst = std::max(worst, walk([&] { return ssu->hasEntry(); }, [&] { ssu->next(); }, [&] {
                (void)ssu->getOui();
                (void)ssu->getUpdateType();
                (void)ssu->getUpdateVersioningFlag();
                (void)ssu->getUpdateVersion();
                touchRun([&](uint16_t& n) { return ssu->getSelector(n); });
            }));
        }
        return worst;
    };
    // Tag, length and the 16-bit id make up 4 bytes, the value of keptHeader in these calls. That
    // id selects which reader exists, so the three seeds with their different ids are needed to
    // get at the three loops.
    fuzzDescriptor({0x66, 0x15, 0x01, 0x06, 0x01, 0x01, 0x00, 0x0B, 0x01, 0x03, 0x05, 0x02, 0xAB, 0x02, 0x02, 0x12,
                    0x34, 0x09, 0x00, 0x05, 0x05, 0xFF, 0x00},
                   0, selectors, {.rounds = 1500, .maxRandomLength = 48, .keptHeader = 4});
    fuzzDescriptor({0x66, 0x06, 0x00, 0xF0, 0x00, 0x01, 0x80, 0x10}, 0, selectors,
                   {.rounds = 500, .maxRandomLength = 48, .keptHeader = 4});
    fuzzDescriptor({0x66, 0x0A, 0x00, 0x0A, 0x07, 0x00, 0x01, 0x5A, 0xF1, 0xE5, 0x01, 0x42}, 0, selectors,
                   {.rounds = 1500, .maxRandomLength = 48, .keptHeader = 4});
}

TEST(DvbWalkerFuzz, DataBroadcastSelectorAndContentIdentifiers)
{
    // The selector length 0x0B takes in 11 bytes, ending with two 3-byte groups, 0xA1 to 0xA3 and
    // 0xB1 to 0xB3. The language code and an empty text come after it.
    fuzzDescriptor({0x64, 0x13, 0x00, 0x05, 0x11, 0x0B, 0x00, 0x00, 0x00, 0x01, 0x02, 0xA1, 0xA2, 0xA3, 0xB1, 0xB2,
                    0xB3, 'e', 'n', 'g', 0x00},
                   0, [](DescriptorAccessor* a) {
                       auto& d = dynamic_cast<DataBroadcastDescriptor&>(*a);
                       char code[3];
                       (void)d.getLanguage(code);
                       touch(d.getText());
                       touchRun([&](uint16_t& n) { return d.getSelector(n); });
                       DataBroadcastSelector* selector = d.getSelectorReader();
                       // Not every broadcast id has a selector reader, and mutated input may lose
                       // it, so null counts as zero steps.
                       if (selector == nullptr)
                           return 0;
                       (void)selector->getValue();
                       return walk([&] { return selector->hasEntry(); }, [&] { selector->next(); }, [&] {
                           // getEntry() writes into this buffer, so its size has to match the
                           // 3-byte entries.
                           uint8_t entry[3];
                           (void)selector->getEntry(entry);
                       });
                   });
    // The entries differ in form: an inline string "/ab" with length 3, a 16-bit reference 0x1234,
    // and a last one where 0x07 is followed by a single byte.
    fuzzDescriptor({0x76, 0x0C, 0x04, 0x03, '/', 'a', 'b', 0x09, 0x12, 0x34, 0x0E, 0x04, 0x07, 'x'}, 0,
                   [](DescriptorAccessor* a) {
                       auto& d = dynamic_cast<ContentIdentifierDescriptor&>(*a);
                       return walk([&] { return d.hasEntry(); }, [&] { d.next(); }, [&] {
                           // Location, reference and string are read from each entry whatever its
                           // form, so a getter must cope with an entry that carries the other
                           // kind.
                           ContentIdentifierEntry* e = d.getEntry();
                           (void)e->getCridType();
                           (void)e->getCridLocation();
                           (void)e->getCridRef();
                           touchRun([&](uint16_t& n) { return e->getCrid(n); });
                       });
                   });
}

// Fixed-entry loops and length-prefixed texts: a few representative types.
TEST(DvbWalkerFuzz, FixedLoopsAndTexts)
{
    // Two 5-byte entries, a language code plus two bytes each, fill the 10 bytes exactly.
    fuzzDescriptor({0x56, 0x0A, 'e', 'n', 'g', 0x10, 0x00, 'd', 'e', 'u', 0x0B, 0x88}, 0, [](DescriptorAccessor* a) {
        auto& d = dynamic_cast<TeletextDescriptor&>(*a);
        char code[3];
        return walk([&] { return d.hasEntry(); }, [&] { d.next(); }, [&] {
            (void)d.getLanguage(code);
            (void)d.getTeletextMagazineNumber();
        });
    });
    fuzzDescriptor({0x58, 0x0D, 'D', 'E', 'U', 0x06, 0x01, 0x30, 0xC0, 0x79, 0x12, 0x45, 0x00, 0x02, 0x00}, 0,
                   [](DescriptorAccessor* a) {
                       auto& d = dynamic_cast<LocalTimeOffsetDescriptor&>(*a);
                       return walk([&] { return d.hasEntry(); }, [&] { d.next(); }, [&] {
                           // A time may be missing for an entry, so the pointer is tested before
                           // use.
                           if (const UtcTime* t = d.getTimeOfChange())
                               (void)t->getSecondsSince2000();
                           (void)d.getLocalTimeOffset();
                       });
                   });
    fuzzDescriptor({0x41, 0x06, 0x10, 0x01, 0x01, 0x10, 0x02, 0x02}, 0, [](DescriptorAccessor* a) {
        auto& d = dynamic_cast<ServiceListDescriptor&>(*a);
        // 0x1002 is the second service in the seed, so the lookup has to get past the first entry
        // to find it.
        uint8_t type = 0;
        (void)d.lookupServiceType(0x1002, type);
        return walk([&] { return d.hasEntry(); }, [&] { d.next(); }, [&] { (void)d.getServiceType(); });
    });
    fuzzDescriptor({0x48, 0x0A, 0x01, 0x03, 'P', 'r', 'o', 0x04, 'N', 'a', 'm', 'e'}, 0, [](DescriptorAccessor* a) {
        auto& d = dynamic_cast<ServiceDescriptor&>(*a);
        touch(d.getServiceProviderName());
        touch(d.getServiceName());
        // Both names are single fields with no loop behind them, hence no steps to report.
        return 0;
    });
    fuzzDescriptor({0x4D, 0x0B, 'd', 'e', 'u', 0x03, 'T', 'a', 'g', 0x03, 'L', 'o', 'n'}, 0, [](DescriptorAccessor* a) {
        auto& d = dynamic_cast<ShortEventDescriptor&>(*a);
        touch(d.getEventName());
        touch(d.getText());
        return 0;
    });
    fuzzDescriptor({0x6A, 0x05, 0xF0, 0x42, 0x03, 0x07, 0xAD}, 0, [](DescriptorAccessor* a) {
        auto& d = dynamic_cast<AC3Descriptor&>(*a);
        touchRun([&](uint16_t& n) { return d.getAdditionalInfo(n); });
        // Masking with 0 gives 0 for any value, so getAsvc() is exercised without its result being
        // taken for a step count.
        return static_cast<int>(d.getAsvc() & 0);
    });
    fuzzDescriptor({0x50, 0x07, 0xF5, 0x0B, 0x21, 'e', 'n', 'g', 'H'}, 0, [](DescriptorAccessor* a) {
        touch(dynamic_cast<ComponentDescriptor&>(*a).getText());
        return 0;
    });
}

}  // namespace
}  // namespace orv
