#include "engine/core/sicache/PatVersionWatch.h"

#include "engine/core/sicache/RoutedSection.h"

namespace orv {

void PatVersionWatch::onSection(const RoutedSection& section)
{
    Version& version = versions_[section.versionNumber & 0x1F];
    // Sent again in another number of sections, the version starts afresh, as the collector's set.
    if (version.seen && version.lastSectionNumber != section.lastSectionNumber)
        version = Version{};
    if (!version.seen) {
        version.seen = true;
        version.since = section.position;
        version.lastSectionNumber = section.lastSectionNumber;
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
