#pragma once

// The analyses a caller switches on for a scan (the stream handlers of the components it wants
// decoded), each under the name the desktop program's Settings tab gives its check box. A list
// that only an analysis fills says, when that analysis was switched off, that it was not scanned:
// its usual "nothing found" row would tell the user that the stream carries nothing of the kind.

#include <cstdint>
#include <string>

#include "engine/core/common/EngineSettings.h"

namespace orv {

struct AnalysisSwitch {
    uint8_t (EngineSettings::*isOn)() const;
    const char* name;
};

namespace analyses {

inline constexpr AnalysisSwitch kDvbSubtitles{&EngineSettings::getScanSubsDVB, "Scan DVB Subtitles"};
inline constexpr AnalysisSwitch kTeletext{&EngineSettings::getScanTeletext, "Scan ITU Teletext System B pages"};
inline constexpr AnalysisSwitch kVbi{&EngineSettings::getScanVBI, "Scan VBI Data Streams"};
inline constexpr AnalysisSwitch kSoftwareUpdate{&EngineSettings::getScanSSU, "Scan Software Update Carousels"};
// MHEG-5, HbbTV and GUIDE Plus object carousels.
inline constexpr AnalysisSwitch kApplicationCarousels{&EngineSettings::getScanMHEG5,
                                                      "Scan Interactive Application Carousels"};
inline constexpr AnalysisSwitch kMetadataCarousels{&EngineSettings::getBroadcastRecordLists,
                                                   "Scan TV-Anytime Metadata Carousels"};
inline constexpr AnalysisSwitch kAudio{&EngineSettings::getAudioCodec, "Scan Audio Codec"};
// EIT schedule decoding and the CRIDs its events carry.
inline constexpr AnalysisSwitch kDigitalTvRecorder{&EngineSettings::getScanEITSchedule,
                                                   "Scan Digital TV Recorder (DTR) Signalling"};

}  // namespace analyses

// The switch a list depends on, read from the scan's settings when the list is filled (a caller
// changes settings only between scans, so it is the switch the scan ran with). Without settings
// or without a switch the analysis counts as on.
struct AnalysisGate {
    const EngineSettings* settings = nullptr;
    const AnalysisSwitch* analysis = nullptr;

    bool isOn() const { return settings == nullptr || analysis == nullptr || (settings->*analysis->isOn)() != 0; }
    // "Not scanned: <name> is switched off in Settings".
    std::string notScannedText() const
    {
        return std::string("Not scanned: ") + (analysis != nullptr ? analysis->name : "") +
               " is switched off in Settings";
    }
};

}  // namespace orv
