#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "engine/core/sicache/RoutedSection.h"
#include "engine/core/sicache/SectionCollector.h"
#include "engine/core/sicache/SectionCopies.h"
#include "engine/core/common/StreamTimeHolder.h"
#include "engine/core/sicache/TableFactory.h"

namespace orv {

class EitTableWalk;
class MemoryPool;
class PendingTableListener;
class ReceiverProfile;
class TableCache;
class TableObject;

// Hands every PSI/SI section of the SI filters to the collector of its table_id, and answers the
// SI cache's registrations and look-ups by table_id. Everything runs under the SI cache lock.
//
// Collectors: one generic sub-table collector each for the PAT, CAT, PMT, NIT actual and other,
// SDT actual and other, BAT and the private lookup table (0xD2). The EIT (0x4E-0x6F, 0xD1), TDT,
// TOT, AIT and RCT collectors are installed by installCollector; until then their sections are
// dropped like those of any table_id without a collector.
class SectionRouter {
public:
    // pool, profile and cache may be null (tests); recordHook may be empty.
    SectionRouter(MemoryPool* pool, ReceiverProfile* profile, SectionRecordHook recordHook, TableCache* cache);
    ~SectionRouter();
    SectionRouter(const SectionRouter&) = delete;
    SectionRouter& operator=(const SectionRouter&) = delete;

    // Makes `collector` the one of every table_id listed (replacing what was there).
    void installCollector(std::initializer_list<uint8_t> tableIds, std::unique_ptr<SectionCollector> collector);

    // -1 when table_id is 0xFF or has no collector.
    int addListener(uint8_t tableId, int32_t extension, PendingTableListener* listener);
    // 0 when there is no collector.
    int removeListener(uint8_t tableId, int32_t extension, PendingTableListener* listener);
    int resetCollector(uint8_t tableId);
    // Routes by the section's table_id; -1 (dropped) for 0xFF and table_ids without a collector.
    int addSection(const RoutedSection& section);
    bool hasTable(uint8_t tableId, int32_t extension);
    std::unique_ptr<TableObject> getTable(uint8_t tableId, int32_t extension, uint8_t flag);
    // As above, for the sub-table carried on pid (AIT and RCT: several PIDs carry one extension);
    // a pid of 0x1FFF or more means the PID of the last section routed.
    bool hasTable(uint8_t tableId, int32_t extension, uint16_t pid);
    std::unique_ptr<TableObject> getTable(uint8_t tableId, int32_t extension, uint8_t flag, uint16_t pid);
    // The version_number of the sub-table held for the extension (on pid for the AIT and RCT);
    // -1 when none is held.
    int heldVersion(uint8_t tableId, int32_t extension, uint16_t pid);
    std::unique_ptr<TableObject> getEit(uint16_t originalNetworkId, uint16_t transportStreamId, uint16_t serviceId,
                                        uint8_t kind);
    int listExtensions(uint8_t tableId, uint16_t* out, int max, int* count);
    EitTableWalk* eitTables();
    // End of input: the EIT present/following tables that still lack one of their two sections
    // are offered to their listeners as held (clock: see SectionCollector::offerHeld); the number
    // offered.
    int offerHeld(const StreamClock* clock, const std::function<bool()>& stopped = {});
    // The clock that places the sections in the stream, for the EIT collector (null: none).
    void setStreamClock(const StreamClock* clock);
    // Every collector of an input forgets its sub-tables (the PAT, CAT, PMT, NIT, SDT, BAT, TDT,
    // TOT, AIT, RCT and EIT collectors; the collectors of 0xD1 and 0xD2 keep theirs); 0.
    int resetAll();

    // Every sub-table of the input whose version came again in another number of sections, by
    // table_id and then key.
    std::vector<SectionCountChanges> sectionCountChanges() const;
    // Every sub-table of the input whose content changed under one version_number, the same way.
    std::vector<ContentChanges> contentChanges() const;

    SectionCollector* collectorFor(uint8_t tableId) const;
    StreamTimeHolder& streamTime() { return streamTime_; }
    // What the collectors tell of every section they store (the sections list of the scan).
    const SectionRecordHook* recordHook() const { return &recordHook_; }
    const TableBuildContext& buildContext() const { return context_; }
    // Where the collectors' section copies come from: the memory pool given (the heap without one).
    SectionCopies& poolCopies() { return poolCopies_; }

private:
    PoolCopies poolCopies_;
    SectionRecordHook recordHook_;
    StreamTimeHolder streamTime_;
    TableBuildContext context_;
    const StreamClock* clock_ = nullptr;
    std::vector<std::unique_ptr<SectionCollector>> owned_;
    // By table_id 0x00-0xFE; 0xFF is never routed.
    std::array<SectionCollector*, 255> collectors_{};
};

}  // namespace orv
