#pragma once

#include <memory>

namespace orv {

class FilterFacility;
class MemoryPool;
class PidFilterManager;
class Platform;
class SectionPacer;
class SectionRecordList;
class SICache;
class SiFilterOpener;
class WorkGate;
class SIDatabase;
class TsInputChain;

// The engine's filter layer and SI side, built once at start-up by the stream handler factory, in
// this order: the PID filter manager over the input chain's demultiplexer (its two dispatch
// threads start), the filter facility, the receiver profile set to profile 11 (every private data
// specifier), the memory pool "SIDatabase0" of 1 MiB that bounds the held sections of every table
// but the PMTs (the SI cache keeps those in its PMT store), and the SI
// database with its filter opener and SI cache (thread "SICache"); then the section pacer puts the
// demultiplexer, the filters and the cache in step. A part that cannot be made stays null, and so
// do the parts built on it.
class SiSide {
public:
    static constexpr uint32_t kPoolBytes = 0x100000;
    static constexpr uint32_t kEngineProfile = 11;

    SiSide(TsInputChain* inputChain, Platform* platform, SectionRecordList* records);
    ~SiSide();
    SiSide(const SiSide&) = delete;
    SiSide& operator=(const SiSide&) = delete;

    PidFilterManager* filterManager() { return manager_.get(); }
    FilterFacility* facility() { return facility_.get(); }
    MemoryPool* pool() { return pool_.get(); }
    SIDatabase* database() { return database_.get(); }
    // The database's SI cache and SI filter opener (null without one).
    SICache* cache() { return cache_; }
    SiFilterOpener* opener() { return opener_; }
    // Where the table consumer counts the tables it has still to handle (null without a pacer).
    WorkGate* tableWork();

private:
    std::unique_ptr<PidFilterManager> manager_;
    std::unique_ptr<FilterFacility> facility_;
    std::unique_ptr<MemoryPool> pool_;
    std::unique_ptr<SIDatabase> database_;
    SICache* cache_ = nullptr;          // the database's
    SiFilterOpener* opener_ = nullptr;  // the database's
    std::unique_ptr<SectionPacer> pacer_;
};

}  // namespace orv
