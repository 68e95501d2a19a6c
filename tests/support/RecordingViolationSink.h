#pragma once

// A violation sink that keeps what a stream handler reports: each row's rule id, severity and
// text, and the scanned items it counted. Any thread may report.

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "engine/model/violations/ViolationSink.h"

namespace orv::test {

class RecordingViolationSink : public ViolationSink {
public:
    struct Row {
        std::string ruleId;
        int32_t severity;
        std::string text;
    };

    RecordingViolationSink() : ViolationSink(nullptr, nullptr) {}

    void countItem() override
    {
        std::lock_guard lock(mutex_);
        ++items_;
    }
    void vreport(const char* ruleId, int32_t severity, const char* format, va_list args) override
    {
        char text[512];
        std::vsnprintf(text, sizeof text, format, args);
        std::lock_guard lock(mutex_);
        rows_.push_back({ruleId, severity, text});
    }
    // The rows a held sink hands on (counted already when they were reported).
    void listHeld(const char* ruleId, int32_t severity, const char* text) override
    {
        std::lock_guard lock(mutex_);
        rows_.push_back({ruleId, severity, text});
    }

    std::vector<Row> rows() const
    {
        std::lock_guard lock(mutex_);
        return rows_;
    }
    int items() const
    {
        std::lock_guard lock(mutex_);
        return items_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Row> rows_;
    int items_ = 0;
};

}  // namespace orv::test
