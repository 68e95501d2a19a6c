#pragma once

// What the carousel tests share: the message and module builders, recording stand-ins for the tap
// requester and the violation sink, and helpers to list and read what a carousel wrote below a
// temporary folder.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "CarouselBuilders.h"
#include "core/engine/TempFolder.h"
#include "engine/handlers/carousel/TapRequester.h"
#include "support/CaptureFeed.h"
#include "support/RecordingViolationSink.h"

namespace orv::test {

// ---------------------------------------------------------------- stand-ins

class RecordingTapRequester : public TapRequester {
public:
    struct Request {
        uint16_t id, use, associationTag;
        size_t selectorLength;
    };
    int requestTap(const DsmccTap& t) override
    {
        requests.push_back({t.id, t.use, t.associationTag, t.selector.size()});
        return 0;
    }
    std::vector<Request> requests;
};

// The rows a violation sink kept, each as "ruleId|severity|text".
inline std::vector<std::string> rowTexts(const RecordingViolationSink& sink)
{
    std::vector<std::string> out;
    for (const RecordingViolationSink::Row& row : sink.rows())
        out.push_back(row.ruleId + "|" + std::to_string(row.severity) + "|" + row.text);
    return out;
}

// ---------------------------------------------------------------- output

// Every file and folder below root, as paths relative to it ("/" separated; folders end in "/").
inline std::vector<std::string> listTree(const std::string& root)
{
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::string rel = std::filesystem::relative(it->path(), root).generic_string();
        if (it->is_directory())
            rel += "/";
        out.push_back(rel);
    }
    std::sort(out.begin(), out.end());
    return out;
}

inline Bytes readFile(const std::string& path)
{
    return readFileBytes(path);
}

inline std::string readText(const std::string& path)
{
    const Bytes b = readFileBytes(path);
    return std::string(b.begin(), b.end());
}

}  // namespace orv::test
