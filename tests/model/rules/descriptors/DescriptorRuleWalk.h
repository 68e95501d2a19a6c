/*
 * Each public walk() asks the location factory for a location of its table kind and hands the
 * descriptor loops to loop(), with number 0 for the first or only kind of loop and 1 for the loops
 * of streams, transport streams or links. loop() tracks the specifier, has the rule factory make a
 * rule for the descriptor, counts it and runs it into the shared log. One location object serves a
 * whole walk, so its fields must be set before the loop they describe. The counters add up over
 * calls on one object; nothing here resets them.
 */
#pragma once

// Runs the rule of every descriptor of a table's descriptor loops the way the table rules walk
// them (the same locations, loops, services, events and the actual-EIT flag; the specifier in
// force as the descriptor loop rule tracks it), but only the descriptor rules: no loop checks and
// no table checks, so every row they give is a descriptor rule's. Counts the rules made per tag.

#include <array>
#include <cstdint>
#include <memory>

#include "engine/model/rules/DescriptorRuleDispatch.h"
#include "engine/model/rules/RuleLocation.h"
#include "engine/model/rules/RuleLocationFactory.h"
#include "engine/model/rules/SIRuleFactory.h"
#include "engine/si/descriptors/DescriptorAccessor.h"
#include "engine/si/descriptors/DescriptorLoop.h"
#include "engine/si/tables/EitTable.h"
#include "engine/si/tables/NitTable.h"
#include "engine/si/tables/PmtTable.h"
#include "engine/si/tables/RctTable.h"
#include "engine/si/tables/SdtTable.h"
#include "engine/si/tables/TdtTotTable.h"

namespace orv::test {

class DescriptorRuleWalk {
public:
    DescriptorRuleWalk(SIRuleFactory& factory, ViolationLog& log) : factory_(factory), log_(log) {}

    void walk(PmtTable& pmt)
    {
        auto location = factory_.locationFactory()->forPmt(&pmt);
        loop(location.get(), 0, pmt.getProgramDescriptors());
        EntryIterator<orv::PmtStream>* streams = pmt.getStreamLoop();
        while (streams != nullptr && streams->hasNext())
            if (orv::PmtStream* stream = streams->next())
                loop(location.get(), 1, stream->getDescriptors());
    }
    void walk(SdtTable& sdt)
    {
        auto location = factory_.locationFactory()->forSdt(&sdt);
        EntryIterator<orv::SdtService>* services = sdt.getServiceLoop();
        while (services != nullptr && services->hasNext()) {
            orv::SdtService* service = services->next();
            if (service == nullptr)
                continue;
            location->setServiceId(service->getServiceId());
            loop(location.get(), 0, service->getDescriptors());
        }
    }
    void walk(NitTable& nit)
    {
        auto location = factory_.locationFactory()->forNit(&nit);
        loop(location.get(), 0, nit.getNetworkDescriptors());
        transportStreams(location.get(), nit);
    }
    void walk(BatTable& bat)
    {
        auto location = factory_.locationFactory()->forBat(&bat);
        loop(location.get(), 0, bat.getBouquetDescriptors());
        transportStreams(location.get(), bat);
    }
    void walk(EitTable& eit)
    {
        auto location = factory_.locationFactory()->forEit(&eit);
        EntryIterator<orv::EitEvent>* events = eit.getEventLoop();
        // The location is tested here because the setters below dereference it before loop() could
        // turn back on null.
        while (location && events != nullptr && events->hasNext()) {
            orv::EitEvent* event = events->next();
            if (event == nullptr)
                continue;
            // All four fields are written again for each event, so no event's rows carry the event
            // id or version of the one before.
            location->setServiceId(eit.getServiceId());
            location->setEventId(event->getEventId());
            location->setVersion(event->getVersionNumber());
            location->setFlag(eit.isActual() ? 1 : 0);
            loop(location.get(), 0, event->getDescriptors());
        }
    }
    void walk(TdtTotTable& table)
    {
        auto location = factory_.locationFactory()->forTimeTable(&table);
        loop(location.get(), 0, table.getDescriptorsByTag(-1, -1));
    }
    void walk(RctTable& rct)
    {
        auto location = factory_.locationFactory()->forRct(&rct);
        loop(location.get(), 0, rct.getDescriptorsByTag(-1, -1));
        EntryIterator<RctLink>* links = rct.getLinkLoop();
        while (links != nullptr && links->hasNext())
            if (RctLink* link = links->next())
                loop(location.get(), 1, link->getDescriptorsByTag(-1, -1));
    }

    // Rules made, by descriptor tag.
    std::array<uint32_t, 256> rulesMade{};
    // Descriptors met, by tag.
    std::array<uint32_t, 256> descriptorsMet{};
    // Rules made for extension descriptors, by extension tag.
    std::array<uint32_t, 256> extensionRulesMade{};

private:
    // NIT and BAT share this through their common base. Every transport stream gets loop number 1,
    // and the location is not told which one it is.
    void transportStreams(RuleLocation* location, TransportStreamTable& table)
    {
        EntryIterator<orv::TransportStreamEntry>* streams = table.getTransportStreamLoop();
        while (streams != nullptr && streams->hasNext())
            if (orv::TransportStreamEntry* entry = streams->next())
                loop(location, 1, entry->getDescriptors());
    }

    // A null location or iterator ends the call before anything is counted, so callers may pass on
    // what a getter gives them.
    void loop(RuleLocation* location, int32_t loopNumber, DescriptorIterator* descriptors)
    {
        if (location == nullptr || descriptors == nullptr)
            return;
        location->setLoop(loopNumber);
        descriptors->rewind();
        // 0 means that no specifier has been met yet. It starts afresh for each loop, so a
        // specifier in one stream's loop does not reach the next.
        uint32_t specifier = 0;
        while (descriptors->hasNext()) {
            DescriptorAccessor* descriptor = descriptors->next();
            if (descriptor == nullptr)
                continue;
            const uint8_t tag = descriptor->getTag();
            // The value is taken before the rule is made, so a specifier descriptor is itself
            // judged under its own value, and a later one replaces it for the descriptors that
            // follow.
            if (tag == 0x0F || tag == 0x5F)
                specifier = scopingValueOf(*descriptor);
            // Counted even when the factory makes no rule, so descriptorsMet minus rulesMade gives
            // the descriptors of a tag that had none.
            ++descriptorsMet[tag];
            SIRulePtr rule = factory_.newDescriptorRule(location, specifier, descriptor);
            // The counts come before the std::move below, which empties the pointer this test
            // reads.
            if (rule) {
                ++rulesMade[tag];
                // A negative extension tag must be kept out, as the cast to size_t would turn it
                // into a huge index.
                if (tag == 0x7F && extensionTagOf(*descriptor) >= 0)
                    ++extensionRulesMade[static_cast<size_t>(extensionTagOf(*descriptor))];
            }
            runRule(std::move(rule), &log_);
        }
    }

    SIRuleFactory& factory_;
    ViolationLog& log_;
};

}  // namespace orv::test
