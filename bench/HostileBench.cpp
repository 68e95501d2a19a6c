// What a hostile stream can cost: each stream of the hostile sets (tests/support/HostileStreams.h),
// a few kilobytes made to reach the engine's bounds (the EIT set's stream, one packet per service
// past the bound of services, and the end-of-scan set's, whose end of input is long work, some
// megabytes, and the searcher set's SDT of 65,536 services and PAT of 64,768 programs in four
// versions, the PMT store set's 20,000 and 64,768 programs whose every PMT is sent three times, the
// Stop set's 20,000 programs of PMTs of 27 to 1,021 bytes and 9,000 programs of four components
// each, with its two streams of hundreds of megabytes written as they are made, 65,535 programs in
// two PAT versions and 64,768 programs of 1 KB PMTs, the shared-PID set's 4,000 programs naming one
// ECM PID or one audio PID, all but 16 or 15 of them refused a filter, and the clock set's crowds
// of 64 PCR PIDs whose clocks disagree), scanned by the whole engine with every
// analysis switched on (tests/support/EverySwitch.h), writing its real files into a folder under
// --dir. For each stream it prints the bytes and files written (and of them the subtitle region
// bitmaps, the subtitle segment dumps, the carousels' files, the audio logs and tracks, the SI
// tree documents and the EIT schedule documents), the peak RSS of the scan (each stream's scans
// run in a process of their own), the
// scan's time and CPU seconds, and, in a second scan aborted --abort-after seconds in, the time from abort() to
// the return of doScan and the CPU the process spent in it (the searcher set's streams, whose long
// walks over services and programs come at different moments on different machines, are also
// aborted at a tenth, a quarter, half and three quarters of their whole scan, the PMT store set's
// at two, four and six tenths, where thousands of PMTs are read and not yet taken, the Stop set's
// as 5, 20, 40, 60 and 87 % of the input was read, from thousands of PMTs read and not taken to
// every PMT taken, and the handler set's stream of 400 programs whose ECM dumps read a stream of sections at each
// twentieth: the worst of these is their figure); then the rows that say what was refused. It exits 1 when a figure passes its bound (bench/README.md):
//   peak RSS 256 MiB (320 MiB for the 64,768 programs of 1 KB PMTs); abort to return 1 s (for the
//   Stop set 0.5 s, and 0.25 s of CPU); subtitle bitmaps 512 MiB and 50,000 files; subtitle
//   segment dumps 512 MiB; carousel files 1 GiB and 100,000 files; carousel documents 512 MiB;
//   audio logs and tracks 1 GiB; SI tree documents 64 MiB and 16 MiB for the table that reaches it;
//   EIT schedule documents 512 MiB; everything written 4240 MiB (those and 64 MiB of every other
//   output).
// --set pmtchurn scans, in place of the sets, the streams too large to make at every run: PAT
// versions that move 1,000 programs to new PMT PIDs each time (tests/support/HostileStreams.h,
// writePmtPidChurn), at 100, 1,000 and 10,000 versions (19 MB, 194 MB, 1.9 GB), written to --dir
// as they are made; their peak RSS shows whether what is kept per listed program stays bounded.
// --set versionchurn scans the streams whose every table version changes what it names
// (tests/support/HostileStreams.h): one program's PMT versions walking windows of 200 PIDs over every
// PID 20 times (820 versions), and a PAT version whose last_section_number flips on each of 100,000
// sections; it prints the CPU of the scan per version (or section) and the scan's minor page
// faults; --keep yes leaves them in --dir, so that another build can scan the same bytes (--input).
// --budget-mib N gives the scans output budgets of N MiB (subtitle bitmaps, subtitle segment
// dumps, carousel files, carousel documents, audio outputs, SI tree documents, EIT schedule
// documents) in place of the engine's own, and bounds what is
// written by them; --time-bound no leaves the time from an abort to the return unjudged (printed
// all the same). The tests' one run uses both: what it judges are bytes, files, memory and that
// every scan ends. --input scans that file in place of the sets (a hostile stream made larger by
// hand, say), against the same bounds. --large-streams no leaves the Stop set's large streams out
// (the tests' run does).
// After the streams, the sweep: a small stream's folder below the demultiplexed folder holding
// --sweep-files files (1,000,000 by default; every 1000th a temporary a killed scan left), which
// the next scan of that stream sweeps before it begins; it is scanned aborted as its sweep of that
// folder begins, then whole, and the time from abort() to the return is bounded as for the
// streams. The folder is made in the benchmark's folder and removed.
//
// usage: bench_hostile [--dir DIR] [--only NAME] [--abort-after SECONDS] [--budget-mib N]
//                      [--time-bound yes|no] [--input FILE] [--sweep-files N] [--set pmtchurn|versionchurn]
//                      [--keep yes|no] [--large-streams yes|no]
// The last line is machine-readable:
//   hostile_streams=<n> worst_peak_rss_mib=<n> worst_abort_ms=<n> worst_cpu_after_abort_s=<n>
//   worst_written_mib=<n> failed=<n>

#include "engine/app/Engine.h"
#include "engine/handlers/audio/AudioTrackHandler.h"
#include "engine/handlers/carousel/CarouselScanShare.h"
#include "engine/reports/SITreeReport.h"
#include "engine/handlers/subtitles/SubtitleBudget.h"
#include "support/EverySwitch.h"
#include "support/HostileCarouselStreams.h"
#include "support/HostileStreams.h"
#include "support/PeakRss.h"
#include "support/ScanFolder.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace orv;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kMaxPeakRssMib = 256;
// A stream whose every byte the tables must keep has a bound of its own: 64,768 PMTs of 1 KB are
// 66 MB of sections, each held as read and as the table made of it, beside the SI tree document of
// 64 MiB that the scan fills.
struct OwnRssBound {
    const char* stream;
    double peakRssMib;
};
constexpr OwnRssBound kOwnRssBounds[] = {{"pmts-64768-programs-1-kb-x3.ts", 320}};

double peakRssBoundOf(const std::string& stream)
{
    for (const OwnRssBound& bound : kOwnRssBounds)
        if (stream == bound.stream)
            return bound.peakRssMib;
    return kMaxPeakRssMib;
}
constexpr double kMaxAbortMs = 1000;
// What a Stop may still cost the Stop set's scans, from abort() to the return, however much they
// read and took before it: the work after a Stop is charged by what it does (StopAllowance).
constexpr double kMaxStopCpuS = 0.25;
constexpr double kMaxStopWallMs = 500;
constexpr uint64_t kOtherOutputBytes = uint64_t(64) << 20;
// What the SI tree document may hold past its budget: the table that reached it (at most a few
// megabytes of XML, however the stream fills its 256 sections).
constexpr uint64_t kLastTableBytes = uint64_t(16) << 20;

// The sets of hostile streams, one table of cases each.
struct StreamSet {
    const char* name;
    test::HostileStreamSet make;
};
const StreamSet kSets[] = {
    {"subtitles", test::hostileSubtitleStreams},
    {"carousels", test::hostileCarouselStreams},
    {"eit", test::hostileEitStreams},
    {"endofscan", test::hostileEndOfScanStreams},
    {"searcher", test::hostileSearcherStreams},
    {"handlers", test::hostileHandlerStreams},
    {"sharedpid", test::hostileSharedPidStreams},
    {"pmts", test::hostilePmtStoreStreams},
    {"stop", test::hostileStopStreams},
    {"clock", test::hostileClockStreams},
};

// The streams of the set chosen by --set: each written to its file as it is made.
struct FileStream {
    const char* name;
    size_t versions;
};
constexpr FileStream kPmtChurnSet[] = {
    {"pmt-pid-churn-100.ts", 100},
    {"pmt-pid-churn-1000.ts", 1000},
    {"pmt-pid-churn-10000.ts", 10000},
};

// The version churn set (--set versionchurn): what each new version of a table costs.
struct ChurnStream {
    const char* name;
    void (*write)(const std::string& path);
    size_t versions;  // table versions (or sections) it sends, for the CPU of each
};
const ChurnStream kVersionChurnSet[] = {
    {"pmt-component-walk-20.ts", [](const std::string& path) { test::writePmtComponentWalk(path, 20); }, 20 * 41},
    {"pat-section-count-flip-100000.ts", [](const std::string& path) { test::writePatSectionCountFlip(path, 100000); },
     100000},
};

struct Written {
    uint64_t bytes = 0;
    uint64_t files = 0;
    uint64_t bitmapBytes = 0;
    uint64_t bitmapFiles = 0;
    uint64_t dumpBytes = 0;  // subtitle segment dumps
    uint64_t carouselBytes = 0;  // the files of the carousels' output budget
    uint64_t carouselFiles = 0;
    uint64_t documentBytes = 0;  // the carousels' XML documents
    uint64_t audioBytes = 0;     // the audio handlers' logs and track files
    uint64_t siTreeBytes = 0;    // the SI tree documents
    uint64_t scheduleBytes = 0;  // the EIT schedule documents, one per service
    uint64_t scheduleFiles = 0;
};

// An EIT schedule document: "<input>/EIT/0x<onid>/0x<tsid>/Service<n>.xml" below the demultiplexed
// folder.
bool isScheduleDocument(const fs::path& path)
{
    const fs::path& parent = path.parent_path();
    return path.extension() == ".xml" && path.filename().string().rfind("Service", 0) == 0 &&
           parent.parent_path().parent_path().filename() == "EIT";
}

// A file the carousels' output budget counts: a module file, an object carousel file, or a decoded
// form of one, each in its tree below a carousel folder.
bool isCarouselFile(const fs::path& path)
{
    for (const fs::path& part : path)
        if (part == "DataCarousel" || part == "ObjectCarousel" || part == "(asn1)" || part == "fragments")
            return true;
    return false;
}

Written writtenBelow(const fs::path& folder)
{
    Written w;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        if (!it->is_regular_file())
            continue;
        const uint64_t size = it->file_size();
        w.bytes += size;
        ++w.files;
        if (it->path().extension() == ".bmp") {
            w.bitmapBytes += size;
            ++w.bitmapFiles;
        } else if (it->path().filename() == "SubtitleSegments.xml") {
            w.dumpBytes += size;
        } else if (it->path().filename() == "UserNetworkMessages.xml" || it->path().filename() == "StreamEvents.xml") {
            w.documentBytes += size;
        } else if (it->path().filename() == "AudioStream.log" || it->path().stem() == "audiotrack") {
            w.audioBytes += size;
        } else if (*fs::relative(it->path(), folder).begin() == "si") {
            w.siTreeBytes += size;
        } else if (isScheduleDocument(it->path())) {
            w.scheduleBytes += size;
            ++w.scheduleFiles;
        } else if (isCarouselFile(fs::relative(it->path(), folder))) {
            w.carouselBytes += size;
            ++w.carouselFiles;
        }
    }
    return w;
}

// The CPU seconds (user and system, of every thread) the process has used so far.
long minorFaults()
{
    struct rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

double cpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Options {
    fs::path dir = fs::temp_directory_path();
    std::string only;
    double abortAfter = 1.0;
    uint64_t budgetMib = 0;  // the engine's own budgets when 0
    bool timeBound = true;
    fs::path input;  // scanned in place of the sets
    uint64_t sweepFiles = 1000000;  // the files of the sweep's folder; no sweep when 0
    std::string set;  // "pmtchurn" or "versionchurn": that set in place of the others
    bool keep = false;  // the version churn streams are left in --dir (to scan them elsewhere with --input)
    bool largeStreams = true;  // the Stop set's large streams (largeStopStreams) with it
};

// The output budgets of the scans: the engine's own, or N MiB for each.
struct Budgets {
    SubtitleLimits subtitles;
    OutputLimits carousels = CarouselScanShare::kOutputLimits;
    uint64_t carouselDocuments = CarouselScanShare::kDocumentBytes;
    uint64_t audio = AudioTrackHandler::kOutputBytes;
    uint64_t siTree = SITreeReport::kDocumentBytes;
    uint64_t schedules = SITreeReport::kScheduleBytes;
};

Budgets budgetsOf(const Options& options)
{
    Budgets budgets;
    if (options.budgetMib != 0) {
        const uint64_t bytes = options.budgetMib << 20;
        budgets.subtitles.bitmapBytes = bytes;
        budgets.subtitles.segmentDumpBytes = bytes;
        budgets.carousels.bytes = bytes;
        budgets.carouselDocuments = bytes;
        budgets.audio = bytes;
        budgets.siTree = bytes;
        budgets.schedules = bytes;
    }
    return budgets;
}

// One engine over a folder of its own; every switch on before each scan.
class HostileScan {
public:
    // hooks: the moments of each scan's claim of its folders the bench acts at.
    HostileScan(const fs::path& folder, const Budgets& budgets, ScanFolderClaimHooks hooks = {}) : folder_(folder)
    {
        EngineOptions options;
        options.folderClaim = std::move(hooks);
        options.freeSpaceQuery = [](const std::string&) { return std::optional<uint64_t>(uint64_t{1} << 40); };
        options.subtitleLimits = budgets.subtitles;
        options.carousels = std::make_shared<CarouselScanShare>(CarouselMemoryBudget::kScanBytes, budgets.carousels,
                                                                budgets.carouselDocuments);
        options.audioOutputBytes = budgets.audio;
        options.siTreeBytes = budgets.siTree;
        options.scheduleBytes = budgets.schedules;
        engine_.emplace(&views_, options);
    }
    ~HostileScan() { engine_->disableTable("EITSCH"); }

    // doScan's result; abortAfter > 0 aborts that many seconds in, abortAtPercent > 0 as the
    // scan's progress says that much of the input was read, and so does abortNow() when called
    // during the scan; the time from the abort to the return is measured (negative when the scan
    // had ended before). The scan starts from an empty output folder, or from what prepare leaves
    // there (given the output folder as the last scan left it).
    int scan(const fs::path& input, double abortAfter, double& scanSeconds, double& abortMs,
             const std::function<void(const fs::path& out)>& prepare = {}, int abortAtPercent = 0)
    {
        if (prepare) {
            prepare(out());
        } else {
            fs::remove_all(out());
        }
        fs::create_directories(folder_ / "out" / "si");
        fs::create_directories(folder_ / "out" / "demultiplexed");
        engine_->setSIFolder((folder_ / "out" / "si").c_str());
        engine_->setReportFolder((folder_ / "out").c_str());
        engine_->setDemultiplexedFolder((folder_ / "out" / "demultiplexed").c_str());
        test::switchEverythingOn(*engine_);
        engine_->resetSearch();
        if (engine_->addInputFile(input.c_str()) != 0)
            return -1;
        ScanEventListener events;
        std::atomic<bool> done{false};
        abortedAtUs_ = -1;
        start_ = Clock::now();
        std::thread aborter;
        if (abortAtPercent > 0)
            aborter = std::thread([&] {
                // The events' one reader: each carries the percent read.
                while (!done.load()) {
                    OrvaneScanEvent* event = events.pollEvent();
                    if (event == nullptr) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                        continue;
                    }
                    if (event->isFinished() != 0)
                        return;
                    if (event->getPercent() >= abortAtPercent) {
                        abortNow();
                        return;
                    }
                }
            });
        else if (abortAfter > 0)
            aborter = std::thread([&] {
                const auto at = start_ + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(abortAfter));
                while (!done.load() && Clock::now() < at)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                if (!done.load())
                    abortNow();
            });
        const int result = engine_->doScan(&events);
        const auto end = Clock::now();
        const double cpuAtTheReturn = cpuSeconds();
        done = true;
        if (aborter.joinable())
            aborter.join();
        scanSeconds = std::chrono::duration<double>(end - start_).count();
        const int64_t at = abortedAtUs_.load();
        abortMs = at < 0 ? -1
                         : (std::chrono::duration_cast<std::chrono::microseconds>(end - start_).count() - at) / 1000.0;
        cpuAfterAbort_ = at < 0 ? -1 : cpuAtTheReturn - cpuAtAbort_.load();
        return result;
    }

    // Aborts the scan under way, from any thread (the engine's hooks among them).
    void abortNow()
    {
        const double cpu = cpuSeconds();
        if (engine_->abort() != 0)
            return;
        cpuAtAbort_ = cpu;
        abortedAtUs_ = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start_).count();
    }
    // The CPU seconds (every thread) the last scan spent from its abort to its return; negative
    // when it was not aborted.
    double cpuAfterAbort() const { return cpuAfterAbort_; }
    // The seconds into the last scan its abort came; negative when it was not aborted.
    double abortedAtSeconds() const
    {
        const int64_t at = abortedAtUs_.load();
        return at < 0 ? -1 : double(at) / 1e6;
    }

    fs::path out() const { return folder_ / "out"; }
    test::RowKeepingViews& views() { return views_; }

private:
    fs::path folder_;
    test::RowKeepingViews views_;
    std::optional<Engine> engine_;
    Clock::time_point start_;
    std::atomic<int64_t> abortedAtUs_{-1};
    std::atomic<double> cpuAtAbort_{0};
    double cpuAfterAbort_ = -1;
};

// A stream of the sets written into the folder, or the one input given.
struct Job {
    std::string set;
    std::string name;
    fs::path input;
    // A stream too large to make in memory at every run: written to input just before its scans,
    // removed after them unless kept.
    std::function<void(const std::string& path)> write;
    size_t versions = 0;  // of the version churn set: the versions it sends
    bool kept = false;  // left in place after its scans (--keep yes)
};

// What one stream's scans gave, handed from the process that made them to the bench.
struct Figures {
    double peakRssMib = 0;
    double abortMs = -1;
    double cpuAfterAbortS = -1;
    double writtenMib = 0;
    bool over = false;
};

// Where, as parts of its whole scan, a stream's scans are also aborted (the worst of these is its
// abort figure): the searcher set's long walks over services and programs come at different
// moments on different machines, and the handler set's Stop finds its handlers' threads at work
// wherever it comes; the other sets are aborted once, --abort-after seconds in (and the Stop set
// at parts of its input read: readStops).
std::vector<double> spreadStops(const std::string& set)
{
    if (set == "searcher")
        return {0.1, 0.25, 0.5, 0.75};
    // Stops while many programs' PMTs are read and not yet taken.
    if (set == "pmts")
        return {0.2, 0.4, 0.6};
    if (set == "handlers") {
        std::vector<double> parts;
        for (int i = 1; i < 20; ++i)
            parts.push_back(i / 20.0);
        return parts;
    }
    return {};
}

// The percents of its input read at which a stream's scans are also aborted (the worst of these is
// its abort figure, and the most CPU from an abort to the return): the Stop set's, from the first
// round of PMTs, where thousands are read and not yet taken, to the last, where every PMT was
// taken and the end of the input has them all to list. Percents read, not parts of the scan's
// time: the moments then fall where the reading is whatever the machine's load, never after the
// scan ended.
std::vector<int> readStops(const std::string& set)
{
    if (set == "stop")
        return {5, 20, 40, 60, 87};
    return {};
}

// The stream's scans, what they wrote and what they held, printed and judged against the bounds.
Figures measure(const Job& job, const fs::path& folder, const Budgets& budgets, const Options& options)
{
    const SubtitleLimits& limits = budgets.subtitles;
    const OutputLimits& carouselLimits = budgets.carousels;
    Figures figures;
    const fs::path& input = job.input;
    HostileScan scanner(folder, budgets);
    double seconds = 0;
    double abortMs = -1;
    test::resetPeakRss();
    const long faultsBefore = minorFaults();
    const double cpuBefore = cpuSeconds();
    const int result = scanner.scan(input, 0, seconds, abortMs);
    const double cpu = cpuSeconds() - cpuBefore;
    const long faults = minorFaults() - faultsBefore;
    const double rss = double(test::peakRssBytes()) / (1 << 20);
    const Written w = writtenBelow(scanner.out());
    std::vector<std::string> refusals;
    for (const auto& row : scanner.views().rows("VIOLATIONS"))
        if (!row.empty() && row[0].find("Limit") != std::string::npos)
            refusals.push_back(row[0] + ": " + (row.size() > 1 ? row[1] : ""));
    std::vector<std::string> comments;
    for (const auto& row : scanner.views().rows("SUBTITLES"))
        if (!row.empty() && !row.back().empty())
            comments.push_back("SUBTITLES " + row[0] + " " + row[1] + ": " + row.back());
    for (const auto& row : scanner.views().rows("VIOLATIONS"))
        // The rows of a limit reached are among the refusals already.
        if (!row.empty() && row[0] == "Carousel.NotExported")
            comments.push_back("VIOLATIONS " + row[0] + ": " + (row.size() > 1 ? row[1] : ""));
    double abortSeconds = 0;
    double abortAt = options.abortAfter;
    int abortResult = scanner.scan(input, abortAt, abortSeconds, abortMs);
    // Over before the abort: abort half way through the scan just made instead, so that
    // there is a figure.
    for (int tries = 0; abortMs < 0 && abortResult == 1 && tries < 4; ++tries) {
        abortAt = abortSeconds / 2;
        abortResult = scanner.scan(input, abortAt, abortSeconds, abortMs);
    }
    const double firstAbortMs = abortMs;
    const double firstCpuAfterAbort = scanner.cpuAfterAbort();
    double cpuAfterAbort = firstCpuAfterAbort;
    // Stops spread over the whole scan: the worst one is the figure.
    struct Stop {
        double at;    // seconds in
        double ms;    // to the return
        double cpu;   // seconds of CPU from the abort to the return
        int percent;  // of the input read when aborted; 0: aborted at a moment of the clock
    };
    std::vector<Stop> spread;
    const auto stopAndMeasure = [&](double at, int percent) {
        double spreadSeconds = 0;
        double spreadMs = -1;
        if (scanner.scan(input, at, spreadSeconds, spreadMs, {}, percent) != 1)
            abortResult = -1;
        spread.push_back({percent != 0 ? scanner.abortedAtSeconds() : at, spreadMs, scanner.cpuAfterAbort(), percent});
        abortMs = std::max(abortMs, spreadMs);
        cpuAfterAbort = std::max(cpuAfterAbort, scanner.cpuAfterAbort());
    };
    for (double part : spreadStops(job.set))
        stopAndMeasure(seconds * part, 0);
    for (int percent : readStops(job.set))
        stopAndMeasure(0, percent);

    std::vector<std::string> over;
    if (result != 1 || abortResult != 1)
        over.push_back("a scan did not end normally");
    if (rss > peakRssBoundOf(job.name))
        over.push_back("peak RSS");
    if (options.timeBound && abortMs > kMaxAbortMs)
        over.push_back("abort");
    if (options.timeBound && job.set == "stop" && (cpuAfterAbort > kMaxStopCpuS || abortMs > kMaxStopWallMs))
        over.push_back("the work after the Stop");
    if (w.bitmapBytes > limits.bitmapBytes || w.bitmapFiles > limits.bitmapFiles)
        over.push_back("subtitle bitmaps");
    if (w.dumpBytes > limits.segmentDumpBytes)
        over.push_back("subtitle segment dumps");
    if (w.carouselBytes > carouselLimits.bytes || w.carouselFiles > carouselLimits.files)
        over.push_back("carousel files");
    if (w.documentBytes > budgets.carouselDocuments)
        over.push_back("carousel documents");
    if (w.audioBytes > budgets.audio)
        over.push_back("audio outputs");
    if (w.siTreeBytes > budgets.siTree + kLastTableBytes)
        over.push_back("SI tree documents");
    if (w.scheduleBytes > budgets.schedules)
        over.push_back("EIT schedule documents");
    if (w.bytes > limits.bitmapBytes + limits.segmentDumpBytes + carouselLimits.bytes + budgets.carouselDocuments +
                      budgets.audio + budgets.siTree + kLastTableBytes + budgets.schedules + kOtherOutputBytes)
        over.push_back("bytes written");
    figures.peakRssMib = rss;
    figures.abortMs = abortMs;
    figures.cpuAfterAbortS = cpuAfterAbort;
    figures.writtenMib = double(w.bytes) / (1 << 20);
    figures.over = !over.empty();

    std::printf("== %s/%s (%llu bytes)\n", job.set.c_str(), job.name.c_str(),
                static_cast<unsigned long long>(fs::file_size(input)));
    std::printf("  written: %.1f MiB in %llu files (subtitle bitmaps %.1f MiB in %llu files, segment dumps "
                "%.1f MiB; carousel files %.1f MiB in %llu files, carousel documents %.1f MiB; audio %.1f MiB; "
                "SI tree %.1f MiB; EIT schedules %.1f MiB in %llu files)\n",
                double(w.bytes) / (1 << 20), static_cast<unsigned long long>(w.files),
                double(w.bitmapBytes) / (1 << 20), static_cast<unsigned long long>(w.bitmapFiles),
                double(w.dumpBytes) / (1 << 20), double(w.carouselBytes) / (1 << 20),
                static_cast<unsigned long long>(w.carouselFiles), double(w.documentBytes) / (1 << 20),
                double(w.audioBytes) / (1 << 20), double(w.siTreeBytes) / (1 << 20),
                double(w.scheduleBytes) / (1 << 20), static_cast<unsigned long long>(w.scheduleFiles));
    std::printf("  peak RSS %.1f MiB, scan %.2f s (CPU %.2f s)\n", rss, seconds, cpu);
    if (job.versions != 0)
        std::printf("  CPU per version %.3f ms over %zu versions, %ld minor page faults in the scan\n",
                    cpu * 1000 / double(job.versions), job.versions, faults);
    if (firstAbortMs < 0)
        std::printf("  aborted %.2f s in: the scan had ended (%.2f s)\n", abortAt, abortSeconds);
    else
        std::printf("  aborted %.2f s in: doScan returned %.0f ms after abort() (CPU %.3f s after it)\n", abortAt,
                    firstAbortMs, firstCpuAfterAbort);
    for (const Stop& stop : spread) {
        char when[64];
        if (stop.percent != 0)
            std::snprintf(when, sizeof when, "at %d %% read (%.2f s in)", stop.percent, stop.at);
        else
            std::snprintf(when, sizeof when, "%.2f s in", stop.at);
        if (stop.ms < 0)
            std::printf("  aborted %s: the scan had ended\n", when);
        else
            std::printf("  aborted %s: doScan returned %.0f ms after abort() (CPU %.3f s after it)\n", when, stop.ms,
                        stop.cpu);
    }
    for (const std::string& row : refusals)
        std::printf("  VIOLATIONS %s\n", row.c_str());
    // The first few comments: a stream of thousands of programs has one for each.
    constexpr size_t kCommentsShown = 8;
    for (size_t i = 0; i < comments.size() && i < kCommentsShown; ++i)
        std::printf("  %s\n", comments[i].c_str());
    if (comments.size() > kCommentsShown)
        std::printf("  ... and %zu more comments\n", comments.size() - kCommentsShown);
    for (const std::string& what : over)
        std::printf("  OVER THE BOUND: %s\n", what.c_str());
    std::fflush(stdout);
    return figures;
}

// The sweep's folder: files named as a scan's outputs, every kSweepTemporaryEvery-th a temporary
// that a killed scan left. The name of the first of the files that could not be made; empty when
// all were.
constexpr uint64_t kSweepTemporaryEvery = 1000;

std::string fillSweepFolder(const fs::path& folder, uint64_t files)
{
    fs::create_directories(folder);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return folder.string();
    char name[64];
    for (uint64_t i = 0; i < files; ++i) {
        const auto n = static_cast<unsigned long long>(i);
        if (i % kSweepTemporaryEvery == 0)
            std::snprintf(name, sizeof name, "file%07llu.bin~%06llu.part", n, n / kSweepTemporaryEvery % 1000000);
        else
            std::snprintf(name, sizeof name, "file%07llu.bin", n);
        if (::mknodat(fd, name, S_IFREG | 0600, 0) != 0) {
            ::close(fd);
            return name;
        }
    }
    ::close(fd);
    return {};
}

// The start-of-scan sweep of an input's folder of options.sweepFiles files: a scan aborted as its
// sweep of that folder begins (the claim's own moment), then the whole scan.
Figures measureSweep(const Job& job, const fs::path& folder, const Budgets& budgets, const Options& options)
{
    const uint64_t temporaries = (options.sweepFiles + kSweepTemporaryEvery - 1) / kSweepTemporaryEvery;
    const std::string inputFolder = "/" + job.input.filename().string();
    HostileScan* scanner = nullptr;
    std::atomic<bool> abortInTheSweep{true};
    std::atomic<uint64_t> removed{0};
    ScanFolderClaimHooks hooks;
    hooks.sweeping = [&](const std::string& path) {
        if (path.ends_with(inputFolder) && abortInTheSweep.load())
            scanner->abortNow();
    };
    hooks.removing = [&](int, const std::string&) { ++removed; };
    HostileScan scan(folder, budgets, hooks);
    scanner = &scan;
    std::string unmade;
    const auto fill = [&](const fs::path& out) {
        fs::remove_all(out);
        unmade = fillSweepFolder(out / "demultiplexed" / job.input.filename(), options.sweepFiles);
    };
    Figures figures;
    double abortSeconds = 0;
    double abortMs = -1;
    test::resetPeakRss();
    const int abortResult = scan.scan(job.input, 0, abortSeconds, abortMs, fill);
    const uint64_t removedBeforeTheReturn = removed.load();
    abortInTheSweep = false;
    // The whole scan sweeps the folder the aborted one left.
    double seconds = 0;
    double unused = -1;
    const int result = unmade.empty() ? scan.scan(job.input, 0, seconds, unused, [](const fs::path&) {}) : -1;
    const double rss = double(test::peakRssBytes()) / (1 << 20);
    fs::remove_all(scan.out());

    std::vector<std::string> over;
    if (!unmade.empty())
        over.push_back("the folder could not be made (" + unmade + ")");
    if (result != 1 || abortResult != 1)
        over.push_back("a scan did not end normally");
    if (abortMs < 0)
        over.push_back("the abort did not come in the sweep");
    if (rss > kMaxPeakRssMib)
        over.push_back("peak RSS");
    if (options.timeBound && abortMs > kMaxAbortMs)
        over.push_back("abort");
    figures.peakRssMib = rss;
    figures.abortMs = abortMs;
    figures.over = !over.empty();
    std::printf("== %s/%s (%llu files in the input's folder, %llu of them temporaries of a killed scan)\n",
                job.set.c_str(), job.name.c_str(), static_cast<unsigned long long>(options.sweepFiles),
                static_cast<unsigned long long>(temporaries));
    std::printf("  peak RSS %.1f MiB, scan %.2f s (its sweep of the folder included)\n", rss, seconds);
    std::printf("  aborted as its sweep of the folder began: doScan returned %.0f ms after abort() (%llu temporaries "
                "removed by then)\n",
                abortMs, static_cast<unsigned long long>(removedBeforeTheReturn));
    for (const std::string& what : over)
        std::printf("  OVER THE BOUND: %s\n", what.c_str());
    std::fflush(stdout);
    return figures;
}

// A measure in a process of its own: the peak RSS is then that stream's scans' alone, whatever the
// scans before left in the heap (freed, but kept in the pieces of their threads' heaps). Nothing
// else runs when it forks: every scan runs in a child.
std::optional<Figures> measureApart(const std::function<Figures()>& measureIt)
{
    std::fflush(stdout);
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        return std::nullopt;
    }
    if (child == 0) {
        ::close(pipeEnds[0]);
        const Figures figures = measureIt();
        const bool sent = ::write(pipeEnds[1], &figures, sizeof figures) == ssize_t(sizeof figures);
        std::fflush(stdout);
        ::_exit(sent ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    Figures figures;
    const bool received = ::read(pipeEnds[0], &figures, sizeof figures) == ssize_t(sizeof figures);
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!received || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return figures;
}

bool parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "--dir")
            options.dir = value;
        else if (name == "--only")
            options.only = value;
        else if (name == "--abort-after")
            options.abortAfter = std::strtod(value.c_str(), nullptr);
        else if (name == "--budget-mib")
            options.budgetMib = std::strtoull(value.c_str(), nullptr, 10);
        else if (name == "--time-bound" && (value == "yes" || value == "no"))
            options.timeBound = value == "yes";
        else if (name == "--input")
            options.input = value;
        else if (name == "--keep" && (value == "yes" || value == "no"))
            options.keep = value == "yes";
        else if (name == "--sweep-files")
            options.sweepFiles = std::strtoull(value.c_str(), nullptr, 10);
        else if (name == "--set" && value == "versionchurn")
            options.set = value;
        else if (name == "--set" && value == "pmtchurn")
            options.set = value;
        else if (name == "--large-streams" && (value == "yes" || value == "no"))
            options.largeStreams = value == "yes";
        else
            return false;
    }
    return argc % 2 == 1;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: bench_hostile [--dir DIR] [--only NAME] [--abort-after SECONDS] [--budget-mib N] "
                             "[--time-bound yes|no] [--input FILE] [--sweep-files N] [--set pmtchurn|versionchurn] "
                             "[--keep yes|no] [--large-streams yes|no]\n");
        return 2;
    }
    const Budgets budgets = budgetsOf(options);
    const fs::path folder = options.dir / ("orv-hostile-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    int streams = 0;
    int failed = 0;
    double worstRss = 0;
    double worstAbort = 0;
    double worstCpuAfterAbort = 0;
    double worstWritten = 0;
    std::vector<Job> jobs;
    if (!options.input.empty()) {
        jobs.push_back({"input", options.input.filename().string(), options.input, {}});
    } else if (options.set == "pmtchurn") {
        for (const FileStream& stream : kPmtChurnSet) {
            if (!options.only.empty() && stream.name != options.only)
                continue;
            const size_t versions = stream.versions;
            jobs.push_back({options.set, stream.name, folder / stream.name,
                            [versions](const std::string& path) { test::writePmtPidChurn(path, versions); }});
        }
    } else if (options.set == "versionchurn") {
        for (const ChurnStream& stream : kVersionChurnSet) {
            if (!options.only.empty() && stream.name != options.only)
                continue;
            Job job{options.set, stream.name, (options.keep ? options.dir : folder) / stream.name, {}};
            job.write = stream.write;
            job.versions = stream.versions;
            job.kept = options.keep;
            jobs.push_back(job);
        }
    } else {
        for (const StreamSet& set : kSets) {
            for (const test::NamedStream& stream : set.make()) {
                if (!options.only.empty() && stream.name != options.only)
                    continue;
                const fs::path input = folder / stream.name;
                std::ofstream(input, std::ios::binary)
                    .write(reinterpret_cast<const char*>(stream.bytes.data()), std::streamsize(stream.bytes.size()));
                jobs.push_back({set.name, stream.name, input, {}});
            }
            // The Stop set's streams too large to make in memory, each written just before its scans.
            if (std::string(set.name) != "stop" || !options.largeStreams)
                continue;
            for (const test::WrittenStream& stream : test::largeStopStreams())
                if (options.only.empty() || stream.name == options.only)
                    jobs.push_back({set.name, stream.name, folder / stream.name, stream.write});
        }
    }
    // The streams made in memory are on disk now: what making them took goes back to the system, so
    // that no scan's process (forked from this one) counts it in its peak RSS.
    ::malloc_trim(0);
    // The sweep: a small stream whose folder below the demultiplexed folder holds the files.
    const std::string sweepName = "sweep-" + std::to_string(options.sweepFiles) + "-files.ts";
    const bool sweep = options.input.empty() && options.set.empty() && options.sweepFiles > 0 &&
                       (options.only.empty() || options.only == sweepName);
    if (sweep) {
        const fs::path input = folder / sweepName;
        std::string packets;
        for (int i = 0; i < 100; ++i)
            packets += std::string("\x47\x1F\xFF\x10", 4) + std::string(184, '\xFF');
        std::ofstream(input, std::ios::binary) << packets;
        jobs.push_back({"sweep", sweepName, input, {}});
    }
    for (const Job& job : jobs) {
        ++streams;
        if (job.write)
            job.write(job.input.string());
        const std::optional<Figures> figures = measureApart([&] {
            return job.set == "sweep" ? measureSweep(job, folder, budgets, options)
                                      : measure(job, folder, budgets, options);
        });
        if (job.write && !job.kept)
            fs::remove(job.input);
        if (!figures) {
            std::printf("== %s/%s\n  OVER THE BOUND: its scans did not end normally\n", job.set.c_str(),
                        job.name.c_str());
            ++failed;
            continue;
        }
        worstRss = std::max(worstRss, figures->peakRssMib);
        worstAbort = std::max(worstAbort, figures->abortMs);
        worstCpuAfterAbort = std::max(worstCpuAfterAbort, figures->cpuAfterAbortS);
        worstWritten = std::max(worstWritten, figures->writtenMib);
        failed += figures->over ? 1 : 0;
    }
    fs::remove_all(folder);
    std::printf("hostile_streams=%d worst_peak_rss_mib=%.1f worst_abort_ms=%.0f worst_cpu_after_abort_s=%.3f "
                "worst_written_mib=%.1f failed=%d\n",
                streams, worstRss, worstAbort, worstCpuAfterAbort, worstWritten, failed);
    return failed == 0 ? 0 : 1;
}
