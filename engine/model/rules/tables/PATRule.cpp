#include "engine/model/rules/tables/PATRule.h"

#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/model/rules/tables/LengthOverrunRow.h"
#include "engine/model/rules/tables/VersionChange.h"
#include "engine/model/store/SITableStore.h"
#include "engine/si/tables/NitTable.h"
#include "engine/si/tables/PatTable.h"
#include "engine/si/tables/SdtTable.h"

namespace orv {

namespace {

constexpr uint16_t kNetworkProgram = 0;
constexpr uint16_t kNitPid = 0x0010;
constexpr uint16_t kFirstUserPid = 0x0020;
constexpr uint16_t kLastUserPid = 0x1FFE;
constexpr uint8_t kRunningStatusNotRunning = 1;

struct PatEntry {
    uint16_t programNumber;
    uint16_t pid;
};

// The walks below go on while the work does (see PatChecks).
std::vector<PatEntry> entriesOf(PatTable& pat, WorkAfterAbort* work)
{
    std::vector<PatEntry> entries;
    EntryIterator<PatProgram>* loop = pat.getProgramLoop();
    while (loop != nullptr && loop->hasNext() && nextItem(work)) {
        if (const PatProgram* program = loop->next())
            entries.push_back({program->getProgramNumber(), program->getPid()});
    }
    return entries;
}

// program_number -> the PID of its first entry.
using ProgramPids = std::unordered_map<uint16_t, uint16_t>;

ProgramPids programPids(const std::vector<PatEntry>& entries, WorkAfterAbort* work)
{
    ProgramPids pids;
    for (const PatEntry& entry : entries) {
        if (!nextItem(work))
            break;
        pids.emplace(entry.programNumber, entry.pid);
    }
    return pids;
}

// The service_ids of an SDT.
std::unordered_set<uint16_t> serviceIdsOf(SdtTable& sdt, WorkAfterAbort* work)
{
    std::unordered_set<uint16_t> ids;
    EntryIterator<SdtService>* services = sdt.getServiceLoop();
    while (services != nullptr && services->hasNext() && nextItem(work)) {
        if (const SdtService* service = services->next())
            ids.insert(service->getServiceId());
    }
    return ids;
}

// Every walk over the programs (or the SDT's services) asks the work before each one: after an
// abort the rule stops where the allowance ends, and what it did not come to it does not judge.
class PatChecks {
public:
    PatChecks(PatTable& pat, RuleLocation& location, ViolationLog* log, SITableStore* store, WorkAfterAbort* work)
        : pat_(pat),
          location_(location),
          log_(log),
          store_(store),
          work_(work),
          entries_(entriesOf(pat, work)),
          pids_(programPids(entries_, work)),
          previousTable_(store != nullptr ? store->getPat() : nullptr),
          transportStreamId_(pat.getTransportStreamId())
    {
        if (previousTable_ != nullptr) {
            previous_ = entriesOf(*previousTable_, work);
            previousPids_ = programPids(previous_, work);
        }
        SdtTable* sdt = store != nullptr ? store->findSdt(transportStreamId_) : nullptr;
        if (sdt != nullptr)
            services_ = serviceIdsOf(*sdt, work);
    }

    // Whether the walk goes on to the next program or service.
    bool next() { return nextItem(work_); }
    bool stopped() const { return workStopped(work_); }

    template <size_t Row, class... Args>
    void report(Args... args)
    {
        reportRow<kPatFormats, Row>(log_, &location_, args...);
    }

    // Whether the SDT of the transport stream lists the program as a service: "(active SI)",
    // "(not active SI)", or nothing without such an SDT.
    const char* activityNote(uint16_t programNumber) const
    {
        if (!services_)
            return "";
        return services_->count(programNumber) != 0 ? "(active SI)" : "(not active SI)";
    }

    void checkVersion()
    {
        if (previousTable_ == nullptr)
            return;
        const bool same = pat_.sameContent(*previousTable_);
        reportVersionChange(log_, location_, versionSubject(location_.getTableName(), transportStreamId_),
                            {.previousVersion = previousTable_->getVersionNumber(),
                             .version = pat_.getVersionNumber(),
                             .sameContent = same,
                             .contentsUnchanged = same});
    }

    // A PID that the entries of several programs map (the network entry included): one row for the
    // PID, saying how many programs, in the order of the PIDs' first entries. A program listed
    // twice on a PID is one program there (its repeat has a row of its own).
    void checkSharedPmtPids()
    {
        std::vector<std::pair<uint16_t, int>> programsOfPid;  // in the order of their first entry
        std::unordered_map<uint16_t, size_t> indexOf;
        std::unordered_set<uint32_t> mapped;  // (PID, program_number) pairs seen
        for (const PatEntry& entry : entries_) {
            if (!next())
                return;
            const auto [found, first] = indexOf.try_emplace(entry.pid, programsOfPid.size());
            if (first)
                programsOfPid.emplace_back(entry.pid, 0);
            if (mapped.insert(uint32_t(entry.pid) << 16 | entry.programNumber).second)
                ++programsOfPid[found->second].second;
        }
        for (const auto& [pid, programs] : programsOfPid)
            if (programs > 1)
                report<PatRows::SharedPmt>(location_.getText(), pid, programs);
    }

    // A program_number an earlier entry already had, once per repeat.
    void checkRepeatedPrograms()
    {
        std::set<uint16_t> seen;
        for (const PatEntry& entry : entries_) {
            if (!next())
                return;
            if (!seen.insert(entry.programNumber).second)
                report<PatRows::ProgramNumberRepeated>(location_.getText(), entry.programNumber);
        }
    }

    void checkNetworkPid()
    {
        if (pids_.count(kNetworkProgram) == 0)
            report<PatRows::NetworkPidOmitted>(location_.getText());
    }

    void checkChanges()
    {
        if (previousTable_ == nullptr)
            return;
        if (previousTable_->getTransportStreamId() != transportStreamId_)
            report<PatRows::TransportChange>(location_.getText(), transportStreamId_);
        for (const PatEntry& entry : entries_) {
            if (!next())
                return;
            auto before = previousPids_.find(entry.programNumber);
            if (before == previousPids_.end())
                report<PatRows::ProgramAddition>(location_.getText(), entry.programNumber,
                       activityNote(entry.programNumber));
            else if (before->second != entry.pid)
                report<PatRows::PidChange>(location_.getText(), entry.programNumber, entry.pid,
                       activityNote(entry.programNumber));
        }
        for (const PatEntry& entry : previous_) {
            if (!next())
                return;
            if (pids_.count(entry.programNumber) == 0)
                report<PatRows::ProgramRemoval>(location_.getText(), entry.programNumber,
                       activityNote(entry.programNumber));
        }
    }

    void checkEmpty()
    {
        if (pat_.getProgramCount() == 0)
            report<PatRows::Empty>(location_.getLoopText());
    }

    void checkServices()
    {
        if (!services_)
            return;
        for (const PatEntry& entry : entries_) {
            if (!next())
                return;
            if (entry.programNumber != kNetworkProgram && services_->count(entry.programNumber) == 0)
                report<PatRows::SiAbsentProgram>(location_.getText(), entry.programNumber);
        }
    }

    void checkReservedPids()
    {
        for (const PatEntry& entry : entries_) {
            if (!next())
                return;
            const bool networkPid = entry.programNumber == kNetworkProgram && entry.pid == kNitPid;
            if ((entry.pid < kFirstUserPid || entry.pid > kLastUserPid) && !networkPid)
                report<PatRows::ReservedPid>(transportStreamId_, pat_.getVersionNumber(), entry.programNumber,
                       entry.pid);
        }
    }

    // Services of the actual SDT that the first PAT of the input does not map.
    void checkServicesWithoutPrograms()
    {
        SdtTable* sdt = store_ != nullptr ? store_->getActualSdt() : nullptr;
        if (previousTable_ != nullptr || sdt == nullptr)
            return;
        EntryIterator<SdtService>* services = sdt->getServiceLoop();
        while (services != nullptr && services->hasNext() && next()) {
            const SdtService* service = services->next();
            if (service == nullptr || pids_.count(service->getServiceId()) != 0)
                continue;
            reportEither<kPatFormats, PatRows::PsiAbsentNotRunning, PatRows::PsiAbsentRunning>(
                service->getRunningStatus() == kRunningStatusNotRunning, log_, &location_, service->getServiceId());
        }
    }

    void checkNetwork()
    {
        NitTable* nit = store_ != nullptr ? store_->getActualNit() : nullptr;
        if (nit != nullptr && nit->findTransportStream(0, transportStreamId_) == nullptr)
            report<PatRows::CurrentTransportMissing>(location_.getText(), transportStreamId_);
    }

private:
    PatTable& pat_;
    RuleLocation& location_;
    ViolationLog* log_;
    SITableStore* store_;
    WorkAfterAbort* work_;
    std::vector<PatEntry> entries_;
    ProgramPids pids_;
    PatTable* previousTable_;
    std::vector<PatEntry> previous_;
    ProgramPids previousPids_;
    // The service_ids of the SDT stored under the transport stream, when there is one.
    std::optional<std::unordered_set<uint16_t>> services_;
    uint16_t transportStreamId_;
};

}  // namespace

int32_t PATRule::check(ViolationLog* log)
{
    if (log == nullptr || !location_)
        return 0;
    reportLengthOverrun(pat_, *location_, log);
    PatChecks checks(pat_, *location_, log, store_, work_);
    // A walk the work stopped judges nothing from what it did not come to (a PAT cut short is no
    // PAT without a network PID).
    if (checks.stopped())
        return 0;
    checks.checkVersion();
    checks.checkSharedPmtPids();
    checks.checkRepeatedPrograms();
    checks.checkNetworkPid();
    checks.checkChanges();
    checks.checkEmpty();
    checks.checkServices();
    checks.checkReservedPids();
    checks.checkServicesWithoutPrograms();
    checks.checkNetwork();
    return 0;
}

}  // namespace orv
