#pragma once

// What the desktop's tests scan with the real engine: a small generated multiplex, and views that
// hold the engine in the middle of a scan's save.

#include <chrono>
#include <string_view>

#include <QString>

#include "desktop/app/Form1.h"
#include "orvane/Views.h"
#include "support/SectionBuilder.h"
#include "support/Signal.h"
#include "support/TsBuilder.h"

namespace orv::test {

// A small multiplex written to path: program 1 sends its PCRs on 0x0101 every 40 ms, program 2
// sends `fewPcrs` PCRs on 0x0201 in the same 1.2 s; the PAT and both PMTs are repeated.
inline QString writeStream(const QString& path, int fewPcrs = 4)
{
    const Bytes patSection = pat(0x0001, {{1, 0x0100}, {2, 0x0200}});
    const Bytes pmt1 = pmt(1, 0x0101, {}, {{0x02, 0x0101}});
    const Bytes pmt2 = pmt(2, 0x0201, {}, {{0x02, 0x0201}});
    constexpr uint64_t k40ms = 27'000'000 / 25;
    TsBuilder ts;
    for (int i = 0; i < 30; ++i) {
        if (i % 5 == 0) {
            ts.section(0x0000, patSection).section(0x0100, pmt1).section(0x0200, pmt2);
        }
        ts.pcrPacket(0x0101, uint64_t(i) * k40ms);
        if (i < fewPcrs) {
            ts.pcrPacket(0x0201, uint64_t(i) * k40ms + 27'000);
        }
        ts.nullPackets(2);
    }
    ts.writeFile(path.toStdString());
    return path;
}

// The surroundings of a test's window: the test's documents folder and dialogs, the engine the
// factory makes, and a window that closes without ending the test program.
inline DesktopEnvironment testEnvironment(const QString& documents, DialogProvider& dialogs, EngineFactory engine)
{
    DesktopEnvironment env;
    env.documentsFolder = documents;
    env.dialogs = &dialogs;
    env.engineFactory = std::move(engine);
    env.quitOnClose = false;
    return env;
}

// The desktop's views for an engine, with the PID list holding the engine back at its first row
// until the test lets it go: the PID list is filled while a scan saves its results, after the
// input was read to its end, so an Abort pressed then comes during the save.
struct HeldSave final : SIViewManager, SIListView {
    SIViewManager* views = nullptr;
    SIListView* pidList = nullptr;
    Signal reached;
    Signal go;

    SITreeView* getTreeView(const char* name) override { return views->getTreeView(name); }
    SIListView* getListView(const char* name) override
    {
        SIListView* view = views->getListView(name);
        if (name != nullptr && std::string_view(name).starts_with("PIDLIST")) {
            pidList = view;
            return this;
        }
        return view;
    }
    SIHistogramView* getHistogramView(const char* name) override { return views->getHistogramView(name); }

    int32_t addColumn(const char* name) override { return pidList->addColumn(name); }
    void clear() override { pidList->clear(); }
    SIListViewItem* newItem(const char* name) override { return pidList->newItem(name); }
    int32_t add(SIListViewItem* item) override
    {
        if (!reached.raised()) {
            reached.raise();
            go.waitFor(std::chrono::seconds(60));
        }
        return pidList->add(item);
    }
    int32_t addTo(SIListViewItem* item, int32_t index) override { return pidList->addTo(item, index); }
    void save() override { pidList->save(); }
};

} // namespace orv::test
