#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <vector>

#include "engine/core/scan/FollowUpTables.h"

namespace orv {

class EngineSettings;
class PatTable;
class PmtTable;
class SIDatabase;
class TableRequest;
class TableSink;

// The EIT filter of a scan: when set, EIT tables reach the table listeners only for one service.
// Set from the caller's thread, read by the searcher's.
class ServiceFilter {
public:
    void set(uint16_t serviceId)
    {
        serviceId_.store(serviceId);
        set_.store(true);
    }
    bool accepts(uint16_t serviceId) const { return !set_.load() || serviceId_.load() == serviceId; }

private:
    std::atomic<bool> set_{false};
    std::atomic<uint16_t> serviceId_{0};
};

// The requests one dependent-table requester made, one per key, so that a table is requested once
// per key. A request that gave no handle is not remembered and is tried again at the next table.
class RequestMap {
public:
    RequestMap() = default;
    RequestMap(const RequestMap&) = delete;
    RequestMap& operator=(const RequestMap&) = delete;
    ~RequestMap();

    bool contains(uint32_t key) const { return requests_.count(key) != 0; }
    void remember(uint32_t key, TableRequest* request);
    // Cancels, releases and forgets the request of every key from first to last for which drop
    // is true.
    template <class Predicate>
    void dropIf(Predicate drop, uint32_t first = 0, uint32_t last = UINT32_MAX)
    {
        const auto end = requests_.upper_bound(last);
        for (auto it = requests_.lower_bound(first); it != end;) {
            if (drop(it->first)) {
                finish(it->second.request);
                it = requests_.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Cancels, releases and forgets every request, the latest made first: a request still waiting
    // for a section filter is made after those that hold one, so none of the filters given back on
    // the way is handed to a request about to be cancelled (tens of thousands of PMT requests would
    // otherwise start as many filters at the end of the input, after a Stop as well).
    void cancelAll();
    size_t size() const { return requests_.size(); }

private:
    struct Held {
        TableRequest* request = nullptr;
        uint64_t made = 0;  // the order in which the requests were made
    };
    static void finish(TableRequest* request);
    std::map<uint32_t, Held> requests_;
    uint64_t made_ = 0;
};

// The PMT of every program of the PAT (key program_number). Each PAT's program loop is read once
// and each program's request costs a look-up, whatever number of programs it has.
class PmtRequester {
public:
    // stopped: whether the scan is stopped, asked before each program's request; once it is, the
    // PAT's programs left are not asked for, and the database is told of each of them.
    explicit PmtRequester(SIDatabase* database, std::function<bool()> stopped = {})
        : database_(database), stopped_(std::move(stopped))
    {
    }
    // Cancels the programs that left the PAT, then requests the PMT of each new program.
    int onPat(PatTable* pat, TableSink* queue, void* label);
    int cancelAll();
    const RequestMap& requests() const { return requests_; }

private:
    SIDatabase* database_;
    std::function<bool()> stopped_;
    RequestMap requests_;
};

// The tables a PMT leads to: its RCT, one request per program (key program_number), or its AITs,
// one request per AIT PID (key the PID) for every PID of the PMT that carries an
// application_signalling_descriptor.
class PmtLinkRequester {
public:
    enum class Kind { Rct, Ait };
    // AIT PIDs followed per PMT: services carry one to three, and each request holds one of the
    // section filters every table shares, so a PMT that lists hundreds cannot take them all.
    static constexpr size_t kMaxAitPidsPerPmt = 8;
    explicit PmtLinkRequester(Kind kind) : kind_(kind) {}
    int onPmt(PmtTable* pmt, TableSink* queue, void* label);
    int cancelAll();
    const RequestMap& requests() const { return requests_; }

private:
    Kind kind_;
    RequestMap requests_;
};

// The EIT present/following of every service of every SDT, actual and other
// (key transport_stream_id << 16 | service_id). Enabled when the settings scan EIT schedules or do
// not exclude table_id 0x4E; the settings are read once, when the requester is made. Each SDT's
// service loop is read once, whatever number of services it has.
class EitRequester {
public:
    // database: told of the services left unasked when the scan is stopped (may be null).
    // stopped: whether the scan is stopped, asked before each service's request; once it is,
    // the SDT's services left are not asked for.
    explicit EitRequester(const EngineSettings* settings, SIDatabase* database = nullptr,
                          std::function<bool()> stopped = {});
    bool enabled() const { return enabled_; }
    int onSdt(SdtTable* sdt, TableSink* queue, void* label);
    // The same on an SDT already read: its transport_stream_id and its services.
    int onServices(uint16_t transportStreamId, const std::vector<SdtServiceEntry>& services, TableSink* queue,
                   void* label);
    int cancelAll();
    const RequestMap& requests() const { return requests_; }

private:
    static uint32_t keyOf(const SdtServiceEntry& service);
    // The services a stopped scan did not come to.
    void notAsked(std::span<const SdtServiceEntry> services);

    bool enabled_ = false;
    SIDatabase* database_;
    std::function<bool()> stopped_;
    RequestMap requests_;
};

}  // namespace orv
