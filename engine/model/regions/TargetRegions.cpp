/*
 * Builds a per-country database of target regions from NITs and SDTs and gives the regions their
 * names. The collector stores table pointers, then walks the NITs first and the SDTs second,
 * feeding every region it meets to addTargetRegion, which looks for a known region before it makes
 * a new one. Region and name descriptors may therefore come in either order and still meet in one
 * object. The descriptor walk itself, forEachTargetRegion, is independent of the database and can
 * serve any visitor.
 */
#include "engine/model/regions/TargetRegions.h"

#include "engine/si/descriptors/DescriptorWalk.h"
#include "engine/si/descriptors/dvb/CountryAvailabilityDescriptor.h"
#include "engine/si/descriptors/extension/TargetRegionDescriptor.h"
#include "engine/si/descriptors/extension/TargetRegionNameDescriptor.h"
#include "engine/si/tables/NitTable.h"
#include "engine/si/tables/SdtTable.h"
#include "engine/si/text/DvbTextDecoder.h"

namespace orv {

namespace {

constexpr int kTagCountryAvailability = 0x49;
constexpr int kTagExtension = 0x7F;
constexpr int kExtensionTargetRegion = 0x09;
constexpr int kExtensionTargetRegionName = 0x0A;

// The country of a target_region_descriptor entry: its own country_code when it carries one,
// else the descriptor's.
CountryCode entryCountry(const TargetRegionDescriptor& descriptor, const CountryCode& descriptorCountry)
{
    CountryCode own{};
    if (descriptor.hasEntryCountry() && descriptor.getEntryCountry(own.data()) == 0)
        return own;
    return descriptorCountry;
}

void recordTargetRegions(TargetRegionDatabase& database, DescriptorIterator* descriptors)
{
    // The visitor always returns true, so a region that the full database turns down does not end
    // the walk.
    forEachTargetRegion(descriptors, [&](const NamedRegion& r) {
        database.addTargetRegion(r.country, r.depth, r.primary, r.secondary, r.tertiary);
        return true;
    });
}

// Names the regions of every target_region_name_descriptor of `descriptors`, recording the ones
// not known yet.
void applyRegionNames(TargetRegionDatabase& database, DescriptorIterator* descriptors)
{
    forEachDescriptor<TargetRegionNameDescriptor>(
        descriptors, DescriptorKind::TargetRegionName, [&](TargetRegionNameDescriptor& names) {
            CountryCode country{};
            // An unreadable country skips this descriptor only; returning true lets the walk go on
            // to the next one.
            if (names.getCountry(country.data()) != 0)
                return true;
            for (; names.hasEntry(); names.next()) {
                // Adding instead of finding means a name can arrive before its region: the region
                // is created here, and a later target_region_descriptor with the same codes finds
                // it already named.
                TargetRegion* region =
                    database.addTargetRegion(country, names.getRegionDepth(), names.getPrimaryRegionCode(),
                                             names.getSecondaryRegionCode(), names.getTertiaryRegionCode());
                // Null means a limit was reached. The loop goes on because a later entry may name
                // a region that is already recorded, which needs no room.
                if (region == nullptr)
                    continue;
                // An entry without a name leaves the region's earlier name in place.
                if (const DvbString* name = names.getRegionName())
                    region->setName(*name);
            }
            return true;
        });
}

}  // namespace

TargetRegion::TargetRegion(uint8_t depth, uint8_t primary, uint8_t secondary, uint16_t tertiary)
    : depth_(depth), primary_(primary), secondary_(secondary), tertiary_(tertiary)
{
}

TargetRegion::~TargetRegion() = default;

void TargetRegion::setName(const DvbString& name)
{
    // The region owns the clone, so its name does not depend on how long the caller's string
    // lives.
    name_ = name.clone();
}

const char* TargetRegion::getName() const
{
    // The same fallback serves a region never named and a name whose text comes back null, so
    // callers never get a null pointer. An empty text is returned as it is.
    if (!name_)
        return "Unknown";
    uint16_t length = 0;
    const char* text = name_->getTextAndLength(length);
    return text != nullptr ? text : "Unknown";
}

bool TargetRegion::matches(uint8_t depth, uint8_t primary, uint8_t secondary, uint16_t tertiary) const
{
    if (depth != depth_)
        return false;
    // Codes below the given depth are ignored: at depth 1, codes 5/0/0 and 5/2/9 are the same
    // region, while at depth 2 they differ by their secondary code. The depth test above keeps
    // region 5 of depth 1 apart from region 5/2 of depth 2.
    switch (depth) {
    case 1: return primary == primary_;
    case 2: return primary == primary_ && secondary == secondary_;
    case 3: return primary == primary_ && secondary == secondary_ && tertiary == tertiary_;
    default: return false;
    }
}

TargetRegionDatabase::TargetRegionDatabase() = default;

TargetRegionDatabase::~TargetRegionDatabase() = default;

TargetRegion* TargetRegionDatabase::addTargetRegion(const CountryCode& country, uint8_t depth, uint8_t primary,
                                                    uint8_t secondary, uint16_t tertiary)
{
    // Looking first keeps regions of depth 1 to 3 unique within a country, and lets a known region
    // be returned even when the limits below are reached.
    if (TargetRegion* known = findTargetRegion(country, depth, primary, secondary, tertiary))
        return known;
    Country* owner = nullptr;
    // At most one element can match, because a country is appended only when this search found
    // none.
    for (Country& c : countries_)
        if (c.code == country)
            owner = &c;
    if (owner == nullptr) {
        if (countries_.size() >= kMaxCountries)
            return nullptr;
        // Appending may move the Country elements, so this pointer is good only until the next
        // append and must not be kept beyond the call.
        owner = &countries_.emplace_back(Country{country, {}});
    }
    if (owner->regions.size() >= kMaxRegionsPerCountry)
        return nullptr;
    // Each region is a separate heap object, so the returned pointer stays valid while the vectors
    // grow, for as long as the database lives.
    return owner->regions.emplace_back(std::make_unique<TargetRegion>(depth, primary, secondary, tertiary)).get();
}

TargetRegion* TargetRegionDatabase::findTargetRegion(const CountryCode& country, uint8_t depth, uint8_t primary,
                                                     uint8_t secondary, uint16_t tertiary) const
{
    for (const Country& c : countries_) {
        if (c.code != country)
            continue;
        for (const auto& region : c.regions)
            if (region->matches(depth, primary, secondary, tertiary))
                return region.get();
    }
    return nullptr;
}

void TargetRegionCollector::reset()
{
    nits_.clear();
    sdts_.clear();
}

void TargetRegionCollector::addNit(NitTable* nit)
{
    if (nit != nullptr)
        nits_.push_back(nit);
}

void TargetRegionCollector::addSdt(SdtTable* sdt)
{
    if (sdt != nullptr)
        sdts_.push_back(sdt);
}

void TargetRegionCollector::addSdts(const std::vector<SdtTable*>& sdts)
{
    for (SdtTable* sdt : sdts)
        addSdt(sdt);
}

std::unique_ptr<TargetRegionDatabase> TargetRegionCollector::buildTargetRegions(WorkAfterAbort* work) const
{
    auto database = std::make_unique<TargetRegionDatabase>();
    for (NitTable* nit : nits_) {
        // Regions are recorded before the names are applied, so those of the region descriptors
        // come first in the country's order, followed by those known only from a name.
        recordTargetRegions(*database, nit->getNetworkDescriptorsByTag(kTagExtension, kExtensionTargetRegion));
        applyRegionNames(*database, nit->getNetworkDescriptorsByTag(kTagExtension, kExtensionTargetRegionName));
        EntryIterator<TransportStreamEntry>* streams = nit->getTransportStreamLoop();
        while (streams != nullptr && streams->hasNext()) {
            TransportStreamEntry* entry = streams->next();
            if (entry == nullptr)
                continue;
            recordTargetRegions(*database, entry->getDescriptorsByTag(kTagExtension, kExtensionTargetRegion));
            // Again, so that names reach the regions this entry added.
            applyRegionNames(*database, nit->getNetworkDescriptorsByTag(kTagExtension, kExtensionTargetRegionName));
        }
    }
    // The SDTs come after all NITs, so a region that a NIT named is found here with its name. One
    // that first appears in an SDT stays "Unknown", as no names are applied after this point.
    for (SdtTable* sdt : sdts_) {
        EntryIterator<SdtService>* services = sdt->getServiceLoop();
        while (services != nullptr && services->hasNext()) {
            // Asked before next(), so a stop leaves the current service unread and hands back what
            // was gathered, with all NIT regions in it.
            if (!nextItem(work))
                return database;
            SdtService* service = services->next();
            if (service == nullptr)
                continue;
            recordTargetRegions(*database, service->getDescriptorsByTag(kTagExtension, kExtensionTargetRegion));
            forEachDescriptor<CountryAvailabilityDescriptor>(
                service->getDescriptorsByTag(kTagCountryAvailability, -1), DescriptorKind::CountryAvailability,
                [&](CountryAvailabilityDescriptor& availability) {
                    for (; availability.hasEntry(); availability.next()) {
                        CountryCode country{};
                        // Depth 0 with zero codes stands for the whole country; the call also
                        // enters the country itself if it is new and there is room.
                        if (availability.getCountry(country.data()) == 0)
                            database->addTargetRegion(country, 0, 0, 0, 0);
                    }
                    return true;
                });
        }
    }
    return database;
}

void forEachTargetRegion(DescriptorIterator* descriptors, const std::function<bool(const NamedRegion&)>& visit)
{
    forEachDescriptor<TargetRegionDescriptor>(descriptors, DescriptorKind::TargetRegion,
                                              [&](TargetRegionDescriptor& regions) {
                                                  NamedRegion region;
                                                  if (regions.getCountry(region.country.data()) != 0)
                                                      return true;
                                                  // The region still has its default depth and codes
                                                  // of 0 here, which is how the whole country is
                                                  // reported.
                                                  if (!regions.hasEntry())
                                                      return visit(region);
                                                  // Saved because the loop overwrites region.country.
                                                  // With descriptor country GBR, a first entry
                                                  // carrying IRL and a second carrying none, the
                                                  // second must report GBR; without the copy it would
                                                  // inherit IRL.
                                                  const CountryCode descriptorCountry = region.country;
                                                  for (; regions.hasEntry(); regions.next()) {
                                                      region.country = entryCountry(regions, descriptorCountry);
                                                      region.depth = regions.getRegionDepth();
                                                      region.primary = regions.getPrimaryRegionCode();
                                                      region.secondary = regions.getSecondaryRegionCode();
                                                      region.tertiary = regions.getTertiaryRegionCode();
                                                      // False ends both this entry loop and, passed on to
                                                      // the outer walk, the remaining descriptors.
                                                      if (!visit(region))
                                                          return false;
                                                  }
                                                  return true;
                                              });
}

}  // namespace orv
