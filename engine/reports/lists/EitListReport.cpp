#include "engine/reports/lists/EitListReport.h"

#include <optional>

#include "engine/core/sicache/EitLeftOut.h"
#include "engine/model/ScanCoverage.h"
#include "engine/model/rules/CaptureSpan.h"
#include "engine/model/violations/ViolationSink.h"
#include "engine/reports/lists/ListReportHelpers.h"
#include "engine/reports/lists/ListRow.h"
#include "engine/reports/lists/ListTexts.h"
#include "engine/reports/lists/ModelListHelpers.h"
#include "engine/si/text/DvbTextDecoder.h"

namespace orv {

namespace {

constexpr std::size_t kMaxNumberBytes = 127;
constexpr std::size_t kMaxEventBytes = 255;
constexpr std::size_t kMaxNameBytes = 511;
constexpr std::size_t kMaxViolationBytes = 509;

constexpr uint8_t kRunningPausing = 3;
constexpr uint8_t kRunningRunning = 4;

// The Events cell of an event: its name (or event_id), the version of its EIT and its running
// status.
std::string eventText(const EventRecord& event)
{
    const char* running = lookupName(list_texts::kEventRunning, event.getRunningStatus());
    const std::string_view name = decodedText(event.getName());
    if (!name.empty())
        return formatText(kMaxEventBytes, "%.*s v%d (%s)", static_cast<int>(name.size()), name.data(),
                          event.getVersionNumber(), running);
    return formatText(kMaxEventBytes, "Event %d v%d (%s)", event.getEventId(), event.getVersionNumber(), running);
}

// What a service's last present/following table held, where its events do not show it: sections
// that came without events, and, when only one of the two came, the other one. That one is
// missing, an error, once the stream ran its repetition period after the first came; before that
// it may just not have been due, and the finding says how long the capture ran; a stream without
// a clock cannot tell, and the finding says so.
void addSectionFindings(const PresentFollowingSections& sections, bool withEvents, const ScanCoverage& coverage,
                        RowFindings& comment)
{
    if (!sections.came())
        return;
    const char* came = sections.present ? "present" : "following";
    if (!withEvents)
        comment.add(sections.isComplete()
                        ? std::string("present and following sections without events")
                        : formatText(EitListReport::kMaxCommentBytes, "%s section without events", came));
    if (sections.isComplete())
        return;
    const char* missing = sections.present ? "following" : "present";
    const uint64_t periodMs = sections.actual ? kEitPfActualPeriodMs : kEitPfOtherPeriodMs;
    switch (coverage.coverage(sections.heldAtEndMs, periodMs)) {
    case PeriodCoverage::Covered:
        // A stopped scan's claim is of the part read.
        comment.add(coverage.stopped()
                        ? formatText(EitListReport::kMaxCommentBytes, "%s section missing in the %s", missing,
                                     coverage.stretchText(*sections.heldAtEndMs, std::string("after the ") + came +
                                                                                     " section")
                                         .c_str())
                        : formatText(EitListReport::kMaxCommentBytes, "%s section missing", missing),
                    true);
        return;
    case PeriodCoverage::Unknown:
        comment.add(formatText(EitListReport::kMaxCommentBytes, "%s section not seen after the %s section %s",
                               missing, came, coverage.words(EndWords::NotSeenAfter)));
        return;
    case PeriodCoverage::Short:
        break;
    }
    const std::string after = std::string("after the ") + came + " section";
    comment.add(formatText(EitListReport::kMaxCommentBytes, "%s section not seen for the %s", missing,
                           coverage.stretchText(*sections.heldAtEndMs, after).c_str()));
}

}  // namespace

EitListReport::EitListReport(SIListView* view, bool presentFollowing, ViolationSink* violationSink,
                             AnalysisGate analysis)
    : ListReportBase(view, presentFollowing ? listcolumns::kEitPresentFollowing : listcolumns::kEitSchedule,
                     analysis),
      presentFollowing_(presentFollowing),
      violationSink_(violationSink)
{
}

uint8_t EitListReport::flagOf(const ServiceRecord& service) const
{
    return presentFollowing_ ? service.getEitPresentFollowingFlag() : service.getEitScheduleFlag();
}

EitListReport::ServiceHead EitListReport::headOf(const ServiceRecord& service) const
{
    return {nameText(service.getServiceName(), kMaxNameBytes),
            formatText(kMaxNumberBytes, "%d", service.getLogicalChannel()),
            formatText(kMaxNumberBytes, "%d", flagOf(service))};
}

void EitListReport::writeEventRows(const ServiceRecord& service, const ServiceHead& head)
{
    bool first = true;
    for (ModelIterator<const EventRecord>& events = service.presentFollowingEvents(); events.hasNext();) {
        const EventRecord* event = events.next();
        if (event == nullptr)
            continue;
        RowFindings comment(kMaxCommentBytes);
        if (first && service.getEitPresentFollowingFlag() == 0)
            comment.add("EITpf=0 yet events present", true);
        // The section the service's last table lacks is the service's finding, as the flag's is.
        if (first)
            addSectionFindings(service.getPresentFollowingSections(), true, *coverage_, comment);
        const uint8_t running = event->getRunningStatus();
        if (event->isFollowing() && (running == kRunningPausing || running == kRunningRunning))
            comment.add("Following event not stopped", true);
        if (event->isChanged())
            comment.add("Dynamic Schedule Update!");
        if (const uint32_t state = event->getContentManagementState(); state > 0)
            comment.add(lookupName(list_texts::kEventContentManagement, state));

        ListRow row(view());
        if (first)
            row.cellUtf8(head.name).cell(head.lcn).cell(head.flag);
        else
            row.cell("").cell("").cell("");
        row.cellUtf8(eventText(*event)).cell(comment.text());
        if (comment.isError())
            row.markError();
        first = false;
    }
}

void EitListReport::writeServiceRow(const ServiceRecord& service, const ServiceHead& head, uint32_t events)
{
    ListRow row(view());
    // A refused row takes its findings with it: nothing is reported for a row nobody sees.
    if (!row.isOpen())
        return;
    // No events where the SDT announces them is an error in itself, once the capture ran long
    // enough after the SDT for them to come; a shorter one says how long it ran.
    RowFindings comment(kMaxCommentBytes);
    if (presentFollowing_ && service.getPresentFollowingSections().came()) {
        // Sections without events came: nothing is absent but what the findings name.
        addSectionFindings(service.getPresentFollowingSections(), false, *coverage_, comment);
    } else if (events == 0 && flagOf(service) != 0 && !eitMayBeMissing(service)) {
        const bool schedule = !presentFollowing_;
        if (const std::optional<uint64_t> ranMs = eitNotYetDueMs(service, schedule))
            comment.add(formatText(kMaxCommentBytes, "not seen for the %s",
                                   coverage_->stretchText(*ranMs, "after the SDT").c_str()));
        else if (!coverage_->mayClaimMissing(service.getSdtSignalling().ranMs, eitPeriodMs(service, schedule)))
            comment.add(std::string("not seen ") + coverage_->unknownLengthText());
        else
            comment.add({}, true);
    }
    if (!presentFollowing_) {
        auto violation = [this](const char* ruleId, const std::string& text) {
            if (violationSink_ != nullptr)
                violationSink_->report(ruleId, 0, "%s", text.c_str());
        };
        if (events != 0 && service.getEitScheduleFlag() == 0)
            comment.add("Unexpected Events", true);
        if (const int overlaps = static_cast<int>(service.getOverlapCount()); overlaps != 0) {
            comment.add(formatText(kMaxFindingBytes, "%d overlap events", overlaps), true);
            violation("EITsch.overlaps", formatText(kMaxViolationBytes, "Service (%d) has %d EIT overlapped events",
                                                    service.getServiceId(), overlaps));
        }
        if (const int gaps = static_cast<int>(service.getGapCount()); gaps != 0)
            comment.add(formatText(kMaxFindingBytes, "%d gaps in schedule", gaps), true);
        if (const int reused = static_cast<int>(service.getRepeatedEventIdCount()); reused != 0) {
            comment.add(formatText(kMaxFindingBytes, "%d times eventID reused illegally", reused), true);
            violation("EIT.eventID",
                      formatText(kMaxViolationBytes, "Service (%d) EIT eventID reused illegally %d times (EPG affecting)",
                                 service.getServiceId(), reused));
        }
    }
    row.cellUtf8(head.name)
        .cell(head.lcn)
        .cell(head.flag)
        .cell(formatText(kMaxNumberBytes, "%d events", static_cast<int>(events)))
        .cell(comment.text());
    if (comment.isError())
        row.markError();
}

bool EitListReport::eitMayBeMissing(const ServiceRecord& service) const
{
    return eitLeftOut_ != nullptr &&
           eitLeftOut_->eitMayBeMissing(service.getTransportStreamId(), service.getServiceId());
}

int32_t EitListReport::update(const ListReportInput& input)
{
    if (view() == nullptr || input.pidUsage == nullptr || input.networks == nullptr)
        return -1;
    eitLeftOut_ = input.eitLeftOut;
    const ScanCoverage whole;
    coverage_ = input.coverage != nullptr ? input.coverage : &whole;
    const int32_t result = writeRows(input);
    coverage_ = nullptr;
    return result;
}

int32_t EitListReport::writeRows(const ListReportInput& input)
{
    if (!presentFollowing_ && !isScanned()) {
        // Schedules not decoded: every service would read "0 events", in red, with nothing in the
        // Violations list behind it. (A caller may still have collected them through the table
        // switch: then they are shown.)
        uint64_t collected = 0;
        forEachService(*input.networks, input.work, [&](const NetworkEntry&, const TransportStreamRecord&,
                                                        const ServiceRecord& service, bool) {
            collected += service.getScheduleEventCount();
        });
        if (workStopped(input.work))
            return -1;
        if (collected == 0) {
            writeNotScannedRow(4);
            return -1;
        }
    }
    std::size_t services = 0;
    uint64_t scheduleEvents = 0;
    forEachService(*input.networks, input.work, [&](const NetworkEntry&, const TransportStreamRecord&,
                                                    const ServiceRecord& service, bool) {
        ++services;
        const ServiceHead head = headOf(service);
        if (presentFollowing_) {
            if (service.countPresentFollowingEvents() == 0)
                writeServiceRow(service, head, 0);
            else
                writeEventRows(service, head);
            return;
        }
        const uint32_t events = service.getScheduleEventCount();
        scheduleEvents += events;
        writeServiceRow(service, head, events);
    });
    if (workStopped(input.work)) {
        // Cut short: neither "nothing found" nor a total of the services not come to.
    } else if (services == 0) {
        // Four cells: the list has no comment to give.
        writeMessageRow(view(), noneFoundText(input.coverage, "No Services Found").c_str(), "-", 3);
    } else {
        // The services not kept, before the schedule's total of the events of those listed.
        writeServicesLeftOut(view(), *input.networks, input.work, everyStream, noCells, 3);
        if (!presentFollowing_ && !workStopped(input.work)) {
            ListRow rule(view());
            rule.cell("").cell("").cell("").cell("=====").add();
            ListRow total(view());
            total.cell("").cell("").cell("").cell(formatText(kMaxNumberBytes, "%llu events",
                                                             static_cast<unsigned long long>(scheduleEvents)));
        }
    }
    return -1;
}

std::unique_ptr<ListReport> newEitListReport(SIListView* view, bool presentFollowing, ViolationSink* violationSink,
                                             AnalysisGate analysis)
{
    return std::make_unique<EitListReport>(view, presentFollowing, violationSink, analysis);
}

}  // namespace orv
