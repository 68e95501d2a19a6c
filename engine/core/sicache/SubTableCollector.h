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

// The generic collector of one table_id (PAT, CAT, PMT, NIT, SDT, BAT, the private lookup table):
// keeps each sub-table's sections, decides when it is complete or has a new version, tells its
// listeners, and builds table objects on demand.
//
// Sub-table key: the table_id_extension, except for the PAT, CAT, NIT actual and SDT actual,
// whose sections all form one sub-table (key kSingleKey) whatever their extension.
class SubTableCollector final : public SectionCollector {
public:
    static constexpr uint32_t kSingleKey = 0xFFFD;

    // copies borrowed; recordHook may be null; context is copied (its pointers are borrowed).
    SubTableCollector(SectionCopies& copies, const SectionRecordHook* recordHook, const TableBuildContext& context);
    ~SubTableCollector() override;

    // The key of a section of that table_id and extension.
    static uint32_t keyOf(uint8_t tableId, uint16_t tableIdExtension);
    // Whether all sections of the table_id form one sub-table.
    static bool isSingleSubTable(uint8_t tableId);

    int addListener(PendingTableListener* listener) override { return lists_.add(listener); }
    int removeListener(PendingTableListener* listener) override { return lists_.remove(listener); }
    int addSection(const RoutedSection& section) override;
    int reset() override;
    int dropSubTable(uint32_t key) override;
    bool hasTable(uint8_t tableId, int32_t extension) override;
    std::unique_ptr<TableObject> getTable(int32_t extension, uint8_t flag) override;
    int listExtensions(uint8_t tableId, uint16_t* out, int max, int* count) override;
    int heldVersion(int32_t extension, uint16_t pid) override;
    void listSectionCountChanges(std::vector<SectionCountChanges>& into) const override;
    void listContentChanges(std::vector<ContentChanges>& into) const override;

    // For tests and the SI cache: the set of a key, or null.
    const CollectedSectionSet* findSet(uint32_t key) const;
    // The SI cache tells a PMT's set where the PAT lists its program now.
    CollectedSectionSet* findSet(uint32_t key);
    const ListenerLists& lists() const { return lists_; }
    uint8_t lastTableId() const { return lastTableId_; }

private:
    // The key a caller's extension names: -1 is the one sub-table of the single-sub-table kinds
    // (else none, returned as false).
    bool keyFor(uint8_t tableId, int32_t extension, uint32_t& key) const;
    void notify(bool waiting, ListenerLists::Mark deliveredBefore = ListenerOrder::kEnd);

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
