#pragma once

// AUDIOLIST, SUBTITLES, TELETEXT and VBI: what the stream handlers of the components the scan
// selected found, one row per component (VBI: per VPS or WSS service), read from the component
// lists the component registry hands over at the end of the input, after every handler has
// stopped. Each report reads a component's values (its record's name and PID and its handler's
// counts) and writes them; a list with no component gets its one message row.
//
// A stopped scan's handlers count the PES packets the Stop dropped unread, but never decode them:
// a row whose comment would call absent what such packets may carry (frames, subtitle pages or
// display sets, teletext pages, a VBI service) says instead how many the part read carried and
// how many of them were not decoded (notDecodedText), not as an error. Its counts of what was
// decoded (frames, pages, units) are only smaller.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/reports/lists/ListReportBase.h"

namespace orv {

class PidStatistics;
class ScanCoverage;

// What the AUDIOLIST row of one audio component shows.
struct AudioComponentValues {
    std::string name;
    uint16_t pid = 0;
    uint32_t pesPackets = 0;
    uint32_t notDecoded = 0;  // of the PES packets, those a Stop kept from decoding
    uint32_t frames = 0;
    std::string codec;        // "layer II", "AC-3", ...
    uint32_t sampleRate = 0;  // Hz
    uint32_t bitRate = 0;     // bit/s; 0 for frames without one
    uint32_t ptsErrors = 0;
    uint8_t latePercent = 0;
    // The PMT named a coding the handler has a parser for; otherwise the handler looked for one.
    bool codingNamed = true;
    // Why its handler was not served (not made, or no filter on its PID); "" when it was.
    std::string notServed;
};

// What the SUBTITLES row of one subtitling descriptor entry shows.
struct SubtitleComponentValues {
    std::string name;
    uint16_t pid = 0;
    uint16_t compositionPageId = 0;
    uint32_t pesPackets = 0;
    uint32_t notDecoded = 0;        // of the PES packets, those a Stop kept from decoding
    uint32_t paddingPes = 0;        // padding PES packets (stream_id 0xBE), not counted in pesPackets
    uint32_t pageCompositions = 0;  // applied
    uint32_t segments = 0;          // with a valid sync byte
    uint32_t displayDefinitions = 0;
    uint32_t pageStarts = 0;        // page compositions started
    uint8_t clutDepth = 0;          // 2, 4, 8 or 0
    uint8_t latePercent = 0;
    uint32_t syncErrors = 0;        // segments with a bad sync byte
    uint32_t refusedBitmaps = 0;    // region bitmaps not written for the scan's output limit
    uint32_t undrawnRegions = 0;    // regions not drawn for the region memory limit
    uint32_t undumpedSegments = 0;  // segments not dumped for the scan's segment dump limit
    std::string notServed;          // why its handler was not served; "" when it was
};

// What the TELETEXT row of a teletext descriptor entry, and the VBI rows of it or of a VBI data
// stream, show.
struct TeletextComponentValues {
    std::string name;
    uint16_t pid = 0;
    uint8_t magazine = 0;  // as the descriptor codes it: 0 is magazine 8
    uint8_t page = 0;
    bool subtitlePage = false;  // teletext_type 2 or 5
    uint32_t pesPackets = 0;
    uint32_t notDecoded = 0;  // of the PES packets, those of EBU or VBI data a Stop kept from decoding
    uint32_t teletextUnits = 0;
    // Of the teletext units, those of data_unit_id 0x02 and 0x03.
    uint32_t unitsOf02 = 0;
    uint32_t unitsOf03 = 0;
    // EBU teletext units (0x02 and 0x03) the PID carried, of any page.
    uint32_t ebuUnitsOnPid = 0;
    uint32_t vpsUnits = 0;
    uint32_t wssUnits = 0;
    bool parallelMode = false;
    // The line_offset values on which data units of each kind came, ascending.
    std::vector<uint16_t> teletextLines;
    std::vector<uint16_t> vpsLines;
    std::vector<uint16_t> wssLines;
    std::string notServed;  // why its handler was not served; "" when it was
};

// The "Line" cell of a line list: "-" for none, "%d" for one, "%d - %d" for the first and last.
std::string lineRangeText(const std::vector<uint16_t>& lines);
// The "Sample" cell: the kHz with one digit after the point, which is the remainder in Hz when it
// is at most 10 and 1 otherwise (48000 "48.0KHz", 44100 "44.1KHz", 22050 "22.1KHz").
std::string sampleRateText(uint32_t hertz);

// AUDIOLIST: "Stream", "PID", "Frames", "Profile", "Sample", "Rate(Kbps)", "Comments".
//
// A component whose PID came scrambled (the PID statistics say) and gave no frame reads
// "Scrambled" with the padlock, not as an error: its payload is cipher text, which is not
// analysed. A component of a coding the PMT does not name, whose handler found no frame of a
// coding it knows, reads "coding not recognised", not as an error either.
class AudioListReport final : public ListReportBase {
public:
    // The statistics are borrowed and may be null: a component without PES packets then reads as
    // "PID not transmitted".
    AudioListReport(SIListView* view, const PidStatistics* pidStatistics, AnalysisGate analysis = {});
    // The rows of input.components; nothing without a list. -1.
    int32_t update(const ListReportInput& input) override;
    // One row per component, or "No Audio Streams found" with six empty cells for none (the
    // not-scanned row when audio analysis was switched off).
    void writeRows(const std::vector<AudioComponentValues>& components, const ScanCoverage* coverage = nullptr);

private:
    const PidStatistics* pidStatistics_;
};

// SUBTITLES: "Subtitle Service", "PID", "Page-ID", "Pages", "Segments", "CLUT", "DDS", "Comments".
//
// A PID that carried padding PES packets (stream_id 0xBE) and no subtitle PES packet says so ("%d
// padding PES packets only"), not as an error: a broadcaster with no subtitle to show keeps the
// PID alive that way, as teletext subtitle pages are sent only while there is something to show.
class SubtitleListReport final : public ListReportBase {
public:
    SubtitleListReport(SIListView* view, const PidStatistics* pidStatistics, AnalysisGate analysis = {});
    int32_t update(const ListReportInput& input) override;
    // One row per entry, or "No Subtitles Found" with seven empty cells for none (or not scanned).
    void writeRows(const std::vector<SubtitleComponentValues>& components, const ScanCoverage* coverage = nullptr);

private:
    const PidStatistics* pidStatistics_;
};

// TELETEXT: "Teletext Service", "PID", "Initial Page", "Line", "Mode", "Packets", "Comments".
//
// A subtitle page counts its units of either type; its row names the type 0x02 when such units
// carried it ("Page in data units 0x02", "Page in data units 0x02 and 0x03"), and the plain
// subtitle units alone need no word. A subtitle page of which no unit came, on a PID that
// carried teletext, reads "Page not sent", not as an error: subtitle pages are sent only while
// there is something to show.
class TeletextListReport final : public ListReportBase {
public:
    explicit TeletextListReport(SIListView* view, AnalysisGate analysis = {});
    int32_t update(const ListReportInput& input) override;
    // One row per entry, or "No Teletext Pages Found" with four empty cells for none (or not
    // scanned).
    void writeRows(const std::vector<TeletextComponentValues>& components, const ScanCoverage* coverage = nullptr);
};

// VBI: "VBI Service", "PID", "Line", "Packets" (and "Comments", filled only in the rows of a
// stopped scan's PIDs whose packets were not all decoded, which stand for the empty-list row).
class VbiListReport final : public ListReportBase {
public:
    explicit VbiListReport(SIListView* view, AnalysisGate analysis = {});
    // The VPS and WSS rows of input.components (teletext), then of input.secondComponents (VBI);
    // a missing list is skipped. -1.
    int32_t update(const ListReportInput& input) override;
    // For each component, a VPS row when it carried VPS data units, then a WSS row when it carried
    // WSS data units; "No VBI Data Service Found" with four empty cells when no row came (or not
    // scanned, when VBI data streams were switched off).
    void writeRows(const std::vector<TeletextComponentValues>& teletext,
                   const std::vector<TeletextComponentValues>& vbi, const ScanCoverage* coverage = nullptr);

private:
    void writeServiceRow(const TeletextComponentValues& component, const char* service, uint32_t units,
                         const std::vector<uint16_t>& lines);
};

std::unique_ptr<ListReport> newAudioListReport(SIListView* view, const PidStatistics* pidStatistics,
                                               AnalysisGate analysis = {});
std::unique_ptr<ListReport> newSubtitleListReport(SIListView* view, const PidStatistics* pidStatistics,
                                                  AnalysisGate analysis = {});
std::unique_ptr<ListReport> newTeletextListReport(SIListView* view, AnalysisGate analysis = {});
std::unique_ptr<ListReport> newVbiListReport(SIListView* view, AnalysisGate analysis = {});

}  // namespace orv
