#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

#include <QString>

namespace orv {

// Places for the frequencies of one histogram: one more than the 20 columns the
// dialog shows.
inline constexpr int kHistogramBins = 21;
// Longest title and axis text handed to the dialog.
inline constexpr int kHistogramExportTextMax = 99;

// One stored histogram. The engine's PCR histograms are keyed by program_number in
// the upper 16 bits and the PCR PID in the lower 16.
struct histogram_t {
    uint32_t key = 0;
    QString title;
    QString legendHorizontal;
    double legendMin = 0;   // kept, not shown
    double legendMax = 0;   // kept, not shown
    int32_t numberIntervals = 0;
    uint32_t intervalWidth = 0;
    double rangeMin = 0;    // start of the horizontal axis
    double rangeMax = 0;    // end of the horizontal axis
    uint32_t yAxisMax = 0;  // top of the vertical axis
    std::array<uint32_t, kHistogramBins> bins{};
};

// The copy of one histogram that the dialog draws.
struct HistogramExportData {
    uint32_t key = 0;          // as stored: program_number and PCR PID for the engine's
    QString title;             // at most 99 characters
    QString legendHorizontal;  // at most 99 characters
    double legendMin = 0;
    double legendMax = 0;
    int32_t numberIntervals = 0;
    uint32_t intervalWidth = 0;
    double rangeMin = 0;
    double rangeMax = 0;
    uint32_t yAxisMax = 0;
    std::array<uint32_t, kHistogramBins> bins{};
};

// The histograms committed during the last scan, in commit order (a key may occur
// more than once; the last one wins), and the one being filled. Written by the
// engine thread that renders the PCR list, emptied by the scan thread, read on the
// user-interface thread; a lock keeps the three apart.
class OrvaneHistogram {
public:
    // Starts a new histogram: everything zero and empty, then the title.
    void setChartTitle(const QString& title);
    void setLegendHorizontal(const QString& text);
    void setLegendMin(double value);
    void setLegendMax(double value);
    void setNumberIntervals(int32_t count);
    void setIntervalWidth(uint32_t width);
    void setRangeMin(double value);
    void setRangeMax(double value);
    void setYAxisMax(uint32_t value);
    // A bin outside 0 to 20 is ignored.
    void setBinFrequency(int32_t bin, uint32_t frequency);
    // Keys the histogram being filled and stores a copy of it (the commit).
    void setUniqueKey(uint32_t key);

    // Forgets every stored histogram (before each scan).
    void clearAll();
    // True when a histogram with the key is stored; out then holds the last one
    // committed with it. out is left unchanged otherwise.
    bool getHistogramInstance(uint32_t key, HistogramExportData& out) const;

    // How many histograms are stored.
    std::size_t size() const;

private:
    mutable std::mutex mutex_;
    std::vector<histogram_t> theData_;
    histogram_t localCopy_;
};

} // namespace orv
