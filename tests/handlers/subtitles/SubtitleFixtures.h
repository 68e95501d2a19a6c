#pragma once

// Fixtures of the subtitle handler tests: the segment builders (support/SubtitleSegmentBuilders.h),
// a PES packet view as a PES filter hands one out, and a handler without a filter in a folder of
// its own, fed packet by packet on the test's thread.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/engine/TempFolder.h"
#include "support/SubtitleSegmentBuilders.h"
#include "support/FakePesPacket.h"
#include "engine/handlers/subtitles/SubtitleBudget.h"
#include "engine/handlers/subtitles/SubtitleHandler.h"
#include "support/RecordingViolationSink.h"

namespace orv::test {

// A handler without a filter, fed on the test's thread, writing into a folder of its own.
class SubtitleBench {
public:
    static constexpr uint16_t kCompositionPage = 1;
    static constexpr uint16_t kAncillaryPage = 2;

    // budget: one shared with other benches (null: the handler's own).
    explicit SubtitleBench(SubtitleBudget* budget = nullptr) : handler(&sink, folder.path(), nullptr, 7, "eng", budget)
    {
        handler.setPid(0x157);
        handler.setCompositionPageId(kCompositionPage);
        handler.setAncillaryPageId(kAncillaryPage);
    }

    // One PES packet of stream_id 0xBD carrying the segments.
    void feed(const std::vector<Bytes>& segments, uint64_t pts = 900000, uint64_t pcr = 810000)
    {
        FakePes packet(pesBytes(0xBD, pts, subtitlePayload(segments)), pcr);
        handler.processPacket(packet.header());
    }
    void feedPayload(uint8_t streamId, const Bytes& payload, uint64_t pts = 900000, uint64_t pcr = 810000)
    {
        FakePes packet(pesBytes(streamId, pts, payload), pcr);
        handler.processPacket(packet.header());
    }

    // The dump as written so far is only complete once the handler stops.
    std::string dump()
    {
        handler.stop();
        return readText(folder.path() + "/SubtitleSegments.xml");
    }
    static std::string readText(const std::string& path) { return readFileText(path); }
    // The region bitmaps written by the end of the input (which writes the last display set's).
    std::vector<std::string> bitmapFiles()
    {
        handler.stop();
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
            const std::string name = entry.path().filename().string();
            if (name.size() > 4 && name.substr(name.size() - 4) == ".bmp")
                names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // One of them, read.
    std::string bitmap(const std::string& name)
    {
        handler.stop();
        return readText(folder.path() + "/" + name);
    }

    TempFolder folder;
    RecordingViolationSink sink;
    SubtitleHandler handler;
};

}  // namespace orv::test
