/*
 * Fills a caller-owned object from a section and returns its address, so one object can serve many
 * sections; without a section it returns null and leaves the object as it was.
 */
#include "engine/handlers/carousel/StreamDescriptorSection.h"

#include "engine/handlers/carousel/DsmccSectionView.h"

namespace orv {

const StreamDescriptorSection* StreamDescriptorSection::parse(StreamDescriptorSection& into,
                                                              const DsmccSectionView* section)
{
    if (section == nullptr)
        return nullptr;
    into.tableId_ = section->getTableId();
    into.tableIdExtension_ = section->getTableIdExtension();
    into.descriptors_ = DsmccDescriptorLoop(section->getPayload());
    return &into;
}

}  // namespace orv
