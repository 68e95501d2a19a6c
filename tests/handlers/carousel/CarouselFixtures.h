#pragma once

// What the carousel tests share: the message and module builders, recording stand-ins for the tap
// requester and the violation sink, and helpers to list and read what a carousel wrote below a
// temporary folder.

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "CarouselBuilders.h"
#include "core/engine/TempFolder.h"
#include "engine/handlers/carousel/TapRequester.h"
#include "engine/model/violations/ViolationSink.h"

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

class RecordingViolationSink : public ViolationSink {
public:
    RecordingViolationSink() : ViolationSink(nullptr, nullptr) {}
    void countItem() override
    {
        std::lock_guard lock(mutex);
        ++items;
    }
    void vreport(const char* ruleId, int32_t severity, const char* format, va_list args) override
    {
        char text[512];
        std::vsnprintf(text, sizeof text, format, args);
        std::lock_guard lock(mutex);
        rows.push_back(std::string(ruleId) + "|" + std::to_string(severity) + "|" + text);
    }
    std::vector<std::string> all()
    {
        std::lock_guard lock(mutex);
        return rows;
    }
    std::mutex mutex;
    std::vector<std::string> rows;
    int items = 0;
};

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
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline std::string readText(const std::string& path)
{
    const Bytes b = readFile(path);
    return std::string(b.begin(), b.end());
}

}  // namespace orv::test
