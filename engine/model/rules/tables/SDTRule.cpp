/*
 * Judges one SDT by itself and against the PAT, the stored PMTs, the actual NIT and the previous
 * SDT of its kind. The version and the descriptor loops are checked on the table itself; its
 * services are then copied into views, which the later checks can search and compare freely. One
 * work object is shared by all the walks and can end them early, so a list or index that may be
 * incomplete is tested with stopped() before absence is concluded from it. The location is shared
 * too, and carries the service id from which the loop text is made.
 */
#include "engine/model/rules/tables/SDTRule.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/engine/WorkAfterAbort.h"
#include "engine/model/rules/SIRuleFactory.h"
#include "engine/model/rules/tables/ContentManagementSignalling.h"
#include "engine/model/rules/tables/DescriptorPlacement.h"
#include "engine/model/rules/tables/LengthOverrunRow.h"
#include "engine/model/rules/tables/NitView.h"
#include "engine/model/rules/tables/TypedDescriptors.h"
#include "engine/model/rules/tables/VersionChange.h"
#include "engine/model/store/SITableStore.h"
#include "engine/si/descriptors/dvb/TimeShiftedServiceDescriptor.h"
#include "engine/si/tables/NitTable.h"
#include "engine/si/tables/PatTable.h"
#include "engine/si/tables/PmtTable.h"
#include "engine/si/tables/SdtTable.h"
#include "engine/si/text/DvbTextDecoder.h"

namespace orv {

namespace {

constexpr uint8_t kTableIdSdtActual = 0x42;
constexpr uint8_t kServiceTypeNvodReference = 0x04;
constexpr int kTagTimeShiftedService = 0x4C;
constexpr int kTagFtaContentManagement = 0x7E;
constexpr int kTagServiceList = 0x41;
// NVOD reference services kept for the time shifted services to find.
constexpr size_t kMaxNvodReferences = 128;

// Tags a service loop may carry.
constexpr std::array<uint8_t, 19> kServiceLoopTags{0x42, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x50, 0x51, 0x53, 0x57,
                                                   0x5D, 0x5F, 0x64, 0x6E, 0x71, 0x73, 0x7D, 0x7E, 0x7F};

// One service of the SDT, copied out of the table (its loop cannot be walked while it is searched).
struct ServiceView {
    uint16_t serviceId = 0;
    uint8_t runningStatus = 0;
    uint8_t freeCaMode = 0;
    uint8_t serviceType = 0;
    bool advancedCodecHd = false;
    std::vector<uint16_t> referenceServiceIds;  // of its time_shifted_service_descriptors
    ContentManagementSignalling contentManagement;
    // The service and provider names of its service_descriptor: the bytes they were decoded from
    // (what a name change compares) and the UTF-8 text.
    struct Name {
        std::vector<uint8_t> bytes;
        std::string text;
    };
    std::optional<Name> name;
    std::optional<Name> provider;
};

// Copies the bytes and the text out of the table's string. A null string gives no name at all,
// which is different from a name of zero bytes.
std::optional<ServiceView::Name> nameOf(DvbString* text)
{
    if (text == nullptr)
        return std::nullopt;
    const std::span<const uint8_t> bytes = text->getRawBytes();
    return ServiceView::Name{{bytes.begin(), bytes.end()}, text->getText()};
}

// The services of the table while the work goes on.
std::vector<ServiceView> servicesOf(SdtTable& sdt, WorkAfterAbort* work)
{
    std::vector<ServiceView> services;
    EntryIterator<SdtService>* loop = sdt.getServiceLoop();
    // The work is asked only when another entry exists. If it declines, the services read so far
    // are returned like a complete list, so the caller has to ask whether the work stopped.
    while (loop != nullptr && loop->hasNext() && nextItem(work)) {
        SdtService* service = loop->next();
        if (service == nullptr)
            continue;
        ServiceView view;
        view.serviceId = service->getServiceId();
        view.runningStatus = service->getRunningStatus();
        view.freeCaMode = service->getFreeCaMode();
        view.serviceType = service->getServiceType();
        view.advancedCodecHd = service->isAdvancedCodecHd();
        // A service may carry several of these descriptors, and each adds its reference,
        // duplicates included.
        forEachDescriptorOf<TimeShiftedServiceDescriptor>(
            service->getDescriptorsByTag(kTagTimeShiftedService, 0),
            [&](TimeShiftedServiceDescriptor& shifted) { view.referenceServiceIds.push_back(shifted.getReferenceServiceId()); });
        view.contentManagement = readContentManagementState(service->getDescriptorsByTag(kTagFtaContentManagement, 0));
        // One name at a time: the next text the table decodes replaces the last.
        view.name = nameOf(service->getServiceName());
        view.provider = nameOf(service->getProviderName());
        services.push_back(std::move(view));
    }
    return services;
}

// The services of an SDT by service_id (the first of each), as far as the work goes.
class ServiceIndex {
public:
    // The index holds pointers into the given vector, which must outlive it and must not grow or
    // be reordered meanwhile. When the work stops, the rest of the services are left out, and find
    // then returns null for them although they exist.
    ServiceIndex(const std::vector<ServiceView>& services, WorkAfterAbort* work)
    {
        for (const ServiceView& service : services) {
            if (!nextItem(work))
                return;
            // emplace leaves an existing key alone, which is what keeps the first of two services
            // with the same id.
            index_.emplace(service.serviceId, &service);
        }
    }
    const ServiceView* find(uint16_t serviceId) const
    {
        auto found = index_.find(serviceId);
        return found == index_.end() ? nullptr : found->second;
    }

private:
    std::unordered_map<uint16_t, const ServiceView*> index_;
};

// Both services have the name and its bytes differ.
bool changed(const std::optional<ServiceView::Name>& before, const std::optional<ServiceView::Name>& now)
{
    // A name that appears or disappears between two versions is therefore no name change. Callers
    // also rely on a true answer to dereference the new name.
    return before && now && before->bytes != now->bytes;
}

// Every walk over the services (or the PAT's programs) asks the work before each one: after an
// abort the rule stops where the allowance ends, and what it did not come to it does not judge.
class SdtChecks {
public:
    SdtChecks(SdtTable& sdt, RuleLocation& location, ViolationLog* log, SITableStore* store, WorkAfterAbort* work)
        : sdt_(sdt),
          location_(location),
          log_(log),
          store_(store),
          work_(work),
          actual_(sdt.getTableId() == kTableIdSdtActual),
          transportStreamId_(sdt.getTransportStreamId()),
          // The previous SDT of the same kind: an SDT other that carries the actual transport
          // stream's id is not compared with the actual one.
          previousTable_(store != nullptr ? store->findSdt(transportStreamId_, actual_ ? SITableStore::Side::Actual
                                                                                        : SITableStore::Side::Other)
                                          : nullptr),
          pat_(store != nullptr ? store->getPat() : nullptr)
    {
        // The program numbers are collected once, so that each service can be looked up without
        // walking the PAT's loop again. Number 0 is collected like the others.
        EntryIterator<PatProgram>* programs = pat_ != nullptr ? pat_->getProgramLoop() : nullptr;
        while (programs != nullptr && programs->hasNext() && next()) {
            if (const PatProgram* program = programs->next())
                programs_.insert(program->getProgramNumber());
        }
    }

    // Whether the walk goes on to the next service or program.
    bool next() { return nextItem(work_); }
    bool stopped() const { return workStopped(work_); }

    template <size_t Row, class... Args>
    void report(Args... args)
    {
        reportRow<kSdtFormats, Row>(log_, &location_, args...);
    }

    // The location's loop text for one service.
    const char* serviceText(uint16_t serviceId)
    {
        // The id has to be set before the text is fetched, and the location stays on this service
        // afterwards. The loop number is not touched here.
        location_.setServiceId(serviceId);
        return location_.getLoopText();
    }

    bool inPat(uint16_t programNumber) const { return programs_.count(programNumber) != 0; }

    void checkVersion()
    {
        // Without a store or an earlier SDT of this kind there is nothing to compare, and the
        // version goes unreported.
        if (previousTable_ != nullptr)
            reportVersionChange(log_, location_, versionSubject(location_.getTableName(), transportStreamId_),
                                {.previousVersion = previousTable_->getVersionNumber(),
                                 .version = sdt_.getVersionNumber(),
                                 .sameContent = sdt_.sameContent(*previousTable_),
                                 .contentsUnchanged = std::nullopt});
    }

    void checkServiceLoops(SIRuleFactory& factory)
    {
        EntryIterator<SdtService>* loop = sdt_.getServiceLoop();
        while (loop != nullptr && loop->hasNext() && next()) {
            SdtService* service = loop->next();
            if (service == nullptr)
                continue;
            // The loop rule and the placement check both report through this location, so it must
            // name the service before either runs. Each of them gets the descriptors by its own
            // call.
            location_.setLoop(0);
            location_.setServiceId(service->getServiceId());
            runDescriptorLoopRule(factory, location_, service->getDescriptors(), log_);
            checkDescriptorPlacement<kSdtFormats, SdtRows::Placement>(service->getDescriptors(), kServiceLoopTags,
                                                                      location_, log_);
        }
    }

    void checkAgainstTables(const std::vector<ServiceView>& services)
    {
        // The index serves the search for programs without a service. A partial one would report
        // services that are present as absent, hence the return before anything is judged.
        const ServiceIndex index(services, work_);
        if (stopped())
            return;
        // An empty list means a table without services here, because check has already returned if
        // the copying was cut short.
        if (services.empty())
            report<SdtRows::InactiveMultiplex>(location_.getText(), actual_ ? "actual" : "other", transportStreamId_);
        // The PAT lists the programs of the transport stream that carries it, so only the actual
        // SDT can be held against it. The two walks cover both directions: services without a
        // program, then programs without a service.
        if (actual_ && pat_ != nullptr) {
            for (const ServiceView& service : services) {
                if (!next())
                    return;
                if (inPat(service.serviceId))
                    continue;
                // Picks the row for a service the PAT does not name: running status 1 or 5 gives
                // the stopped row, any other, such as 4, the black screen row. The local name
                // hides the member function stopped() in this block.
                const bool stopped = service.runningStatus == 1 || service.runningStatus == 5;
                reportEither<kSdtFormats, SdtRows::ServiceStopped, SdtRows::ServiceBlackScreen>(
                    stopped, log_, &location_, location_.getText(), service.serviceId,
                    service.advancedCodecHd ? "HD" : "SD", service.runningStatus);
            }
            EntryIterator<PatProgram>* programs = pat_->getProgramLoop();
            while (programs != nullptr && programs->hasNext() && next()) {
                const PatProgram* program = programs->next();
                // Program number 0 in a PAT points to the network PID and names no service, so its
                // absence from the SDT is normal.
                if (program != nullptr && program->getProgramNumber() != 0 &&
                    index.find(program->getProgramNumber()) == nullptr)
                    report<SdtRows::SiAbsentProgram>(program->getProgramNumber());
            }
        }
        if (actual_ && store_ != nullptr) {
            for (const ServiceView& service : services) {
                if (!next())
                    return;
                PmtTable* pmt = store_->findPmt(service.serviceId);
                // The PMT's flag is turned into 0 or 1 to compare with free_CA_mode. A scrambled
                // PMT with mode 0 gives the first row below, a clear PMT with mode 1 the second,
                // and agreement or an absent PMT gives nothing.
                if (pmt == nullptr || (pmt->isScrambled() ? 1 : 0) == service.freeCaMode)
                    continue;
                reportEither<kSdtFormats, SdtRows::FreeCaWithScrambledPmt, SdtRows::FreeCaWithClearPmt>(
                    pmt->isScrambled(), log_, &location_, serviceText(service.serviceId));
            }
        }
        if (pat_ != nullptr) {
            const uint16_t patTransportStreamId = pat_->getTransportStreamId();
            // The expectation flips with the kind of table: an actual SDT must carry the PAT's
            // transport stream id, and an SDT other must not. With a PAT for stream 10, an actual
            // SDT for 11 and an SDT other for 10 are both reported.
            if (actual_ && transportStreamId_ != patTransportStreamId)
                report<SdtRows::ActualTransportId>(location_.getText(), transportStreamId_, patTransportStreamId);
            else if (!actual_ && transportStreamId_ == patTransportStreamId)
                report<SdtRows::OtherTransportId>(location_.getText(), transportStreamId_, patTransportStreamId);
        }
        for (const ServiceView& service : services) {
            if (!next())
                return;
            if (service.runningStatus == 6 || service.runningStatus == 7)
                report<SdtRows::RunningStatusReserved>(serviceText(service.serviceId), service.runningStatus);
        }
        // These two checks, like the running status walk above, apply to actual and other SDTs
        // alike.
        checkNvodReferences(services);
        checkNetwork(services);
    }

    void checkNvodReferences(const std::vector<ServiceView>& services)
    {
        // All reference services are gathered before any time shifted service is judged, since a
        // service may come earlier in the loop than the reference it names.
        std::unordered_set<uint16_t> references;
        size_t kept = 0;
        for (const ServiceView& service : services) {
            if (!next())
                return;
            // The counter moves only for services of the reference type, because the right side of
            // && is not evaluated for the others. It counts repeated ids as well.
            if (service.serviceType == kServiceTypeNvodReference && kept++ < kMaxNvodReferences)
                references.insert(service.serviceId);
        }
        for (const ServiceView& service : services) {
            if (!next())
                return;
            for (uint16_t reference : service.referenceServiceIds) {
                // A reference of 0 is passed over; any other must be among the ids gathered above.
                // A service with two unmatched references gets two findings.
                if (reference != 0 && references.count(reference) == 0)
                    report<SdtRows::NvodReferenceMissing>(location_.getText(), service.serviceId, reference);
            }
        }
    }

    // Compares the services with what the actual NIT says of this transport stream: its service
    // lists first, then its logical channel numbers. Without a NIT nothing is judged.
    void checkNetwork(const std::vector<ServiceView>& services)
    {
        NitTable* nit = store_ != nullptr ? store_->getActualNit() : nullptr;
        if (nit == nullptr)
            return;
        const NitView network = readNitView(*nit);
        const NitEntryView* entry = network.findTransportStream(sdt_.getOriginalNetworkId(), transportStreamId_);
        // One finding for the whole multiplex takes the place of the findings per service, which
        // would all follow from the same missing entry.
        if (entry == nullptr) {
            report<SdtRows::MultiplexNotInNetwork>(location_.getText(), transportStreamId_, nit->getNetworkId(),
                   nit->getVersionNumber());
            return;
        }
        for (const ServiceView& service : services) {
            if (!next())
                return;
            // An entry without any service list reports each service once here, and the loop below
            // then has nothing to walk.
            if (entry->serviceLists.empty())
                report<SdtRows::ServiceNotListed>(location_.getText(), service.serviceId, kTagServiceList);
            // Each list is judged by itself: a service found in the first of two lists but not in
            // the second is still reported once, for the second. The type is compared with the
            // first match in a list.
            for (const std::vector<ListedService>& list : entry->serviceLists) {
                auto listed = std::find_if(list.begin(), list.end(),
                                           [&](const ListedService& l) { return l.serviceId == service.serviceId; });
                if (listed == list.end())
                    report<SdtRows::ServiceNotListed>(location_.getText(), service.serviceId, kTagServiceList);
                else if (listed->serviceType != service.serviceType)
                    report<SdtRows::ServiceTypeDiffers>(location_.getText(), service.serviceId, service.serviceType,
                           listed->serviceType);
            }
        }
        for (const ServiceView& service : services) {
            if (!next())
                return;
            // One assignment in any descriptor is enough, unlike the service lists, where each
            // list must name the service. With no such descriptors at all, any_of over nothing is
            // false and every service is reported.
            const bool numbered = std::any_of(
                entry->lcnDescriptors.begin(), entry->lcnDescriptors.end(), [&](const std::vector<LcnAssignment>& d) {
                    return std::any_of(d.begin(), d.end(),
                                       [&](const LcnAssignment& a) { return a.serviceId == service.serviceId; });
                });
            if (!numbered)
                report<SdtRows::LcnMissing>(location_.getText(), service.serviceId);
        }
    }

    // Each kind of change has its own walk, so the findings are grouped by kind and not by
    // service. The first SDT of a kind has no predecessor and reports no changes.
    void checkChanges(const std::vector<ServiceView>& services)
    {
        if (previousTable_ == nullptr)
            return;
        // Read from the previous table through the same work object. If that stops, services
        // missing from this copy would look newly started, so nothing is compared.
        const std::vector<ServiceView> previous = servicesOf(*previousTable_, work_);
        if (stopped())
            return;
        const ServiceIndex now(services, work_);
        const ServiceIndex before(previous, work_);
        for (const ServiceView& service : services) {
            if (!next())
                return;
            // Names are compared only for services in both versions; a new service is left to the
            // next walk and reported there as started.
            const ServiceView* old = before.find(service.serviceId);
            if (old == nullptr)
                continue;
            if (changed(old->name, service.name))
                report<SdtRows::NameChange>(location_.getText(), service.serviceId, service.name->text.c_str());
            if (changed(old->provider, service.provider))
                report<SdtRows::ProviderNameChange>(location_.getText(), service.serviceId,
                       service.provider->text.c_str());
        }
        for (const ServiceView& service : services) {
            if (!next())
                return;
            // Ids alone decide this walk and the one after it: with services 1 and 2 before and 2
            // and 3 now, 3 is reported as started and 1 as removed.
            if (before.find(service.serviceId) == nullptr)
                report<SdtRows::ServiceStarted>(location_.getText(), service.serviceId);
        }
        for (const ServiceView& service : previous) {
            if (!next())
                return;
            // This walk goes over the old services, since a removed one cannot be met in the
            // current list.
            if (now.find(service.serviceId) == nullptr)
                report<SdtRows::ServiceRemoved>(location_.getText(), service.serviceId);
        }
        for (const ServiceView& service : services) {
            if (!next())
                return;
            const ServiceView* old = before.find(service.serviceId);
            if (old == nullptr)
                continue;
            // Compares the signalling read when the two views were made. A service that is new in
            // this version was skipped above, so its signalling does not count as added.
            switch (compareContentManagement(old->contentManagement, service.contentManagement)) {
            case ContentManagementChange::Added:
                report<SdtRows::ContentManagementAdded>(serviceText(service.serviceId));
                break;
            case ContentManagementChange::Removed:
                report<SdtRows::ContentManagementRemoved>(serviceText(service.serviceId));
                break;
            case ContentManagementChange::Changed:
                report<SdtRows::ContentManagementChanged>(serviceText(service.serviceId));
                break;
            case ContentManagementChange::None:
                break;
            }
        }
    }

private:
    SdtTable& sdt_;
    RuleLocation& location_;
    ViolationLog* log_;
    SITableStore* store_;
    WorkAfterAbort* work_;
    // Members are initialised in the order of declaration, not in that of the constructor's list.
    // This flag and the stream id must stay above previousTable_, whose initialiser reads both.
    bool actual_;
    uint16_t transportStreamId_;
    SdtTable* previousTable_;
    PatTable* pat_;
    std::unordered_set<uint16_t> programs_;  // of the PAT
};

}  // namespace

// Checks that need only the table or its version come first, so their findings stand even if the
// work stops during the copying below.
int32_t SDTRule::check(ViolationLog* log)
{
    reportLengthOverrun(table_, *location_, log);
    SdtChecks checks(table_, *location_, log, factory_.store(), factory_.work());
    checks.checkVersion();
    checks.checkServiceLoops(factory_);
    // The services are copied only after checkServiceLoops has finished its walk, as both go
    // through the table's own loop. From here on the checks search this copy.
    const std::vector<ServiceView> services = servicesOf(table_, factory_.work());
    // A walk the work stopped judges nothing from what it did not come to (an SDT cut short is no
    // SDT of 0 services).
    if (checks.stopped())
        return 0;
    checks.checkAgainstTables(services);
    checks.checkChanges(services);
    return 0;
}

}  // namespace orv
