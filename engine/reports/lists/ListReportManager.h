#pragma once

// Makes the thirty result list reports once, when the engine is made; the SI report coordinator
// asks for each by its slot and drives them through the scan.

#include <memory>

#include "engine/model/ReportPorts.h"

namespace orv {

class HiddenPidRecords;
class HiddenPidTracker;
class ListViewSet;
class PcrAnalyser;
class PidStatistics;
class ScanProgress;
class SectionRecordList;
class StreamClock;
class TableRepetitionMonitor;
class ViolationSink;
class EngineSettings;

// The engine components the reports read, all borrowed and any of them null (a report then leaves
// out what needs it). The scan progress is handed to no report.
struct ListReportSources {
    const ListViewSet* views = nullptr;
    HiddenPidTracker* hiddenPidTracker = nullptr;
    // What the PID list reads of the hidden-PID tracker (the tracker offers it when it exists).
    HiddenPidRecords* hiddenPidRecords = nullptr;
    TableRepetitionMonitor* repetitionMonitor = nullptr;
    SectionRecordList* sectionRecords = nullptr;
    PcrAnalyser* pcrAnalyser = nullptr;
    // The stream's time: every duration, rate and "in the capture" of the lists.
    const StreamClock* clock = nullptr;
    PidStatistics* pidStatistics = nullptr;
    ViolationSink* violationSink = nullptr;
    ScanProgress* scanProgress = nullptr;
    // The scan's switches: a list that only a switched-off analysis fills says it was not scanned.
    const EngineSettings* settings = nullptr;
};

// The manager never owns the views: they belong to the engine's caller. A report made for a view
// the caller did not supply still exists and writes nothing.
std::unique_ptr<ListReportManager> newListReportManager(const ListReportSources& sources);

}  // namespace orv
