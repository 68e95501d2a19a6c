#pragma once

// A table listener that takes every call and does nothing: tests override the calls they watch.

#include "engine/core/scan/SITableListener.h"

namespace orv::test {

class IgnoringTableListener : public SITableListener {
public:
    int reset() override { return 0; }
    int onInput(const char*) override { return 0; }
    int onEnd() override { return 0; }
    int onPAT(PatTable*) override { return 0; }
    int onCAT(CatTable*) override { return 0; }
    int onPMT(PmtTable*) override { return 0; }
    int onSDT(SdtTable*) override { return 0; }
    int onNIT(NitTable*) override { return 0; }
    int onBAT(BatTable*) override { return 0; }
    int onRCT(RctTable*) override { return 0; }
    int onEIT(EitTable*) override { return 0; }
    int onTimeTable(TdtTotTable*) override { return 0; }
    int onAIT(AitTable*) override { return 0; }
    int finish() override { return 0; }
    int release() override { return 0; }
};

}  // namespace orv::test
