/*
 * Turns the callbacks of a scan into comparable text. A table callback hands its table and a
 * lambda to call(), which writes the common head of the line, lets the lambda append that kind's
 * fields and stores the line through note(); reset, input, end and finish go to note() directly.
 * The PAT and PMT lambdas also fill pats and pmts before their line is stored. Nothing is cleared
 * between scans, so a test that reuses a listener cuts out one scan by the number of lines before
 * it.
 */
#pragma once

// A table listener that writes down every call a scan makes to it, one line per call with the
// table's key fields, so that two scans can be compared call by call; the PATs and PMTs are also
// kept in a form the checks can read.

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "engine/core/scan/SITableListener.h"
#include "engine/si/tables/AitTable.h"
#include "engine/si/tables/CatTable.h"
#include "engine/si/tables/EitTable.h"
#include "engine/si/tables/NitTable.h"
#include "engine/si/tables/PatTable.h"
#include "engine/si/tables/PmtTable.h"
#include "engine/si/tables/RctTable.h"
#include "engine/si/tables/SdtTable.h"
#include "engine/si/tables/TdtTotTable.h"
#include "support/PsiProbe.h"

namespace orv::test {

struct RecordedPat {
    uint16_t transportStreamId = 0;
    uint8_t version = 0;
    std::vector<ProbedPatEntry> entries;
};

class RecordingTableListener final : public SITableListener {
public:
    // delay: how long each table call keeps the calling thread (a slow consumer).
    explicit RecordingTableListener(std::chrono::milliseconds delay = std::chrono::milliseconds(0)) : delay_(delay) {}

    int reset() override { return note("reset"); }
    // The name is left out, so scans of differently named files give different lines only if their
    // tables differ.
    int onInput(const char*) override { return note("input"); }
    int onEnd() override { return note("end"); }
    int finish() override { return note("finish"); }
    // Leaves no line, so "finish" can be checked as the last call.
    int release() override { return 0; }

    int onPAT(PatTable* pat) override
    {
        return call("PAT", pat, [this](std::ostream& line, PatTable& t) {
            RecordedPat record{t.getTransportStreamId(), t.getVersionNumber(), {}};
            line << " ts " << record.transportStreamId << " programs";
            EntryIterator<PatProgram>* loop = t.getProgramLoop();
            // A missing loop or a null entry adds nothing: the line then ends at "programs" and
            // the PAT is still recorded.
            while (loop != nullptr && loop->hasNext()) {
                if (const PatProgram* entry = loop->next()) {
                    // Kept in loop order; program 1 on PID 0x0100 is written as " 1:256".
                    record.entries.push_back({entry->getProgramNumber(), entry->getPid()});
                    line << ' ' << entry->getProgramNumber() << ':' << entry->getPid();
                }
            }
            // Must be released before the lambda returns: call() then runs note(), which takes the
            // same non-recursive mutex.
            std::lock_guard<std::mutex> guard(lock_);
            pats.push_back(std::move(record));
        });
    }
    int onCAT(CatTable* cat) override
    {
        // Only the length is written, so CATs whose descriptors differ but are equally long give
        // the same line under equal header fields.
        return call("CAT", cat, [](std::ostream& line, CatTable& t) { line << " bytes " << t.getDescriptorBytes().size(); });
    }
    int onPMT(PmtTable* pmt) override
    {
        return call("PMT", pmt, [this](std::ostream& line, PmtTable& t) {
            line << " program " << t.getProgramNumber() << " pcr " << t.getPcrPid() << " streams";
            EntryIterator<PmtStream>* loop = t.getStreamLoop();
            while (loop != nullptr && loop->hasNext())
                if (const PmtStream* stream = loop->next())
                    line << ' ' << int(stream->getStreamType()) << ':' << stream->getElementaryPid();
            std::lock_guard<std::mutex> guard(lock_);
            // Counts deliveries, not programs: a repeated or new version of a PMT raises the same
            // entry.
            ++pmts[t.getProgramNumber()];
        });
    }
    int onSDT(SdtTable* sdt) override
    {
        return call("SDT", sdt, [](std::ostream& line, SdtTable& t) {
            line << " ts " << t.getTransportStreamId() << " services " << t.getServiceCount();
        });
    }
    int onNIT(NitTable* nit) override
    {
        return call("NIT", nit, [](std::ostream& line, NitTable& t) {
            line << " network " << t.getNetworkId() << " streams " << t.getTransportStreamCount();
        });
    }
    int onBAT(BatTable* bat) override
    {
        return call("BAT", bat, [](std::ostream& line, BatTable& t) {
            line << " bouquet " << t.getBouquetId() << " streams " << t.getTransportStreamCount();
        });
    }
    int onRCT(RctTable* rct) override
    {
        return call("RCT", rct, [](std::ostream& line, RctTable& t) {
            line << " program " << t.getProgramNumber() << " links " << int(t.getLinkCount());
        });
    }
    int onEIT(EitTable* eit) override
    {
        return call("EIT", eit, [](std::ostream& line, EitTable& t) {
            line << (t.isSchedule() ? " schedule" : " pf") << (t.isActual() ? " actual" : " other") << " service "
                 << t.getOriginalNetworkId() << '/' << t.getTransportStreamId() << '/' << t.getServiceId() << " events "
                 << t.getEventTotal();
        });
    }
    int onTimeTable(TdtTotTable* time) override
    {
        return call("TIME", time, [](std::ostream& line, TdtTotTable& t) {
            // Written in decimal: 112 for a TDT (0x70), 115 for a TOT (0x73).
            line << " tid " << int(t.getTableId()) << " utc " << t.getUtcSeconds();
        });
    }
    int onAIT(AitTable* ait) override
    {
        return call("AIT", ait, [](std::ostream& line, AitTable& t) {
            line << " type " << t.getApplicationType() << " applications " << t.getApplicationCount();
        });
    }

    // Every call, in order.
    std::vector<std::string> calls() const
    {
        // The copy is made under the lock, so the caller's list stays as it is while later calls
        // are added.
        std::lock_guard<std::mutex> guard(lock_);
        return calls_;
    }
    // The PATs in order, and the PMT deliveries by program_number. Read after the scan.
    std::vector<RecordedPat> pats;
    std::map<uint16_t, int> pmts;

private:
    // One line for a table call: the kind, the section header's key fields for tables built from
    // sections, and the fields the caller adds; then the delay.
    template <class Table, class Fields>
    int call(const char* kind, Table* t, Fields&& fields)
    {
        std::ostringstream line;
        line << kind;
        // A null table still leaves a line, such as "PAT (none)", but the lambda is skipped, so
        // pats and pmts stay unchanged.
        if (t == nullptr) {
            line << " (none)";
        } else {
            // Decided at compile time, so a table type outside SectionTable needs none of these
            // getters.
            if constexpr (std::is_base_of_v<SectionTable, Table>)
                line << " tid " << int(t->getTableId()) << " v " << int(t->getVersionNumber()) << " sections "
                     << t->getSectionCount() << '/' << t->getExpectedSectionCount();
            fields(line, *t);
        }
        note(line.str());
        // Sleeps after the line is stored and with the lock free, so a slow consumer does not
        // block calls().
        if (delay_.count() > 0)
            std::this_thread::sleep_for(delay_);
        return 0;
    }
    int note(const std::string& what)
    {
        std::lock_guard<std::mutex> guard(lock_);
        calls_.push_back(what);
        return 0;
    }

    const std::chrono::milliseconds delay_;
    // Guards calls_ and the writes to pats and pmts; mutable because calls() is const.
    mutable std::mutex lock_;
    std::vector<std::string> calls_;
};

}  // namespace orv::test
