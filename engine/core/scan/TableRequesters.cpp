#include "engine/core/scan/TableRequesters.h"

#include <algorithm>
#include <span>

#include "engine/core/common/EngineSettings.h"
#include "engine/core/sicache/SIDatabase.h"
#include "engine/core/common/TableRequest.h"
#include "engine/si/tables/PatTable.h"
#include "engine/si/tables/PmtTable.h"

namespace orv {

namespace {
// Requests follow each complete table and each new version.
constexpr uint16_t kFollowMode = 3;
constexpr uint8_t kEitPresentFollowingActual = 0x4E;
}  // namespace

RequestMap::~RequestMap()
{
    cancelAll();
}

void RequestMap::remember(uint32_t key, TableRequest* request)
{
    if (request != nullptr)
        requests_[key] = {request, made_++};
}

void RequestMap::finish(TableRequest* request)
{
    request->cancel();
    request->release();
}

void RequestMap::cancelAll()
{
    std::vector<Held> latestFirst;
    latestFirst.reserve(requests_.size());
    for (const auto& [key, held] : requests_)
        latestFirst.push_back(held);
    std::sort(latestFirst.begin(), latestFirst.end(), [](const Held& a, const Held& b) { return a.made > b.made; });
    requests_.clear();
    for (const Held& held : latestFirst)
        finish(held.request);
}

int PmtRequester::onPat(PatTable* pat, TableSink* queue, void* label)
{
    if (pat == nullptr)
        return -1;
    requests_.dropIf([pat](uint32_t programNumber) {
        uint16_t pid = 0;
        return pat->findPmtPid(static_cast<uint16_t>(programNumber), pid) != 0;
    });
    if (database_ == nullptr)
        return 0;
    // A PAT of tens of thousands of programs asks for as many tables: Stop is heard between two of
    // them, and the programs the requests did not come to are told to the database, so that none
    // of their PMTs is called missing.
    bool stopped = false;
    EntryIterator<PatProgram>* loop = pat->getProgramLoop();
    while (loop != nullptr && loop->hasNext()) {
        const PatProgram* program = loop->next();
        if (program == nullptr || program->getProgramNumber() == 0 ||
            requests_.contains(program->getProgramNumber()))
            continue;
        stopped = stopped || (stopped_ && stopped_());
        if (stopped) {
            database_->pmtNotAsked(program->getProgramNumber());
            continue;
        }
        requests_.remember(program->getProgramNumber(),
                           database_->requestPmt(program->getProgramNumber(), kFollowMode, queue, label));
    }
    return 0;
}

int PmtRequester::cancelAll()
{
    requests_.cancelAll();
    return 0;
}

int PmtLinkRequester::onPmt(PmtTable* pmt, TableSink* queue, void* label)
{
    if (pmt == nullptr)
        return 0;
    if (kind_ == Kind::Ait) {
        // Each AIT PID once, whichever program or PMT version names it: each version of each of
        // its sub-tables is delivered once.
        const std::span<const uint16_t> pids = pmt->getAitPids();
        for (const uint16_t pid : pids.first(std::min(pids.size(), kMaxAitPidsPerPmt))) {
            if (!requests_.contains(pid))
                requests_.remember(pid, pmt->requestAitOn(pid, kFollowMode, queue, label));
        }
        return 0;
    }
    if (!requests_.contains(pmt->getProgramNumber()) && pmt->hasRct())
        requests_.remember(pmt->getProgramNumber(), pmt->requestRct(kFollowMode, queue, label));
    return 0;
}

int PmtLinkRequester::cancelAll()
{
    requests_.cancelAll();
    return 0;
}

EitRequester::EitRequester(const EngineSettings* settings, SIDatabase* database, std::function<bool()> stopped)
    : database_(database), stopped_(std::move(stopped))
{
    enabled_ = settings != nullptr &&
               (settings->getScanEITSchedule() != 0 || !settings->isTableDisabled(kEitPresentFollowingActual));
}

int EitRequester::onSdt(SdtTable* sdt, TableSink* queue, void* label)
{
    if (!enabled_)
        return 0;
    uint16_t transportStreamId = 0;
    std::vector<SdtServiceEntry> services;
    if (!readSdtServices(sdt, transportStreamId, services))
        return -1;
    return onServices(transportStreamId, services, queue, label);
}

int EitRequester::onServices(uint16_t transportStreamId, const std::vector<SdtServiceEntry>& services,
                             TableSink* queue, void* label)
{
    if (!enabled_)
        return 0;
    // Services of this transport stream that left the SDT (its keys are the ones of its
    // transport_stream_id, whatever number of other streams' services were asked for), each
    // looked up among the SDT's service_ids.
    std::vector<uint16_t> listed;
    listed.reserve(services.size());
    for (const SdtServiceEntry& service : services)
        listed.push_back(service.serviceId);
    std::sort(listed.begin(), listed.end());
    const uint32_t first = static_cast<uint32_t>(transportStreamId) << 16;
    requests_.dropIf(
        [&listed](uint32_t key) {
            return !std::binary_search(listed.begin(), listed.end(), static_cast<uint16_t>(key & 0xFFFF));
        },
        first, first | 0xFFFF);
    for (size_t i = 0; i < services.size(); ++i) {
        // An SDT of tens of thousands of services asks for as many tables: Stop is heard between
        // two of them.
        if (stopped_ && stopped_()) {
            notAsked(std::span<const SdtServiceEntry>(services).subspan(i));
            return 0;
        }
        const SdtServiceEntry& service = services[i];
        const uint32_t key = keyOf(service);
        if (requests_.contains(key) || !service.requestEit)
            continue;
        requests_.remember(key, service.requestEit(kFollowMode, queue, label));
    }
    return 0;
}

uint32_t EitRequester::keyOf(const SdtServiceEntry& service)
{
    return (static_cast<uint32_t>(service.transportStreamId) << 16) | service.serviceId;
}

void EitRequester::notAsked(std::span<const SdtServiceEntry> services)
{
    // Their EIT would reach no listener once the scan is stopped; the database learns it as of
    // a table not handed on, so that none of them is called absent.
    if (database_ == nullptr)
        return;
    for (const SdtServiceEntry& service : services)
        if (!requests_.contains(keyOf(service)))
            database_->eitNotHandedOn(service.transportStreamId, service.serviceId);
}

int EitRequester::cancelAll()
{
    requests_.cancelAll();
    return 0;
}

}  // namespace orv
