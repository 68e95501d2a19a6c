#include "engine/core/sicache/PatVersionWatch.h"

#include "engine/core/sicache/RoutedSection.h"

namespace orv {

void PatVersionWatch::onSection(const RoutedSection& section)
{
    Version& version = versions_[section.versionNumber & 0x1F];
    if (!version.seen) {
        version.seen = true;
        version.since = section.position;
        version.lastSectionNumber = section.lastSectionNumber;
    }
    // Sent again in another number of sections, the version is the same version: what is watched
    // of it from there is its sections of that number, while whether it came whole, and where it
    // began, stay.
    if (version.lastSectionNumber != section.lastSectionNumber) {
        version.lastSectionNumber = section.lastSectionNumber;
        version.sections.reset();
    }
    version.transportStreamId = section.tableIdExtension;
    version.sections.set(section.sectionNumber);
}

void PatVersionWatch::onWhole(uint8_t version)
{
    versions_[version & 0x1F].whole = true;
    anyWhole_ = true;
}

std::optional<PatNotWhole> PatVersionWatch::notWhole() const
{
    std::optional<PatNotWhole> latest;
    for (size_t number = 0; number < versions_.size(); ++number) {
        const Version& version = versions_[number];
        if (!version.seen || version.whole || (latest && latest->since > version.since))
            continue;
        PatNotWhole found;
        found.transportStreamId = version.transportStreamId;
        found.version = static_cast<uint8_t>(number);
        found.sectionsExpected = version.lastSectionNumber + 1;
        for (int i = 0; i < found.sectionsExpected; ++i)
            found.sectionsSent += version.sections.test(static_cast<size_t>(i)) ? 1 : 0;
        found.since = version.since;
        found.anyWhole = anyWhole_;
        latest = found;
    }
    return latest;
}

}  // namespace orv
