#pragma once

#include <memory>
#include <span>
#include <vector>

#include "engine/si/descriptors/DescriptorLoop.h"
#include "engine/si/tables/SectionSet.h"
#include "engine/si/tables/TableCache.h"
#include "engine/si/tables/TableObject.h"

namespace orv {

class DvbString;
class StreamTimeHolder;
class TransportStreamTable;

// One transport stream of a NIT or a BAT, filled by the transport stream loop and by
// findTransportStream.
class TransportStreamEntry {
public:
    // The table's network_id on a NIT; -1 on a BAT.
    int32_t getNetworkId() const;
    // The table's bouquet_id on a BAT; -1 on a NIT.
    int32_t getBouquetId() const;
    uint16_t getOriginalNetworkId() const { return originalNetworkId_; }
    uint16_t getTransportStreamId() const { return transportStreamId_; }
    int unsupported4() const { return -1; }
    uint16_t getTransportDescriptorsLength() const { return transportDescriptorsLength_; }

    // The transport descriptors (every specifier the receiver profile knows, or the one given);
    // null when the loop is shorter than 2 bytes, or for tag 0x7F without an extension tag.
    DescriptorIterator* getDescriptors();
    DescriptorIterator* getDescriptorsByTag(int tag, int extensionTag);
    DescriptorIterator* findDescriptors(int64_t privateDataSpecifier, int tag, int extensionTag);

private:
    friend class TransportStreamTable;

    TransportStreamTable* table_ = nullptr;
    uint16_t transportStreamId_ = 0;
    uint16_t originalNetworkId_ = 0;
    uint16_t transportDescriptorsLength_ = 0;
    uint32_t descriptorFieldPosition_ = 0;  // offset of the length field in the table's loop
    DescriptorIterator iterator_;
};

// What the NIT and the BAT share: a first descriptor loop (network or bouquet descriptors) and a
// transport stream loop. Both loops are kept whole over every section of the sub-table; the
// transport stream count always equals the entries the loop hands out.
class TransportStreamTable : public SectionTable, private EntryReader<TransportStreamEntry> {
public:

    // network_id (NIT) or bouquet_id (BAT) of the last section parsed.
    uint16_t getTableIdExtension() const { return tableIdExtension_; }
    uint16_t getTransportStreamCount() const { return transportStreamCount_; }
    EntryIterator<TransportStreamEntry>* getTransportStreamLoop();
    bool sameContent(const TableObject& other) const override;

protected:
    enum class Kind { Network, Bouquet };

    TransportStreamTable(const SectionSet& sections, TableCache* cache, Kind kind);
    TransportStreamTable(const TransportStreamTable& other);

    // The first entry with that transport_stream_id whose original_network_id matches; on a NIT an
    // original_network_id of 0 matches any. Restarts and moves the transport stream loop.
    TransportStreamEntry* findEntry(uint16_t originalNetworkId, uint16_t transportStreamId);
    // The name of the first descriptor with `tag` among the first-loop descriptors, through the
    // accessor's getter.
    template <class Name>
    DvbString* firstLoopName(int tag, DvbString* (Name::*getName)() const)
    {
        auto* name = static_cast<Name*>(firstLoopDescriptor(tag));
        return name != nullptr ? (name->*getName)() : nullptr;
    }
    DescriptorIterator* findFirstLoopDescriptors(int64_t privateDataSpecifier, int tag, int extensionTag);

private:
    friend class TransportStreamEntry;

    void addSection(std::span<const uint8_t> section);
    void countTransportStreams();
    TransportStreamEntry* readEntryAt(uint32_t& position) override;
    std::span<const uint8_t> fieldAt(uint32_t position) const;
    DescriptorAccessor* firstLoopDescriptor(int tag);

    Kind kind_;
    TableCache* cache_;
    std::unique_ptr<DescriptorLoop> loop_;
    DescriptorIterator firstLoopIterator_;
    EntryIterator<TransportStreamEntry> transportStreams_;
    TransportStreamEntry entry_;

    uint16_t tableIdExtension_ = 0;
    uint16_t transportStreamCount_ = 0;
    int64_t keptEntries_ = 0;               // while sections are added
    std::vector<uint8_t> firstLoop_;        // the first-loop descriptors, without length fields
    std::vector<uint8_t> transportStreamLoop_;  // the loops of all sections one after another
};

// The network information table, actual (0x40) or other (0x41).
class NitTable : public TransportStreamTable {
public:
    NitTable(const SectionSet& sections, TableCache* cache, const StreamTimeHolder* streamTime);
    NitTable(const NitTable& other) = default;

    // A copy with its own parser and loop, and the same stream time.
    std::unique_ptr<TableObject> clone() const override;
    bool equals(const TableObject*) const override { return false; }

    // The UTC time of the latest TDT or TOT when the table was built, in seconds since
    // 2000-01-01 00:00:00; 0 when there was none.
    uint32_t getStreamTime() const { return streamTime_; }
    uint16_t getNetworkId() const { return getTableIdExtension(); }
    // The text of the first network_name_descriptor (0x40) of the network descriptors; null
    // without one. Valid until the table's next text.
    DvbString* getNetworkName();
    DvbString* getNetworkName2() { return getNetworkName(); }
    // Original_network_id 0 finds the transport stream of any network.
    TransportStreamEntry* findTransportStream(uint16_t originalNetworkId, uint16_t transportStreamId)
    {
        return findEntry(originalNetworkId, transportStreamId);
    }
    int unsupported18() const { return -1; }
    DescriptorIterator* getNetworkDescriptors();
    DescriptorIterator* getNetworkDescriptorsByTag(int tag, int extensionTag);
    DescriptorIterator* findNetworkDescriptors(int64_t privateDataSpecifier, int tag, int extensionTag);

private:
    uint32_t streamTime_;
};

// The bouquet association table (0x4A).
class BatTable : public TransportStreamTable {
public:
    BatTable(const SectionSet& sections, TableCache* cache);
    BatTable(const BatTable& other) = default;

    std::unique_ptr<TableObject> clone() const override;
    bool equals(const TableObject*) const override { return false; }

    uint16_t getBouquetId() const { return getTableIdExtension(); }
    // The text of the first bouquet_name_descriptor (0x47); null without one.
    DvbString* getBouquetName();
    int reserved13() const { return 0; }
    // Both identifiers must match (0 is an identifier like any other here).
    TransportStreamEntry* findTransportStream(uint16_t originalNetworkId, uint16_t transportStreamId)
    {
        return findEntry(originalNetworkId, transportStreamId);
    }
    int unsupported17() const { return -1; }
    DescriptorIterator* getBouquetDescriptors();
    DescriptorIterator* getBouquetDescriptorsByTag(int tag, int extensionTag);
};

std::unique_ptr<NitTable> newNitTable(const SectionSet& sections, TableCache* cache,
                                      const StreamTimeHolder* streamTime);
std::unique_ptr<BatTable> newBatTable(const SectionSet& sections, TableCache* cache);

}  // namespace orv
