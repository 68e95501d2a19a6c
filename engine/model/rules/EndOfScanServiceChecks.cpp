/*
 * Checks, once the input has ended, what the services signalled against what the scan found, and
 * reports through the sink. checkServicesAtScanEnd first says what the EIT stores left out, then
 * walks networks for EIT flags, programs for scrambling without CA, and icon records for
 * undecodable images. It lends the work limiter and the scan's coverage to these walks through two
 * members, set only while it runs. Absence is claimed with care: a short or stopped scan, or an
 * EIT the stores may have left out, softens or drops the finding.
 */
#include "engine/model/rules/EndOfScanServiceChecks.h"

#include <optional>
#include <string>

#include "engine/core/common/EngineSettings.h"
#include "engine/core/sicache/EitLeftOut.h"
#include "engine/model/ScanCoverage.h"
#include "engine/model/rules/CaptureSpan.h"
#include "engine/model/violations/ViolationSink.h"

namespace orv {

void EndOfScanServiceChecks::checkServicesAtScanEnd(const NetworkList* networks, const ProgramList* programs,
                                                    const ImageIconList* imageIcons, WorkAfterAbort* work,
                                                    const ScanCoverage* coverage)
{
    // The other methods use sink_ without testing it, so this return has to stay ahead of them
    // all.
    if (sink_ == nullptr)
        return;
    // What the EIT stores left out is said even when the work after an abort has already stopped:
    // a bound that was reached is never left unsaid.
    reportEitLeftOut();
    if (workStopped(work))
        return;
    work_ = work;
    // Stands in when the caller gives no coverage, so that reportEitNotSeen can use coverage_
    // without a null test.
    const ScanCoverage whole;
    coverage_ = coverage != nullptr ? coverage : &whole;
    if (networks != nullptr)
        checkEitSignalling(*networks);
    if (programs != nullptr)
        checkScrambling(*programs);
    if (imageIcons != nullptr)
        checkImageIcons(*imageIcons);
    // Both are cleared because coverage_ may point at the local above, which dies with this call.
    work_ = nullptr;
    coverage_ = nullptr;
}

void EndOfScanServiceChecks::checkEitSignalling(const NetworkList& networks)
{
    // Every listing counts: a service under a network and again under a bouquet is checked twice.
    for (const auto& entry : networks) {
        if (!entry)
            continue;
        checkEitSignalling(entry->transportStreams());
        for (ModelIterator<BouquetRecord> bouquets = entry->bouquets(); bouquets.hasNext();)
            checkEitSignalling(bouquets.next()->transportStreams());
    }
}

// Handles one listing of streams, whether of a network or of a bouquet.
void EndOfScanServiceChecks::checkEitSignalling(ModelIterator<TransportStreamRecord> streams)
{
    // Without settings the schedule counts as not scanned, and the schedule half of the loop is
    // skipped.
    const bool scheduleScanned = settings_ != nullptr && settings_->getScanEITSchedule() != 0;
    while (streams.hasNext()) {
        for (ModelIterator<ServiceRecord> services = streams.next()->services(); services.hasNext();) {
            const ServiceRecord* service = services.next();
            // Leaves this listing only; the caller goes on to the next one, where nextItem is
            // asked again before any service is judged.
            if (!nextItem(work_))
                return;
            const int serviceId = service->getServiceId();
            // Sections that came without events are not absent: they say no event is announced.
            const bool came = service->getPresentFollowingSections().came();
            // Kept apart from came: with sections but no events, came is true and present false,
            // and neither setting of the flag gives a finding.
            const bool present = service->countPresentFollowingEvents() > 0;
            const bool flag = service->getEitPresentFollowingFlag() != 0;
            const bool mayBeMissing = eitMayBeMissing(*service);
            // A possible gap in the stores excuses only absence. Events that are held contradict a
            // cleared flag whatever else was left out, so the other branch does not ask.
            if (flag && !came && !mayBeMissing)
                reportEitNotSeen(*service, false);
            else if (!flag && present)
                sink_->report("EITpf.Error", 0,
                              "Service %d EITpf information incorrectly present when signalled as absent "
                              "(EITpf=0)",
                              serviceId);
            // If the schedule was not scanned, having no events of it proves nothing about the
            // flag.
            if (!scheduleScanned)
                continue;
            const bool schedule = service->getScheduleEventCount() > 0;
            const bool scheduleFlag = service->getEitScheduleFlag() != 0;
            if (scheduleFlag && !schedule && !mayBeMissing)
                reportEitNotSeen(*service, true);
            else if (!scheduleFlag && schedule)
                sink_->report("EITsch.Error", 0,
                              "Service %d EIT schedule incorrectly signalled as absent when actually present "
                              "(EITsch=0)",
                              serviceId);
        }
    }
}

void EndOfScanServiceChecks::reportEitLeftOut()
{
    if (eitLeftOut_ == nullptr)
        return;
    // One snapshot serves both rows, which are independent: sections turned away by the stores,
    // and services whose EIT was not asked for. Either, both or neither may be reported.
    const EitLeftOut out = eitLeftOut_->eitLeftOut();
    // The "more than" prefix marks a service count that is only a lower bound. The shift turns
    // bytes into KiB, so 2097152 prints as 2048.
    if (out.sections != 0)
        sink_->report("EIT.StoreLimit", 1,
                      "EIT sections of %s%llu services not kept (%llu sections): the EIT stores of an input hold "
                      "at most %zu services and %llu KiB",
                      out.uncounted ? "more than " : "", static_cast<unsigned long long>(out.services),
                      static_cast<unsigned long long>(out.sections), out.limits.services,
                      static_cast<unsigned long long>(out.limits.bytes >> 10));
    if (out.unasked != 0)
        sink_->report("EIT.StoreLimit", 1,
                      "EIT present/following of %s%llu services not asked for: an input asks for the EIT of at "
                      "most %zu services",
                      out.unaskedUncounted ? "more than " : "", static_cast<unsigned long long>(out.unasked),
                      out.limits.services);
}

// Asks by transport stream and service id together. With no source of left-out EIT the answer is
// false, and absence is judged as usual.
bool EndOfScanServiceChecks::eitMayBeMissing(const ServiceRecord& service) const
{
    return eitLeftOut_ != nullptr &&
           eitLeftOut_->eitMayBeMissing(service.getTransportStreamId(), service.getServiceId());
}

// Chooses one of three rows for a service whose flag is set but whose EIT was not seen:
// ShortCapture when it was not yet due, NotSeen when the coverage does not allow a claim, and
// Error otherwise. The first two have severity 1, the last 0. It needs coverage_, so it may run
// only within checkServicesAtScanEnd.
void EndOfScanServiceChecks::reportEitNotSeen(const ServiceRecord& service, bool schedule)
{
    const char* flag = schedule ? "EITsch" : "EITpf";
    const char* what = schedule ? "EIT schedule" : "EITpf";
    const std::string shortCapture = std::string(flag) + ".ShortCapture";
    const std::string error = std::string(flag) + ".Error";
    // Tested first, so that a capture too short for the EIT to be due never reaches the error
    // below.
    if (const std::optional<uint64_t> ranMs = eitNotYetDueMs(service, schedule)) {
        const std::string stretch = coverage_->stretchText(*ranMs, "after the SDT signalled it");
        sink_->report(shortCapture.c_str(), 1, "Service %d %s information not seen for the %s (%s=1)",
                      service.getServiceId(), what, stretch.c_str(), flag);
        return;
    }
    if (!coverage_->mayClaimMissing(service.getSdtSignalling().ranMs, eitPeriodMs(service, schedule))) {
        // A stopped scan whose length is not known: the rest of the input may hold the EIT.
        const std::string notSeen = std::string(flag) + ".NotSeen";
        sink_->report(notSeen.c_str(), 1, "Service %d %s information not seen %s (%s=1)", service.getServiceId(),
                      what, coverage_->unknownLengthText(), flag);
        return;
    }
    // A stopped scan's claim is of the part read.
    const std::optional<uint64_t> ranMs = service.getSdtSignalling().ranMs;
    // Empty for a scan read to its end, or when the time since the SDT is unknown; the message
    // then reads "is absent when signalled as present".
    const std::string where = coverage_->stopped() && ranMs
                                  ? " in the " + coverage_->stretchText(*ranMs, "after the SDT signalled it")
                                  : std::string();
    sink_->report(error.c_str(), 0, "Service %d %s information is absent%s when signalled as present (%s=1)",
                  service.getServiceId(), what, where.c_str(), flag);
}

void EndOfScanServiceChecks::checkScrambling(const ProgramList& programs)
{
    for (const auto& program : programs) {
        // A null entry is skipped before nextItem is asked, so it does not count as work.
        if (!program || !nextItem(work_))
            continue;
        // Packets seen scrambled, but no CA descriptor (and so no ECM) covers the component.
        ComponentIterator components = program->components();
        while (components.hasNext()) {
            const ComponentEntry* component = components.next();
            // Both conditions are needed: scrambled packets alone are normal for a component that
            // a CA descriptor covers. Each component that fails gets its own row, so two such PIDs
            // of one program give two.
            if (component == nullptr || !component->hasScrambledPackets() || component->isScrambled())
                continue;
            sink_->report("CAS.Error", 0, "Service %d PID (0x%04X) signalled scrambled but ECMs absent",
                          program->getProgramNumber(), component->getPid());
        }
    }
}

void EndOfScanServiceChecks::checkImageIcons(const ImageIconList& imageIcons)
{
    for (const auto& record : imageIcons) {
        // Work is asked for per record, not per icon: once a record is admitted, all its
        // undecodable icons are reported, one row each.
        if (!record || !nextItem(work_))
            continue;
        for (ModelIterator<ImageIcon> icons = record->icons(); icons.hasNext();) {
            const ImageIcon* icon = icons.next();
            if (icon == nullptr || !icon->hasDecodeError())
                continue;
            sink_->report("RCT.ImageIconError", 0, "RCT program %d (ver%d) has Image Icon Id (%d) not decodable",
                          record->getProgramNumber(), record->getVersion(), icon->getIconId());
        }
    }
}

}  // namespace orv
