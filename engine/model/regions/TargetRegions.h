#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/engine/WorkAfterAbort.h"

namespace orv {

class DvbString;
class NitTable;
class SdtTable;
class DescriptorIterator;

// An ISO 3166 country code as broadcast: three bytes, compared byte by byte.
using CountryCode = std::array<char, 3>;

// One region of a country: region_depth 1 to 3 with its codes, or depth 0 for the whole country,
// and the name a target_region_name_descriptor gave it.
class TargetRegion {
public:
    TargetRegion(uint8_t depth, uint8_t primary, uint8_t secondary, uint16_t tertiary);
    ~TargetRegion();
    TargetRegion(const TargetRegion&) = delete;
    TargetRegion& operator=(const TargetRegion&) = delete;

    // Keeps a copy of the name, in place of the one before.
    void setName(const DvbString& name);
    uint8_t getDepth() const { return depth_; }
    uint8_t getPrimaryCode() const { return primary_; }
    uint8_t getSecondaryCode() const { return secondary_; }
    uint16_t getTertiaryCode() const { return tertiary_; }
    // The name as UTF-8, or "Unknown" when no name was given.
    const char* getName() const;
    // Depth 1 compares the primary code, depth 2 also the secondary, depth 3 all three; a region
    // of any other depth (a whole country) matches nothing.
    bool matches(uint8_t depth, uint8_t primary, uint8_t secondary, uint16_t tertiary) const;

private:
    uint8_t depth_;
    uint8_t primary_;
    uint8_t secondary_;
    uint16_t tertiary_;
    std::unique_ptr<DvbString> name_;
};

// The countries and regions of a network, with their names. At most 7 countries of at most 127
// regions each: a country or region beyond is not recorded (the region descriptors of a network
// name a handful).
class TargetRegionDatabase {
public:
    static constexpr size_t kMaxCountries = 7;
    static constexpr size_t kMaxRegionsPerCountry = 127;

    TargetRegionDatabase();
    ~TargetRegionDatabase();
    TargetRegionDatabase(const TargetRegionDatabase&) = delete;
    TargetRegionDatabase& operator=(const TargetRegionDatabase&) = delete;

    // The matching region of the country, else a new one (the country added first when it is
    // new); null when it cannot be recorded. Regions that match nothing (depth 0) are added anew
    // each time.
    TargetRegion* addTargetRegion(const CountryCode& country, uint8_t depth, uint8_t primary, uint8_t secondary,
                                  uint16_t tertiary);
    // The first matching region of the country, in the order they were added, or null.
    TargetRegion* findTargetRegion(const CountryCode& country, uint8_t depth, uint8_t primary, uint8_t secondary,
                                   uint16_t tertiary) const;
    size_t countCountries() const { return countries_.size(); }

private:
    struct Country {
        CountryCode code;
        std::vector<std::unique_ptr<TargetRegion>> regions;
    };

    std::vector<Country> countries_;
};

// Gathers NITs and SDTs and builds the region database of a network from them: the
// target_region_descriptors (0x7F/0x09) of each NIT's first loop and transport stream entries and
// of each SDT's services, the country_availability_descriptors (0x49) of the SDT services (each
// country as a whole, whatever the flag says), and the names of the NIT's
// target_region_name_descriptors (0x7F/0x0A). References only: the tables must outlive
// buildTargetRegions, which reads them (their iterators move).
class TargetRegionCollector {
public:
    void reset();
    void addNit(NitTable* nit);
    void addSdt(SdtTable* sdt);
    void addSdts(const std::vector<SdtTable*>& sdts);
    // A new database that belongs to the caller. work is asked before each service of an SDT
    // (null: all are read); once it stops, the database is left as far as it came.
    std::unique_ptr<TargetRegionDatabase> buildTargetRegions(WorkAfterAbort* work = nullptr) const;

private:
    std::vector<NitTable*> nits_;
    std::vector<SdtTable*> sdts_;
};

// One region a target_region_descriptor names.
struct NamedRegion {
    CountryCode country{};
    uint8_t depth = 0;
    uint8_t primary = 0;
    uint8_t secondary = 0;
    uint16_t tertiary = 0;
};

// Calls visit(region) for every region that the target_region_descriptors of `descriptors` (an
// iterator over 0x7F/0x09) name, in loop order: the whole country (depth 0) for a descriptor
// without entries, else one region per entry, of the entry's own country_code when it carries
// one (for that entry only) and of the descriptor's otherwise. A descriptor whose country_code
// cannot be read names nothing. visit returns false to stop.
void forEachTargetRegion(DescriptorIterator* descriptors, const std::function<bool(const NamedRegion&)>& visit);

}  // namespace orv
