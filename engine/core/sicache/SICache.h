#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/core/runtime/MessageQueue.h"
#include "engine/core/runtime/Mutex.h"
#include "engine/core/runtime/RingQueue.h"
#include "engine/core/scan/VirtualFrontend.h"
#include "engine/core/sicache/EitLeftOut.h"
#include "engine/core/sicache/ListenerOrder.h"
#include "engine/core/sicache/PatVersionWatch.h"
#include "engine/core/sicache/PmtStore.h"
#include "engine/core/sicache/ProgramsRead.h"
#include "engine/core/sicache/SectionQueue.h"
#include "engine/core/sicache/SectionRouter.h"
#include "engine/core/sicache/ShortSections.h"
#include "engine/core/sicache/SiStartPolicy.h"
#include "engine/core/common/TableRequest.h"
#include "engine/core/demux/DemuxPorts.h"
#include "engine/si/tables/TableCache.h"

namespace orv {

class EarlyPmtSections;
class EitCollector;
class ProgramListingListener;
class MemoryPool;
class PacketRouter;
class PatTable;
class PendingTableListener;
class PidFilterManager;
class Platform;
class ReceiverProfile;
class SectionAccessor;
class SectionRecordList;
class SiFilterOpener;
class StreamClock;
class SubTableCollector;
class Thread;

// The meeting point of the SI section filters and everything that wants complete tables. Its
// thread "SICache" takes the section-ready messages of the SI filters and feeds the sections to
// the section router; it opens the fixed SI PIDs each time a tuning begins; it keeps the latest
// whole PAT version; and it answers requests and look-ups by table_id.
//
// The PMTs take no section filter: the packet router assembles the PMT PIDs of the programs each
// whole PAT version lists itself (readPmtsFrom) and hands their sections here, so that every listed
// program's PMT is read, and its new versions seen, however many programs there are, and the
// filter ids stay with the stream handlers and the other SI tables. Before the first whole PAT the
// early PMT watch keeps what came (see setEarlyPmts). A PID the SI side has a filter of its own on
// (a fixed SI PID a PAT lists as a PMT PID, say) gives its sections from that filter alone. The
// PMT sections are kept by program in the PMT store (PmtStore), sized by what the PAT lists; the
// other tables' in the SI database's pool. What the scan read of each program (listed, PMT read,
// not kept under the store's bound, taken by the tables, not asked for) is kept here too
// (ProgramsRead), for the end of the input.
//
// Requests (mode): 0 delivers only a table complete now, 3 only registers (the table is delivered
// when its sub-table next completes or has a new version; a repetition of a complete sub-table is
// enough), 1 and 2 deliver a complete table at once or register.
//
// One lock, the cache lock, serialises the thread (per section), every operation and the tuner
// events; the section router and the filter opener are only used under it. Deliveries are queued
// under the lock and handed to their sinks after it is released, in the order they were made, by
// the thread that made them; so a sink is never called with the cache lock held, and a cancelled
// request receives nothing after cancel() returns (what was queued for it is released).
class SICache final : public TableCache, public FrontendListener, public EitLeftOutSource, public RouterSectionSink {
public:
    // Message type by which drain() asks the thread to sweep every filter (payload: none).
    static constexpr uint32_t kDrainMessage = 0x44;
    // Message type by which the router's sections wake the thread (payload: none).
    static constexpr uint32_t kRouterSectionsMessage = 0x45;

    // platform may be null (the thread is then made directly); pool, records may be null.
    // startThread false leaves the sections to routeSection (tests).
    SICache(ReceiverProfile& profile, Platform* platform, MemoryPool* pool, SiFilterOpener& opener,
            SectionRecordList* records, bool startThread = true);
    ~SICache() override;
    SICache(const SICache&) = delete;
    SICache& operator=(const SICache&) = delete;

    // TableCache
    const RingEntry* getTable(uint8_t tableId, int32_t extension, int32_t pid, uint16_t mode) override;
    TableRequest* requestTable(uint8_t tableId, int32_t extension, int32_t pid, uint16_t mode, TableSink* sink,
                               void* sinkArg) override;
    // An EIT request registers only while fewer EIT listeners are alive than the EIT stores keep
    // services; past that it gives no handle, and the service is noted as not asked for (its EIT
    // is then never called absent).
    TableRequest* requestEit(uint8_t kind, uint16_t originalNetworkId, uint16_t transportStreamId,
                             uint16_t serviceId, uint16_t mode, TableSink* sink, void* sinkArg) override;

    // The EIT of one service as getTable does it (limit of table_id 0x4E).
    const RingEntry* getEit(uint8_t kind, uint16_t originalNetworkId, uint16_t transportStreamId, uint16_t serviceId,
                            uint16_t mode) override;
    // Registers a delivery without an immediate one; null without a sink.
    TableRequest* subscribe(uint8_t tableId, int32_t extension, int32_t pid, TableSink* sink, void* sinkArg);
    bool hasTable(uint8_t tableId, int32_t extension);
    // An EIT table now, or null (no waiting); owned by the caller.
    std::unique_ptr<TableObject> findEit(uint8_t kind, uint16_t originalNetworkId, uint16_t transportStreamId,
                                         uint16_t serviceId) override;
    int listExtensions(uint8_t tableId, uint16_t* out, int max, int* count);
    EitTableWalk* eitTables();
    // End of input: hands every EIT present/following table that still lacks one of its two
    // sections to its requests as held, in the order of the services, each with how long the
    // stream ran since its version began; then routes the early PMT sections not handed on yet
    // (a cache whose sections are not paced with the packets: see handOnEarlyPmts), and names the
    // SI PIDs still waiting for a section filter (SiFilterOpener::nameWaiting). The number of
    // tables offered and sections routed.
    int offerHeldTables(const std::function<bool()>& stopped = {});
    // An EIT table of the service reached no listener: see SIDatabase::eitNotHandedOn.
    void eitNotHandedOn(uint16_t transportStreamId, uint16_t serviceId);
    // The PMT of the program was not asked for during this input (see SIDatabase::pmtNotAsked); the
    // next input starts afresh.
    void pmtNotAsked(uint16_t programNumber);
    // The program's PMT of that version, carried on pid, reached the tables (see
    // ProgramsRead::pmtTaken).
    void pmtTaken(uint16_t programNumber, uint16_t pid, uint8_t version);
    // End of a stopped input: hands to sink (label as sinkArg), each once, in program order, the
    // PMT the collector holds whole of every program a PAT version of the input listed, that the
    // tables do not hold in that version, as long as they weigh at most `items`
    // (StopAllowance::tableItems). What the part read carried is taken whatever the engine had
    // come to ask for when the Stop came: the collector keeps a program's PMT across its moves,
    // and the router read only the PIDs the PAT versions listed. The number handed on.
    int offerPmtsNotTaken(TableSink* sink, void* label, uint64_t items);
    // What the scan read of each program of the input so far (a copy).
    ProgramsRead programsRead() const;
    // The bound of the PMT store (see PmtStore), and of what the early PMT watch keeps for it,
    // from the next section on.
    void setPmtStoreBytes(uint64_t bytes);
    // Routes the PMT sections kept from before the input's first PAT of every program that the
    // latest PAT maps to the PID they came on and whose PMT is not complete yet, in program order,
    // as a receiver tuned a moment earlier would have held them when the PAT came, and notes in
    // each program's record what else came of its PMT there (read and not kept, damaged); then
    // hands the tables they completed to their sinks. Called once the PAT's consumer has asked
    // for its programs' PMTs (the section pacer calls it after every pump), so that the PMTs
    // reach it at once and whatever they start takes the packets from the PAT on. Each section is
    // routed once; the number of programs routed (0 at once when none waits).
    int handOnEarlyPmts();

    // The clock that places each section in the stream and tells how long the stream ran (null:
    // none). Set before the first input.
    void setStreamClock(const StreamClock* clock);
    // What keeps the PMT sections that come before the input's first whole PAT (null: nothing
    // does): armed when a tuning is done, judged by the first whole PAT, which takes what came of
    // each of its programs on the PID it names (see handOnEarlyPmts). Set before the first input;
    // it must outlive the cache.
    void setEarlyPmts(EarlyPmtSections* early);
    // The packet router that reads the PMT PIDs of each whole PAT version for the cache, with
    // assemblers of its own whose sections it hands to onRouterSection (null: none, and no PMT is
    // read). Set before the first input; the router must outlive the cache.
    void readPmtsFrom(PacketRouter* router);
    // RouterSectionSink: a section of a PMT PID the router assembles, on the demux read thread
    // under the router's lock: queued, and routed with the filters' sections (pumpSections, or
    // the thread).
    void onRouterSection(uint16_t pid, const uint8_t* section, uint32_t length, uint8_t crcOk) override;
    // Whether sections of the router wait to be routed (cheap).
    bool routerSectionsWaiting() const { return routerSections_.waiting(); }
    // Hears every PAT version the cache takes (null: nobody). Set before the first input.
    void setProgramListingListener(ProgramListingListener* listener);
    // The bounds of the EIT stores (from the next section on).
    void setEitLimits(const EitStoreLimits& limits);
    // EitLeftOutSource: what the EIT stores of the input turned away, and whether EIT of a
    // service may have come and not reached the tables. Asked once the input has ended.
    EitLeftOut eitLeftOut() override;
    bool eitMayBeMissing(uint16_t transportStreamId, uint16_t serviceId) override;
    // The milliseconds of stream since a PAT of the input named the program's present PMT PID,
    // from which on its PMT is due; none when no PAT of the input names the program, or the
    // stream gives no rate.
    std::optional<uint64_t> msSinceProgramNamed(uint16_t programNumber);
    // The PAT version of the input that never came whole, the one the stream began last (see
    // PatVersionWatch), with the stream's milliseconds since its first section; none when every
    // version that came was whole.
    std::optional<PatNotWhole> patVersionNotWhole();
    // Every sub-table of the input whose version came again in another number of sections (see
    // CollectedSectionSet), by table_id and then key.
    std::vector<SectionCountChanges> sectionCountChanges();
    // Every sub-table of the input whose content changed under one version_number, the same way.
    std::vector<ContentChanges> contentChanges();
    // The sections of the input too short for their table's fixed fields, which no table took.
    ShortSections shortSections();

    // FrontendListener: tuning begins (0) reopens the fixed SI filters and drops the queued
    // sections; tuning done (1) empties every collector. 0.
    int onInputEvent(int32_t event, VirtualFrontend* frontend, int32_t value) override;
    int onTuneBegins();
    int onTuneDone();

    // Returns once every section the filters hold or have announced, and every table those
    // sections complete, has been handed to its sink (the PID filter manager drained first when
    // given). 0, or -1 when the thread does not answer within the safety limit.
    int drain(PidFilterManager* manager);

    // With on, the SI filters announce their sections to a queue that pumpSections empties on the
    // caller's thread (the demux read thread, in step with the packets) instead of the "SICache"
    // thread, and so do the router's. Set while no packet is routed.
    void setSectionsInline(bool on);
    // Routes every section announced to the inline queue, in order, and every section of the
    // router, then hands the tables they completed to their sinks.
    void pumpSections();

    // Routes one section as the thread does (tests, and a cache without its thread).
    void routeSection(std::span<const uint8_t> bytes, uint16_t pid);

    MessageQueue& queue() { return queue_; }
    SectionRouter& router() { return router_; }
    // Sections the thread skipped because their CRC failed.
    uint64_t crcFailures() const { return crcFailures_.load(std::memory_order_relaxed); }
    // Listeners registered by requests and not cancelled.
    size_t pendingCount();
    // The kept PAT copy (tests).
    bool hasPatCopy();

private:
    class Listener;
    class SubTableListener;
    class TableRequestListener;
    class TableReadyListener;
    class PatListener;
    class PmtListener;
    class Request;
    class RingSink;

    struct Delivery {
        TableSink* sink = nullptr;
        void* sinkArg = nullptr;
        PendingTableListener* source = nullptr;
        TableObject* table = nullptr;
        int32_t status = 0;
    };

    // Under the lock.
    void deliverTable(TableSink* sink, void* sinkArg, PendingTableListener* source, std::unique_ptr<TableObject> table);
    void deliverStatus(TableSink* sink, void* sinkArg, PendingTableListener* source, int32_t status);
    PendingTableListener* makeListener(uint8_t tableId, int32_t extension, int32_t pid, TableSink* sink,
                                       void* sinkArg, bool once);
    // With the collector of the table_id (when one takes it) and on the pending list.
    void registerListener(uint8_t tableId, int32_t extension, PendingTableListener* listener);
    // A receiver takes a PAT version once all its sections are in: the collector also offers a
    // version that did not come whole when the next one begins, and such a one is neither taken
    // here nor delivered to a PAT request (it changes nothing). Under the lock.
    bool patVersionWhole();
    void takePat();
    // The collector of the EIT table_ids (null when none is installed).
    EitCollector* eitCollector() const;
    // Where the stream is now (0 without a clock).
    uint64_t streamPosition() const;
    // The programs of a new whole PAT version, each waited for since the version that first named
    // its PID; the listing's listener hears them. The PMT held of a program stays held when the
    // program moves: it is the program's table whichever PID carried it, and the same PMT on the
    // new PID is a repetition of it, not a new table. The listing.
    std::vector<ListedProgram> notePrograms(PatTable& pat);
    // Under the lock: routes the early sections still wanted and notes in the programs' records
    // what else came of their PMTs before the first PAT (see handOnEarlyPmts); the number of
    // programs whose sections were routed.
    int routeEarlyPmts();
    // A section whose CRC failed: one of a PMT is noted in its program's record.
    void noteDamaged(std::span<const uint8_t> bytes, uint16_t pid);
    // Routes a whole section given as bytes, with the CRC taken as checked.
    void routeBytesLocked(std::span<const uint8_t> bytes, uint16_t pid);
    void routeLocked(const SectionAccessor& section);
    // Into the collector of its table_id; a PMT section read is noted in its program's record.
    void addToRouter(const RoutedSection& section);
    // A PMT section read is noted in its program's record.
    void noteReadLocked(const RoutedSection& section);
    // After a PMT section went to the collector: the program's PMT whole now is noted in its
    // record, and where it first came whole in that version.
    void noteWholeLocked(const RoutedSection& section);
    // Under the lock: routes the sections the router handed on so far, in the order they came.
    void routeRouterSectionsLocked();
    void sweepFilters();
    // Routes the next section of an announcing filter; when no announcement is left, whatever
    // the filter still holds as well (its announcement was lost).
    void routeAnnounced(const void* filter, bool lastAnnouncement);
    // After the lock: hands the queued deliveries to their sinks.
    void flushDeliveries();
    // Off the router and the pending list, its queued deliveries released, then freed (what it
    // opened is closed).
    void cancel(PendingTableListener* listener, uint8_t tableId, int32_t extension);
    const RingEntry* waitForDelivery(PendingTableListener* listener, uint8_t tableId, int32_t extension, int limit);
    void threadLoop();
    bool onCacheThread() const;

    ReceiverProfile& profile_;
    SiFilterOpener& opener_;
    SectionRecordList* records_;
    const SectionAccessor* currentSection_ = nullptr;  // for the section record hook
    mutable Mutex lock_;
    // What the scan read of each program of the input, and where the PMTs' sections are kept (it
    // outlives the router, whose PMT collector gives its copies back to it).
    ProgramsRead programs_;
    PmtStore pmtStore_;
    SectionRouter router_;
    SubTableCollector* pmtCollector_ = nullptr;  // the router's
    SiStartPolicy policy_;
    SiStarter* starter_ = nullptr;
    std::unique_ptr<PatTable> patCopy_;
    const StreamClock* clock_ = nullptr;
    EarlyPmtSections* early_ = nullptr;
    ProgramListingListener* listing_ = nullptr;
    PacketRouter* pmtRouter_ = nullptr;
    std::vector<uint16_t> pmtPids_;  // reused from one listing to the next
    // Where each program's PMT held came whole in its version (by program_number): the place the
    // tables are told of the PMT a Stop hands on.
    struct CameWhole {
        uint8_t version;
        uint64_t position;
    };
    std::unordered_map<uint16_t, CameWhole> pmtCameWhole_;
    PatVersionWatch patVersions_;
    ShortSections shortSections_;
    // The listeners registered by requests and fetches, in the order they were made.
    ListenerOrder pending_;
    // The EIT present/following listeners alive (requests and fetches).
    size_t eitListeners_ = 0;
    std::unique_ptr<PatListener> patListener_;
    std::unique_ptr<PmtListener> pmtListener_;
    std::vector<Delivery> outbox_;
    std::recursive_mutex deliveryMutex_;  // keeps deliveries in order between the threads that flush

    // Blocking fetches: one at a time.
    std::mutex fetchMutex_;
    RingQueue fetchRing_;
    std::unique_ptr<RingSink> fetchSink_;
    RingEntry resultEntry_;
    RingEntry fetchEntry_;

    // The router's sections, taken whole by whoever routes them. Paced with the packets, each pump
    // takes those of one packet; without the pacer the thread takes them after every message.
    SectionQueue routerSections_;
    SectionQueue::Batch routing_;  // under lock_: the batch being routed

    MessageQueue queue_;
    MessageQueue inlineQueue_;
    std::atomic<bool> inline_{false};
    std::unique_ptr<Thread> thread_;
    std::atomic<std::thread::id> threadId_{};
    std::atomic<bool> stopping_{false};
    std::atomic<uint64_t> crcFailures_{0};
    // drain(): tickets asked and answered by the thread.
    std::mutex drainMutex_;
    std::condition_variable drained_;
    uint64_t drainsAsked_ = 0;
    uint64_t drainsDone_ = 0;
};

}  // namespace orv
