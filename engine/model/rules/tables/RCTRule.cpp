/*
 * Judges one RCT in three stages: the descriptor loop rule over the table's own descriptors and
 * each link's, then the fields and texts of each link, and last the image icons. The link loop is
 * fetched again for the second stage, so the descriptor findings of all links come before the
 * first link finding. The icon stage runs only with a log and a store. It first gathers the parts
 * of every icon and judges them afterwards, because one icon may be spread over several
 * descriptors.
 */
#include "engine/model/rules/tables/RCTRule.h"

#include <string_view>

#include "engine/model/rules/DvbTextKinds.h"
#include "engine/model/rules/DvbTextValidator.h"
#include "engine/model/rules/SIRuleFactory.h"
#include "engine/model/rules/tables/LengthOverrunRow.h"
#include "engine/model/rules/tables/TypedDescriptors.h"
#include "engine/si/descriptors/extension/ImageIconDescriptor.h"
#include "engine/si/registry/DvbRegistry.h"
#include "engine/si/tables/RctTable.h"

namespace orv {

namespace {

constexpr uint8_t kHowRelatedScheme2007 = 2;
constexpr uint16_t kTermTrailer = 2;
constexpr uint16_t kTermGroupTrailer = 5;
constexpr uint16_t kLastTermInScope = 64;
constexpr uint8_t kFirstReservedLinkType = 4;
constexpr int kTagExtension = 0x7F;
constexpr int kExtensionImageIcon = 0x00;

// The parts of one icon that the table's image_icon_descriptors carry.
struct IconParts {
    // Tells an icon that was announced from an untouched slot, whose last number 0 and empty part
    // 0 would otherwise read as a missing part.
    bool used = false;
    uint8_t lastDescriptorNumber = 0;
    std::array<uint32_t, 16> seen{};  // per descriptor_number
};

// A finding about one link: its text first.
template <size_t Row, class... Args>
void reportLink(RuleLocation& location, ViolationLog* log, Args... args)
{
    reportRow<kRctFormats, Row>(log, &location, location.getLoopText(), args...);
}

// term_id is judged only under the expected scheme, and at most one of the three term and scheme
// findings is made: term 70 is out of scope, term 10 is in scope but no trailer, and 2 and 5 pass
// silently. The link type is judged independently of them.
void checkLink(RctLink& link, RuleLocation& location, ViolationLog* log, const DvbRegistry* registry)
{
    if (link.getLinkType() >= kFirstReservedLinkType)
        reportLink<RctRows::LinkTypeReserved>(location, log, link.getLinkType());
    if (link.getHowRelatedSchemeId() != kHowRelatedScheme2007)
        reportLink<RctRows::SchemeUnexpected>(location, log, link.getHowRelatedSchemeId());
    else if (link.getTermId() > kLastTermInScope)
        reportLink<RctRows::TermOutOfScope>(location, log, link.getTermId());
    else if (link.getTermId() != kTermTrailer && link.getTermId() != kTermGroupTrailer)
        reportLink<RctRows::TermNotTrailer>(location, log, link.getTermId());
    // Each step moves past at least the 4-byte item header, so the walk ends.
    for (; link.hasPromotionalText(); link.nextPromotionalText()) {
        char language[3] = {};
        // The three letters have no terminator, so the view is given their length. Without a
        // registry no code can be confirmed and each text gets the finding.
        if (link.getPromotionalTextLanguage(language) != 0 || registry == nullptr ||
            !registry->isLanguageCode(std::string_view(language, sizeof language)))
            reportLink<RctRows::PromotionalLanguageInvalid>(location, log);
        DvbTextValidator(link.getPromotionalText(), kTextPromotionalMessage)
            .checkDvbText(&location, -1, 0, log, "promotional message");
    }
}

}  // namespace

int32_t RCTRule::check(ViolationLog* log)
{
    reportLengthOverrun(table_, *location_, log);
    checkLoop(0, table_.getDescriptorsByTag(-1, -1), log);
    EntryIterator<RctLink>* links = table_.getLinkLoop();
    while (links != nullptr && links->hasNext()) {
        if (RctLink* link = links->next())
            checkLoop(1, link->getDescriptorsByTag(-1, -1), log);
    }
    links = table_.getLinkLoop();
    while (links != nullptr && links->hasNext()) {
        if (RctLink* link = links->next())
            checkLink(*link, *location_, log, factory_.registry());
    }
    if (log == nullptr || factory_.store() == nullptr)
        return 0;
    std::array<IconParts, 8> icons{};
    forEachDescriptorOf<ImageIconDescriptor>(table_.getDescriptorsByTag(kTagExtension, kExtensionImageIcon),
                                             [&](ImageIconDescriptor& icon) {
                                                 // The mask keeps the id inside the eight slots, as
                                                 // the one below keeps the part number inside the
                                                 // sixteen counters.
                                                 IconParts& parts = icons[icon.getIconId() & 0x07];
                                                 parts.used = true;
                                                 parts.lastDescriptorNumber = icon.getLastDescriptorNumber();
                                                 ++parts.seen[icon.getDescriptorNumber() & 0x0F];
                                             });
    for (uint8_t iconId = 0; iconId < icons.size(); ++iconId) {
        const IconParts& parts = icons[iconId];
        if (!parts.used)
            continue;
        // Parts 0 to the last number must all have been seen: with last number 2 and parts 0 and 2
        // received, part 1 is still at zero and the icon is reported. The second bound is needed
        // because the last number is stored unmasked and could pass the end of the counters.
        for (unsigned number = 0; number <= parts.lastDescriptorNumber && number < parts.seen.size(); ++number) {
            if (parts.seen[number] == 0) {
                reportRow<kRctFormats, RctRows::IconMissingParts>(log, location_.get(),
                              location_->getDescriptorText(kTagExtension, kExtensionImageIcon), iconId);
                // One finding per icon, however many parts are missing.
                break;
            }
        }
    }
    return 0;
}

}  // namespace orv
