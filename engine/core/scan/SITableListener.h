#pragma once

namespace orv {

class PatTable;
class CatTable;
class PmtTable;
class SdtTable;
class NitTable;
class BatTable;
class RctTable;
class EitTable;
class TdtTotTable;
class AitTable;

// A consumer of the tables of a scan: the SI report coordinator first, the SI tree report second.
//
// Threads: reset and finish run on the caller's scan thread; onInput, onEnd and the EIT schedule
// tables delivered at the end of an input on "ScanRunner"; every other table event on "Searcher",
// which starts after onInput and is joined before the end-of-input EITs and onEnd. A listener is
// therefore never entered by two threads at once and needs no lock of its own.
//
// A table handed in belongs to the searcher, which releases it after the last listener returns;
// a listener that keeps a table keeps a clone. Results are ignored by the engine.
class SITableListener {
public:
    virtual ~SITableListener() = default;

    // At the start of every scan, before the disk-space check.
    virtual int reset() = 0;
    // An input starts: its file path as the tuner reports it ("Unknown" when it has none).
    virtual int onInput(const char* name) = 0;
    // The input ended: the "Searcher" thread is joined, the EIT schedules delivered and the
    // progress marked saving.
    virtual int onEnd() = 0;
    virtual int onPAT(PatTable* pat) = 0;
    virtual int onCAT(CatTable* cat) = 0;
    virtual int onPMT(PmtTable* pmt) = 0;
    // SDT actual and SDT other.
    virtual int onSDT(SdtTable* sdt) = 0;
    // NIT actual and NIT other.
    virtual int onNIT(NitTable* nit) = 0;
    virtual int onBAT(BatTable* bat) = 0;
    virtual int onRCT(RctTable* rct) = 0;
    // EIT present/following during the input, EIT schedules at its end; only for services the
    // scan's service filter accepts.
    virtual int onEIT(EitTable* eit) = 0;
    // TDT or TOT.
    virtual int onTimeTable(TdtTotTable* table) = 0;
    virtual int onAIT(AitTable* ait) = 0;
    // After the scan progress is completed.
    virtual int finish() = 0;
    // Not called by the engine.
    virtual int release() = 0;
};

}  // namespace orv
