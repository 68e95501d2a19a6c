#pragma once

// Runs one whole scan of a file through an engine built the way a caller builds it, with a test's
// table listener in place of the engine's own two.

#include <cctype>
#include <cstdint>
#include <optional>
#include <string>

#include "core/engine/FakeViews.h"
#include "engine/app/Engine.h"
#include "engine/core/engine/ScanEventListener.h"
#include "engine/core/scan/SITableListener.h"
#include "support/CaptureNames.h"

namespace orv::test {

// An engine built the way a caller builds it, on a drive with ample space, with a test's table
// listener in place of the engine's own two. It may scan one input after another.
class ListeningEngine {
public:
    explicit ListeningEngine(SITableListener& listener) : engine(&views, optionsFor(listener)) {}

    // doScan's result: 1 when the scan ran; -1 when the file could not be given to the engine.
    int scan(const std::string& path)
    {
        engine.resetSearch();
        if (engine.addInputFile(path.c_str()) != 0)
            return -1;
        ScanEventListener events;
        return engine.doScan(&events);
    }

    RecordingViewManager views;
    Engine engine;

private:
    static EngineOptions optionsFor(SITableListener& listener)
    {
        EngineOptions options;
        options.freeSpaceQuery = [](const std::string&) { return std::optional<uint64_t>(uint64_t{1} << 40); };
        options.tableListeners[0] = &listener;
        return options;
    }
};

// doScan's result: 1 when the scan ran; -1 when the file could not be given to the engine.
inline int scanFile(const std::string& path, SITableListener& listener)
{
    return ListeningEngine(listener).scan(path);
}

}  // namespace orv::test
