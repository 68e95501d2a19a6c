#pragma once

#include <algorithm>
#include <array>
#include <memory>
#include <span>
#include <vector>

#include "engine/si/descriptors/DescriptorLoop.h"
#include "engine/si/tables/SectionSet.h"
#include "engine/si/tables/TableCache.h"
#include "engine/si/tables/TableObject.h"

namespace orv {

class PmtTable;

// One elementary stream entry of a PMT, filled by the stream loop and by findStreamByComponentTag.
class PmtStream {
public:
    // The table's program_number.
    uint16_t getProgramNumber() const;
    // component_tag of the entry's first stream_identifier_descriptor (0x52); -1 without one.
    int getComponentTag() const { return hasComponentTag_ ? componentTag_ : -1; }
    uint8_t getStreamType() const { return streamType_; }
    uint16_t getElementaryPid() const { return elementaryPid_; }
    uint16_t getEsInfoLength() const { return esInfoLength_; }
    // The entry's ES_info bytes (its descriptors, without the length field), as far as the section
    // holds them.
    std::span<const uint8_t> getEsInfo() const;
    // Every descriptor of the entry's ES_info (every specifier the receiver profile knows); null
    // when ES_info_length is below 2.
    DescriptorIterator* getDescriptors();
    DescriptorIterator* getDescriptorsByTag(int tag, int extensionTag);
    DescriptorIterator* findDescriptors(int64_t privateDataSpecifier, int tag, int extensionTag);

private:
    friend class PmtTable;

    PmtTable* table_ = nullptr;
    uint8_t streamType_ = 0;
    uint16_t elementaryPid_ = 0;
    bool hasComponentTag_ = false;
    uint8_t componentTag_ = 0;
    uint16_t esInfoLength_ = 0;
    uint32_t esInfoPosition_ = 0;  // offset of the ES_info_length field in the ES loop
    DescriptorIterator iterator_;
};

// The program map table of one program (table_id 0x02). Works out, when it is built, whether the
// program is scrambled, has an RCT, AIT PIDs, an interactive application or metadata.
class PmtTable : public SectionTable, private EntryReader<PmtStream> {
public:
    static constexpr size_t kMaxAitPids = 3;

    PmtTable(const SectionSet& sections, TableCache* cache);
    PmtTable(const PmtTable& other);

    // A copy with its own parser and loop; the SI cache is shared.
    std::unique_ptr<TableObject> clone() const override;
    // Same program_number, PCR_PID, section count and program_info, and the same non-empty ES
    // loop byte for byte (version_number is not compared).
    bool equals(const TableObject* other) const override;
    bool sameContent(const TableObject& other) const override;

    uint16_t getProgramNumber() const { return programNumber_; }
    uint16_t getPcrPid() const { return pcrPid_; }
    // A CA descriptor is in the program_info or in an ES_info.
    bool isScrambled() const { return scrambled_; }
    // A stream of type 0x0A to 0x0D carries data_broadcast_id 0x0106, 0x00F0 or 0x0123.
    bool hasInteractiveApp() const { return interactiveApp_; }
    // A stream of type 0x05 carries a related_content_descriptor (0x74).
    bool hasRct() const { return hasRct_; }
    uint16_t getRctPid() const { return rctPid_; }
    // Streams of type 0x05 with an application_signalling_descriptor (0x6F), up to 3.
    uint8_t getAitPidCount() const { return static_cast<uint8_t>(std::min(aitPids_.size(), kMaxAitPids)); }
    uint16_t getAitPid(size_t index) const { return index < getAitPidCount() ? aitPids_[index] : 0; }
    // Every such PID, each once, in ES loop order (an HbbTV AIT beside an MHP one, and more).
    std::span<const uint16_t> getAitPids() const { return aitPids_; }
    // A stream of type 0x0A to 0x0D carries a metadata_descriptor (0x26).
    bool hasMetadata() const { return metadata_; }
    uint16_t getProgramInfoLength() const { return programInfoLength_; }

    // The program_info descriptors; null when program_info_length is below 2.
    DescriptorIterator* getProgramDescriptors();
    DescriptorIterator* getProgramDescriptorsByTag(int tag, int extensionTag);
    DescriptorIterator* findProgramDescriptors(int64_t privateDataSpecifier, int tag, int extensionTag);

    uint16_t getStreamCount() const { return streamCount_; }
    EntryIterator<PmtStream>* getStreamLoop();
    // The first entry that carries a stream_identifier_descriptor with this component_tag; null
    // when none does. Independent of the stream loop's position.
    PmtStream* findStreamByComponentTag(uint8_t componentTag);

    // The program's RCT: a request to the SI cache (0x76, program_number, RCT PID), or null
    // without an RCT (or a cache).
    TableRequest* requestRct(uint16_t mode, TableSink* sink, void* sinkArg);
    const RingEntry* getRct(uint16_t mode);
    // The AIT on the first AIT PID (0x74, every sub-table), or null without one.
    TableRequest* requestAit(uint16_t mode, TableSink* sink, void* sinkArg);
    // The AIT on one of the AIT PIDs; null when the PID is not one of them (or without a cache).
    TableRequest* requestAitOn(uint16_t aitPid, uint16_t mode, TableSink* sink, void* sinkArg);

private:
    friend class PmtStream;

    void addSection(std::span<const uint8_t> section);
    void summarise();
    PmtStream* readEntryAt(uint32_t& position) override;
    // The ES_info loop of the entry whose ES_info_length field is at `position` (field included).
    std::span<const uint8_t> esInfoAt(uint32_t position) const;
    // Number of descriptors with `tag` in the ES_info at `position`.
    uint32_t countInEntry(uint32_t position, int tag);

    TableCache* cache_;
    std::unique_ptr<DescriptorLoop> loop_;
    DescriptorIterator programIterator_;
    EntryIterator<PmtStream> streams_;
    PmtStream stream_;

    uint16_t programNumber_ = 0;
    uint16_t pcrPid_ = 0;
    bool scrambled_ = false;
    bool hasRct_ = false;
    uint16_t rctPid_ = 0;
    std::vector<uint16_t> aitPids_;
    bool interactiveApp_ = false;
    bool metadata_ = false;
    uint16_t streamCount_ = 0;
    uint16_t programInfoLength_ = 0;
    std::vector<uint8_t> programInfo_;  // program_info with its 2-byte length field in front
    std::vector<uint8_t> esLoop_;       // the ES loops of all sections one after another
};

std::unique_ptr<PmtTable> newPmtTable(const SectionSet& sections, TableCache* cache);

}  // namespace orv
