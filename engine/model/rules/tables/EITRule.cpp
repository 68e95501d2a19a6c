/*
 * Checks one EIT in several passes over its events, which share a single RuleLocation that each
 * pass moves to the event it reports on. The descriptor loops come first and need no store; the
 * cross-checks on scrambling, running status, present/following sections and component tags follow
 * once a log and a store are there. The SDT of the same transport stream is looked up in the store
 * for the scrambling comparison, and a section that is really missing is also counted in the
 * repetition monitor.
 */
#include "engine/model/rules/tables/EITRule.h"

#include <map>
#include <optional>
#include <string>

#include "engine/model/rules/CaptureSpan.h"
#include "engine/model/rules/SIRuleFactory.h"
#include "engine/model/rules/tables/LengthOverrunRow.h"
#include "engine/model/rules/tables/TypedDescriptors.h"
#include "engine/model/store/SITableStore.h"
#include "engine/model/timing/TableRepetitionMonitor.h"
#include "engine/si/descriptors/dvb/ComponentDescriptor.h"
#include "engine/si/tables/EitTable.h"
#include "engine/si/tables/SdtTable.h"

namespace orv {

namespace {

constexpr int kTagCaIdentifier = 0x53;
constexpr int kTagComponent = 0x50;
constexpr uint8_t kRunningStatusPausing = 3;
constexpr uint8_t kRunningStatusRunning = 4;

// Calls visit(event) for every event of the table, in loop order.
template <class Visit>
void forEachEvent(EitTable& eit, Visit&& visit)
{
    // check() walks the events several times, so this has to start at the first event on each
    // call.
    EntryIterator<EitEvent>* events = eit.getEventLoop();
    while (events != nullptr && events->hasNext()) {
        if (EitEvent* event = events->next())
            visit(*event);
    }
}

// The free_CA_mode of the EIT's service in the SDT stored under its transport stream; -1 when no
// such SDT lists the service.
int sdtFreeCaMode(SITableStore* store, EitTable& eit)
{
    SdtTable* sdt = store != nullptr ? store->findSdt(eit.getTransportStreamId()) : nullptr;
    SdtService* service = sdt != nullptr ? sdt->findService(0, eit.getServiceId()) : nullptr;
    return service != nullptr ? service->getFreeCaMode() : -1;
}

// A finding about the event the location holds: its text first.
template <size_t Row, class... Args>
void reportEvent(RuleLocation& location, ViolationLog* log, Args... args)
{
    // The loop text is taken from the location as it stands, so callers set the event id before
    // they report.
    reportRow<kEitFormats, Row>(log, &location, location.getLoopText(), args...);
}

}  // namespace

void checkStreamTagReuse(EitTable& eit, RuleLocation& location, ViolationLog* log)
{
    forEachEvent(eit, [&](EitEvent& event) {
        location.setEventId(event.getEventId());
        // A new map per event, so the same tag in two events is no reuse. Tags 1, 1 and 2 in one
        // event give one row: tag 1, count 2.
        std::map<uint8_t, int> tags;
        forEachDescriptorOf<ComponentDescriptor>(event.getDescriptorsByTag(kTagComponent, 0),
                                                 [&](ComponentDescriptor& component) {
                                                     ++tags[component.getComponentTag()];
                                                 });
        for (const auto& [tag, count] : tags) {
            if (count > 1)
                reportRow<kEitFormats, EitRows::StreamTagReused>(log, &location,
                              location.getDescriptorText(-1, kTagComponent), tag, count);
        }
    });
}

int32_t EITRule::check(ViolationLog* log)
{
    RuleLocation& location = *location_;
    location.setVersion(table_.getVersionNumber());
    reportLengthOverrun(table_, location, log);
    forEachEvent(table_, [&](EitEvent& event) {
        location.setServiceId(table_.getServiceId());
        location.setEventId(event.getEventId());
        // Replaces the table's version, set above, with that of the event before its descriptors
        // are checked.
        location.setVersion(event.getVersionNumber());
        location.setFlag(table_.isActual() ? 1 : 0);
        runDescriptorLoopRule(factory_, location, event.getDescriptors(), log);
    });
    SITableStore* store = factory_.store();
    // With no log or no store the run ends here, after the descriptor loops; the checks below, the
    // present/following one included, are skipped.
    if (log == nullptr || store == nullptr)
        return 0;
    forEachEvent(table_, [&](EitEvent& event) {
        if (event.getFreeCaMode() == 0 && hasDescriptors(event.getDescriptorsByTag(kTagCaIdentifier, 0))) {
            location.setEventId(event.getEventId());
            reportEvent<EitRows::CaIdentifierWithoutCa>(location, log, kTagCaIdentifier);
        }
    });
    forEachEvent(table_, [&](EitEvent& event) {
        const uint8_t running = event.getRunningStatus();
        // In a present/following table section 1 carries the following event, which has yet to
        // start. Status 4 there gives the row, status 1 or 2 gives none.
        if (event.getSectionNumber() == 1 && (running == kRunningStatusPausing || running == kRunningStatusRunning)) {
            location.setEventId(event.getEventId());
            reportEvent<EitRows::FollowingRunning>(location, log, running);
        }
    });
    if (table_.isPresentFollowing()) {
        const bool present = table_.holdsPresentSection();
        const bool following = table_.holdsFollowingSection();
        const std::optional<uint64_t> ranMs = table_.getHeldAtEndMs();
        const uint64_t periodMs = table_.isActual() ? kEitPfActualPeriodMs : kEitPfOtherPeriodMs;
        const PeriodCoverage coverage = periodCoverage(ranMs, periodMs);
        // Both sections held, or neither, gives no row in any of these branches. The dereference
        // of ranMs below relies on Short being returned only when ranMs has a value.
        if (present != following && coverage == PeriodCoverage::Short) {
            // The input, or the version, ended before the missing section was due: not a fault of
            // the stream.
            const std::string seconds = captureSecondsText(*ranMs);
            if (present)
                reportEvent<EitRows::FollowingNotYetSeen>(location, log, seconds.c_str());
            else
                reportEvent<EitRows::PresentNotYetSeen>(location, log, seconds.c_str());
        } else if (present != following && coverage == PeriodCoverage::Unknown) {
            // Without a clock the stream cannot show whether the section was due.
            if (present)
                reportEvent<EitRows::FollowingNotSeenLengthUnknown>(location, log);
            else
                reportEvent<EitRows::PresentNotSeenLengthUnknown>(location, log);
        } else if (present != following) {
            // The table was held for long enough for the other section to arrive, so this counts
            // as an error of the stream; the two branches above leave the monitor's count alone.
            if (present)
                reportEvent<EitRows::FollowingMissing>(location, log);
            else
                reportEvent<EitRows::PresentMissing>(location, log);
            // The stream health report counts it too; a rule factory may have no monitor.
            if (TableRepetitionMonitor* monitor = factory_.repetitionMonitor())
                monitor->countEitPfError();
        }
    }
    // The lookup gives -1 when no stored SDT lists the service, which fails this test, so an
    // unknown mode is not taken for an unscrambled service.
    if (sdtFreeCaMode(store, table_) == 0) {
        forEachEvent(table_, [&](EitEvent& event) {
            if (event.getFreeCaMode() == 1) {
                location.setEventId(event.getEventId());
                reportEvent<EitRows::FreeCaAgainstSdt>(location, log, 1, 0);
            }
        });
    }
    // Moves the location through each event again, so it ends on the table's last event whichever
    // ones the rows above named.
    checkStreamTagReuse(table_, location, log);
    return 0;
}

}  // namespace orv
