#pragma once

#include <cstdint>
#include <memory>

#include "engine/model/classify/PidDescriber.h"
#include "engine/model/store/ModelBuilder.h"
#include "engine/model/store/ProgramList.h"

namespace orv {

class DescriptorIterator;
class PidStatistics;

// Builds the program list of an input: one entry per kept PMT, in the order they are fed, named
// from the actual SDT's service of the program_number or numbered with the logical channel the
// actual NIT gives it, with one component per ECM PID, per elementary stream and for the PCR PID.
class ProgramListBuilder : public ModelBuilder {
public:
    // Programs a list holds at most.
    static constexpr std::size_t kMaxPrograms = 2047;

    // The statistics (borrowed, may be null) say which PIDs were seen scrambled.
    explicit ProgramListBuilder(const PidStatistics* pidStatistics);
    ~ProgramListBuilder() override;

    // Frees every entry of the current list and forgets the SDT and the NIT.
    void reset() override;
    void addPat(const PatTable*) override {}
    void addCat(const CatTable*) override {}
    // Appends the program's entry; transportStreamId selects the actual NIT's entry for the LCN.
    void addPmt(uint16_t transportStreamId, const PmtTable* pmt) override;
    // Remembers the SDT (the store hands over only the actual one); null changes nothing.
    void addSdt(const SdtTable* sdt) override;
    // Remembers the NIT likewise.
    void addNit(const NitTable* nit) override;
    void addBat(const BatTable*) override {}
    void addTimeTable(const TdtTotTable*) override {}
    // The list built so far, now the caller's; the builder starts a new empty one.
    virtual std::unique_ptr<ProgramList> takeList();

private:
    uint16_t logicalChannel(uint16_t transportStreamId, uint16_t programNumber) const;
    std::unique_ptr<ProgramEntry> makeEntry(PmtTable& pmt, uint16_t channel);
    // ECM components for the CA descriptors of one walk, unless their PID is a component already.
    void addEcms(ProgramEntry& entry, DescriptorIterator* caDescriptors);

    const PidStatistics* pidStatistics_;
    const SdtTable* sdt_ = nullptr;
    const NitTable* nit_ = nullptr;
    std::unique_ptr<ProgramList> list_;
    PidDescriber describer_;
};

std::unique_ptr<ProgramListBuilder> newProgramListBuilder(const PidStatistics* pidStatistics);

}  // namespace orv
