/*
 * Lets a test drive stream code and then inspect what came out, with no real output or SI cache
 * behind it. The sink gathers everything written to it under a mutex, so a test can read a copy
 * while another thread may still be writing. The database answers each table lookup with null and
 * keeps only the country and language values set on it, in call order and without a lock.
 */
#pragma once

// Shared by the tests of the stream-handler factory, the PID-list handler and the hidden-PID
// tracker: a filter facility over a demultiplexer that the test feeds itself, a packet sink that
// records what it is given, and an SI database that records the receiver-profile settings.

#include <atomic>
#include <mutex>
#include <vector>

#include "core/filters/FilterTestKit.h"
#include "engine/core/filters/FilterFacility.h"
#include "engine/core/runtime/MemoryPool.h"
#include "engine/core/sicache/SIDatabase.h"
#include "engine/core/streams/StreamHandlers.h"

namespace orv::test {

struct FacilityRoad : FilterPipeline {
    // The base part is built before this member and destroyed after it, so the pipeline outlives
    // the facility that works over it. The pool is handed over as a unique_ptr, so the test keeps
    // no handle to it.
    FilterFacility facility{std::make_unique<MemoryPool>("davic", FilterFacility::kPoolBudget), manager, deferred};
};

// Keeps the bytes written and whether a write came after close.
class RecordingPacketSink final : public PacketSink {
public:
    // A write after close is still stored and still returns 0, so writeAfterClose is the only sign
    // of it. Writes are joined end to end: two of 188 bytes leave 376 in data, with no mark
    // between them.
    int write(const uint8_t* bytes, size_t length) override
    {
        std::lock_guard lock(mutex);
        if (closed)
            writeAfterClose = true;
        data.insert(data.end(), bytes, bytes + length);
        return 0;
    }
    // Repeated closes succeed too; a second one leaves closed true and takes closes to 2.
    int close() override
    {
        std::lock_guard lock(mutex);
        closed = true;
        ++closes;
        return 0;
    }
    // Returns a copy made under the lock. The mutex is not recursive, so a caller already holding
    // it must read data directly instead.
    std::vector<uint8_t> bytes()
    {
        std::lock_guard lock(mutex);
        return data;
    }
    std::mutex mutex;
    std::vector<uint8_t> data;
    bool closed = false;
    bool writeAfterClose = false;
    int closes = 0;
};

class ProfileRecordingDatabase final : public SIDatabase {
public:
    TableRequest* requestPat(uint16_t, TableSink*, void*) override { return nullptr; }
    TableRequest* requestPmt(uint16_t, uint16_t, TableSink*, void*) override { return nullptr; }
    TableRequest* requestCat(uint16_t, TableSink*, void*) override { return nullptr; }
    TableRequest* requestTdt(uint16_t, TableSink*, void*) override { return nullptr; }
    TableRequest* requestTot(uint16_t, TableSink*, void*) override { return nullptr; }
    TableRequest* requestSdtActual(uint16_t, TableSink*, void*) override { return nullptr; }
    TableRequest* requestSdtOther(int32_t, uint16_t, TableSink*, void*) override { return nullptr; }
    TableRequest* requestNitActual(uint16_t, TableSink*, void*) override { return nullptr; }
    TableRequest* requestNitOther(int32_t, uint16_t, TableSink*, void*) override { return nullptr; }
    TableRequest* requestBat(uint16_t, uint16_t, TableSink*, void*) override { return nullptr; }
    TableRequest* requestBats(int32_t, uint16_t, TableSink*, void*) override { return nullptr; }
    const RingEntry* getPat(uint16_t) override { return nullptr; }
    const RingEntry* getPmt(uint16_t, uint16_t) override { return nullptr; }
    const RingEntry* getCat(uint16_t) override { return nullptr; }
    const RingEntry* getTdt(uint16_t) override { return nullptr; }
    const RingEntry* getTot(uint16_t) override { return nullptr; }
    const RingEntry* getSdtActual(uint16_t) override { return nullptr; }
    const RingEntry* getNitActual(uint16_t) override { return nullptr; }
    const RingEntry* getBat(uint16_t, uint16_t) override { return nullptr; }
    const RingEntry* getSdtOther(uint16_t, uint16_t) override { return nullptr; }
    EitTable* findEitKind2(uint16_t, uint16_t, uint16_t, uint16_t) override { return nullptr; }
    EitTable* findEitKind0(uint16_t, uint16_t, uint16_t, uint16_t) override { return nullptr; }
    EitTable* findEitKind1(uint16_t, uint16_t, uint16_t, uint16_t) override { return nullptr; }
    EitTableWalk* eitTables() override { return nullptr; }
    // Returns -1 and leaves the caller's array and count untouched.
    int listBouquetIds(uint16_t*, int, int*) override { return -1; }
    int setProfile(uint32_t) override { return 0; }
    int setCountry(uint32_t value) override
    {
        countries.push_back(value);
        return 0;
    }
    int setLanguage(uint32_t value) override
    {
        languages.push_back(value);
        return 0;
    }
    int setPrivateSi(uint32_t) override { return 0; }
    int clearPrivateSi() override { return 0; }
    int setEitSchedule(uint8_t) override { return 0; }
    int drain() override { return -1; }

    // One entry per setCountry call, repeats included, so the size also counts the calls.
    std::vector<uint32_t> countries;
    std::vector<uint32_t> languages;
};

}  // namespace orv::test
