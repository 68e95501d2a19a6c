#pragma once

// A scan's table listener that stores every table in an SI table store as the SI report
// coordinator does; what a test looks at is built from the store when the input ends.

#include <memory>

#include "engine/core/scan/SITableListener.h"
#include "engine/model/store/SITableStore.h"

namespace orv::test {

class StoreListener : public SITableListener {
public:
    int reset() override { return 0; }
    int onInput(const char* name) override { return store->onInput(name); }
    int onEnd() override
    {
        inputEnded();
        return 0;
    }
    int onPAT(PatTable* t) override { return store->storePat(t), 0; }
    int onCAT(CatTable* t) override { return store->storeCat(t), 0; }
    int onPMT(PmtTable* t) override { return store->storePmt(t), 0; }
    int onSDT(SdtTable* t) override { return store->storeSdt(t), 0; }
    int onNIT(NitTable* t) override { return store->storeNit(t), 0; }
    int onBAT(BatTable* t) override { return store->storeBat(t), 0; }
    int onRCT(RctTable* t) override { return store->storeRct(t), 0; }
    int onEIT(EitTable* t) override
    {
        ++eitCount;
        return store->storeEit(t), 0;
    }
    int onTimeTable(TdtTotTable* t) override { return store->storeTimeTable(t), 0; }
    int onAIT(AitTable*) override { return 0; }
    int finish() override { return 0; }
    int release() override { return 0; }

    std::unique_ptr<SITableStore> store = newSITableStore(nullptr);
    int eitCount = 0;

protected:
    // The input ended; the store still holds its tables.
    virtual void inputEnded() = 0;
};

}  // namespace orv::test
