#include "engine/model/rules/tables/NITRule.h"

#include "engine/si/tables/NitTable.h"

namespace orv {

namespace {

// The second loops: one per transport stream entry.
template <class Rule>
void checkTransportStreams(TransportStreamTable& table, Rule&& checkLoop)
{
    EntryIterator<TransportStreamEntry>* streams = table.getTransportStreamLoop();
    while (streams != nullptr && streams->hasNext()) {
        if (TransportStreamEntry* entry = streams->next())
            checkLoop(entry->getDescriptors());
    }
}

}  // namespace

int32_t NITRule::check(ViolationLog* log)
{
    checkLoop(0, table_.getNetworkDescriptors(), log);
    checkTransportStreams(table_, [&](DescriptorIterator* descriptors) { checkLoop(1, descriptors, log); });
    return 0;
}

int32_t BATRule::check(ViolationLog* log)
{
    checkLoop(0, table_.getBouquetDescriptors(), log);
    checkTransportStreams(table_, [&](DescriptorIterator* descriptors) { checkLoop(1, descriptors, log); });
    return 0;
}

}  // namespace orv
