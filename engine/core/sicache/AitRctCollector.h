#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "engine/core/sicache/CollectedSectionSet.h"
#include "engine/core/sicache/ListenerLists.h"
#include "engine/core/sicache/SectionCollector.h"
#include "engine/core/sicache/TableFactory.h"

namespace orv {

class SectionCopies;

// The collector of the AIT (0x74) or of the RCT (0x76): several PIDs carry sub-tables with the
// same extension, so sub-tables are keyed by PID as well: (PID << 16) | low, where low is 0xFFFF
// for RCT sections with private_indicator 1 (all of one PID form one sub-table) and the
// table_id_extension otherwise.
class AitRctCollector final : public SectionCollector {
public:
    static constexpr uint16_t kPrivateLow = 0xFFFF;

    // copies borrowed; recordHook may be null; context is copied (its pointers are borrowed).
    AitRctCollector(SectionCopies& copies, const SectionRecordHook* recordHook, const TableBuildContext& context);
    ~AitRctCollector() override;

    static uint32_t keyOf(uint16_t pid, uint8_t tableId, uint16_t extension, uint8_t privateIndicator);

    int addListener(PendingTableListener* listener) override { return lists_.add(listener); }
    int removeListener(PendingTableListener* listener) override { return lists_.remove(listener); }
    // -1 (the section is the collector's).
    int addSection(const RoutedSection& section) override;
    int reset() override;
    int dropSubTable(uint32_t key) override;
    // The sub-table of the last PID with this extension (any of its sub-tables for -1) is complete.
    bool hasTable(uint8_t tableId, int32_t extension) override;
    // The AIT or RCT of the last PID: the sub-table of 0xFFFF when flag is 1, else of the
    // extension (the first complete one for -1).
    std::unique_ptr<TableObject> getTable(int32_t extension, uint8_t flag) override;
    // The same on the given PID (the last PID's for 0x1FFF or more): what a request for one PID
    // gets, whichever PID was routed last.
    bool hasTableOnPid(uint8_t tableId, int32_t extension, uint16_t pid) override;
    std::unique_ptr<TableObject> getTableOnPid(int32_t extension, uint8_t flag, uint16_t pid) override;
    int listExtensions(uint8_t tableId, uint16_t* out, int max, int* count) override;
    // The sub-table of the extension on pid (the last PID's for 0x1FFF or more).
    int heldVersion(int32_t extension, uint16_t pid) override;
    void listSectionCountChanges(std::vector<SectionCountChanges>& into) const override;
    void listContentChanges(std::vector<ContentChanges>& into) const override;

    const CollectedSectionSet* findSet(uint32_t key) const;
    const ListenerLists& lists() const { return lists_; }

private:
    const CollectedSectionSet* setFor(int32_t extension, uint8_t flag, uint16_t pid) const;

    SectionCopies& copies_;
    const SectionRecordHook* recordHook_;
    TableBuildContext context_;
    ListenerLists lists_;
    CollectedSets sets_;
    uint8_t lastTableId_ = 0xFF;
    uint16_t lastPid_ = 0x1FFF;
    uint16_t lastExtension_ = 0x00FF;
    uint8_t lastPrivateIndicator_ = 0;
};

}  // namespace orv
