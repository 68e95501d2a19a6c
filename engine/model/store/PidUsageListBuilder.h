#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "engine/core/engine/WorkAfterAbort.h"
#include "engine/model/classify/PidDescriber.h"
#include "engine/model/store/ModelBuilder.h"
#include "engine/model/store/PidUsageMap.h"

namespace orv {

class DescriptorIterator;
class PmtStream;

// Builds the PID usage map of an input from the kept tables: table records for the PIDs of the
// PAT, CAT, NIT, SDT, BAT, TDT/TOT and of every PMT the PAT names, EMM records for the CA PIDs of
// the CAT, and program records for what each PMT lists (its ECM PIDs, elementary streams and PCR
// PID), one per PID and use, merged over the programs that list the PID for that use: each use is
// worded as its program words it ("Program 3 PCR PID"), or, of several programs, as they share it
// ("Shared (2) MPEG-1 Audio Stream").
class PidUsageListBuilder : public ModelBuilder {
public:
    PidUsageListBuilder();
    ~PidUsageListBuilder() override;

    // Frees every record of the current map.
    void reset() override;
    // Asked before each program of a PAT (borrowed; null: every program is added).
    void setWork(WorkAfterAbort* work) { work_ = work; }
    void addPat(const PatTable* pat) override;
    void addCat(const CatTable* cat) override;
    // The transport_stream_id is not used.
    void addPmt(uint16_t transportStreamId, const PmtTable* pmt) override;
    void addSdt(const SdtTable* sdt) override;
    void addNit(const NitTable* nit) override;
    void addBat(const BatTable* bat) override;
    void addTimeTable(const TdtTotTable* table) override;
    // The map built so far, now the caller's; the builder starts a new empty one.
    virtual std::unique_ptr<PidUsageMap> takeMap();

private:
    enum class TableKind { Pmt, Table, Emm };
    void addTableRecord(uint16_t pid, TableKind kind, const char* label);
    // The record of an SI table's own PID, once per PID and table_id: a stream may carry thousands
    // of tables of one table_id on one PID (a bouquet_id running through its values), and their
    // records would all say the same.
    void addSiTableRecord(uint16_t pid, uint8_t tableId, const char* label);
    // One program's use of a PID, as the describer words it for that program alone ("Program 5
    // MPEG-1 Audio Stream"): merged with the same use of the PID by other programs.
    void addProgramRecord(uint16_t pid, uint16_t programNumber, uint8_t version, bool isPcr, const char* text);
    // The same, with the program's owner words ("Program 5 ") made once for its PMT; true when
    // the words began with them.
    bool addWords(uint16_t pid, uint16_t programNumber, uint8_t version, bool isPcr, std::string_view words,
                  std::string_view owner);
    static std::string ownerOf(uint16_t programNumber);
    // The same, of a use worded without its owner ("MPEG-1 Audio Stream"); owned: the program's
    // words began with their owner (else they are the use as they stand).
    void addUse(uint16_t pid, uint16_t programNumber, uint8_t version, bool isPcr, std::string use, bool owned);
    // The label of each use several programs share ("Shared (3) MPEG-1 Audio Stream"), once they
    // have all been added.
    void labelSharedUses();
    // The record of one elementary stream: described once for each PID, PCR role, stream_type and
    // ES_info, however many programs list it so (a multiplex of thousands of programs names the
    // same few kinds of component on its PIDs again and again).
    void addStream(uint16_t programNumber, uint8_t version, bool isPcr, PmtStream* stream, std::string_view owner);
    // ECM records for the CA descriptors of one walk.
    void addEcms(DescriptorIterator* caDescriptors, uint16_t programNumber, uint8_t version, std::string_view owner);

    std::unique_ptr<PidUsageMap> map_;
    // Of each PID and use (the words after the program's), the record of the programs that list
    // it so (it stands beside the PID's table records and its other uses).
    struct ProgramUse {
        PidUsageRecord* record = nullptr;
        // The program that listed it last: a program lists a PID once for a use, however often
        // its loops name it (its PMT comes whole, before the next program's).
        uint16_t lastProgram = 0;
        // How many programs listed it when the last of them whose words began with their owner
        // came (up to 1: the label its first program gave it stays).
        uint32_t sharedBy = 0;
    };
    std::map<std::pair<uint16_t, std::string>, ProgramUse> programRecords_;
    // The (PID, table_id) of the SI tables' records in the map.
    std::set<std::pair<uint16_t, uint8_t>> siTableRecords_;
    // The use each described stream was worded as (without its owner), by PID, PCR role,
    // stream_type and ES_info bytes.
    std::unordered_map<std::string, std::string> describedUses_;
    // The use each CA system's ECMs were worded as (without their owner).
    std::unordered_map<uint16_t, std::string> describedEcms_;
    PidDescriber describer_;
    WorkAfterAbort* work_ = nullptr;
};

std::unique_ptr<PidUsageListBuilder> newPidUsageListBuilder();

}  // namespace orv
