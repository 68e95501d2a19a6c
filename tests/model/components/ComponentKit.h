/*
 * Runs a real component registry against handlers that only record what happens to them. A test
 * sets options on a RegistryBench, announces an input and then passes in tables that the builders
 * below assemble byte by byte. The registry's factory calls the makers, which note each request in
 * the shared HandlerLog and return a fake; the fake then adds its setter calls, starts, stops and
 * release to the same log. Tests compare the log afterwards, so the log has to outlive the
 * handlers and the makers that refer to it.
 */
#pragma once

// Fakes and fixtures of the component tests: counting handler stubs for every kind (each logs what
// it was made with and what it was told, checks that every start is stopped before it is
// released, leaves a file in its folder and claims that folder for itself), the stream-handler
// makers that make them, and PMTs and CATs built from sections.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/engine/TempFolder.h"
#include "engine/core/common/EngineSettings.h"
#include "engine/core/common/OutputFolders.h"
#include "engine/core/streams/StreamHandlerFactory.h"
#include "engine/model/components/ComponentRegistry.h"
#include "engine/si/tables/CatTable.h"
#include "engine/si/tables/PmtTable.h"
#include "si/tables/TestSectionSet.h"
#include "support/RecordingViolationSink.h"
#include "support/SectionBuilder.h"

namespace orv::test {

// What every fake handler of a test did, in order.
struct HandlerLog {
    // Held by the makers and the fakes while they write to the log. It is not recursive: code that
    // holds it must not call another function that locks it, such as call().
    std::mutex mutex;
    std::vector<std::string> made;    // one line per handler made: kind, folder (relative), values
    // "start <kind> 0x<pid>", "tell <kind> 0x<pid>" (told to stop), "stop <kind> 0x<pid>"
    std::vector<std::string> events;
    // A handler that was told nothing has no entry here, and reading its id with [] adds an empty
    // one.
    std::map<int, std::vector<std::string>> calls;  // the setters each handler got, by handler id
    // Filled by the fakes' constructor; a folder that is already present when a handler is made
    // marks a collision.
    std::set<std::string> folders;                  // every non-empty folder a handler was given
    std::vector<std::string> sharedFolders;         // folders given to a second handler
    // Has to end in a slash, because relative() cuts off exactly this many characters and then
    // takes everything up to the next slash as the input's folder.
    std::string root;  // the demultiplexed folder: it and the input's folder are cut from folders
    // The PIDs ("0x<pid>") on which every handler is refused its filter: its start fails.
    std::set<std::string> refusedPids;
    // Goes up when a fake is constructed and down when it is destroyed, so it is zero again once
    // every handler has been released.
    int live = 0;
    // Counts successful starts only; a refused start leaves it as it was.
    int started = 0;
    // Counts every call of stop, including one on a handler whose start was refused.
    int stopped = 0;
    int released = 0;
    int releasedRunning = 0;  // released while started and not stopped
    int nextId = 0;

    // Makes logged folders independent of the temporary path and of the input's folder name. With
    // root "/tmp/x/", the folder "/tmp/x/in.ts/AUDIO/pid0x104" becomes "AUDIO/pid0x104".
    std::string relative(const std::string& folder) const
    {
        // A folder outside the root is returned whole, so a handler placed in the wrong tree shows
        // up in the log with its full path.
        if (root.empty() || folder.rfind(root, 0) != 0)
            return folder;
        const std::string rest = folder.substr(root.size());
        const size_t slash = rest.find('/');
        // Without a further slash the folder is the input's own, and its name is kept instead of
        // returning an empty string.
        return slash == std::string::npos ? rest : rest.substr(slash + 1);
    }
};

// The part every fake shares: its id, its PID (once set), start and stop counting, its folder.
class FakeHandler {
public:
    // Takes the next id and claims the folder in one locked step, so ids stay unique and a folder
    // given out twice is noticed. An empty folder means no claim and no file.
    FakeHandler(HandlerLog& log, std::string kind, const std::string& folder) : log_(log), kind_(std::move(kind))
    {
        std::lock_guard lock(log_.mutex);
        id_ = log_.nextId++;
        ++log_.live;
        if (!folder.empty()) {
            // insert() reports false when the folder is already in the set. The handler is still
            // made, and the test sees the clash in sharedFolders.
            if (!log_.folders.insert(folder).second)
                log_.sharedFolders.push_back(folder);
            // Opening a file does not create folders, so the folder must exist by now; if it does
            // not, the write fails without an exception and the file is simply absent from the
            // output tree.
            std::ofstream(folder + "/" + kind_ + ".txt") << "handler " << id_;
        }
    }
    // Not virtual, so a fake must not be deleted through a FakeHandler pointer; the makers hand it
    // out as its port type.
    ~FakeHandler()
    {
        std::lock_guard lock(log_.mutex);
        --log_.live;
        ++log_.released;
        // A handler whose start was refused never set started_, so releasing it without a stop is
        // not counted here.
        if (started_ && !stopped_)
            ++log_.releasedRunning;
    }
    int id() const { return id_; }

protected:
    // Records one setter call under this handler's id. It also picks the PID out of the text, as
    // the later events are labelled with it: "setPid 0x101" leaves "0x101" after the 7 characters
    // of the prefix. Until then the label is "-".
    void call(const std::string& text)
    {
        std::lock_guard lock(log_.mutex);
        log_.calls[id_].push_back(text);
        if (text.rfind("setPid ", 0) == 0)
            pid_ = text.substr(7);
    }
    int doStart()
    {
        std::lock_guard lock(log_.mutex);
        // Compares text, so a test must write the PID just as hex() does, with capital digits and
        // no leading zeros. Since the PID comes from setPid, a start before that call can never
        // match a PID listed in this form.
        if (log_.refusedPids.count(pid_) > 0) {
            log_.events.push_back("refused " + kind_ + " " + pid_);
            return -1;
        }
        started_ = true;
        ++log_.started;
        log_.events.push_back("start " + kind_ + " " + pid_);
        return 0;
    }
    // Leaves the state alone: a handler that was told to stop but never stopped still counts as
    // running when it is released.
    void doTell()
    {
        std::lock_guard lock(log_.mutex);
        log_.events.push_back("tell " + kind_ + " " + pid_);
    }
    int doStop()
    {
        std::lock_guard lock(log_.mutex);
        // Set without asking whether the handler was started, so the order of start and stop can
        // be seen only in events.
        stopped_ = true;
        ++log_.stopped;
        log_.events.push_back("stop " + kind_ + " " + pid_);
        return 0;
    }

private:
    HandlerLog& log_;
    std::string kind_;
    std::string pid_ = "-";
    int id_ = 0;
    bool started_ = false;
    bool stopped_ = false;
};

// Gives capital digits without padding, so 0x1A becomes "0x1A" and 0 becomes "0x0". The longest
// result, with eight digits and the terminator, needs 11 of the 16 characters.
inline std::string hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

// Like the other fakes it inherits the constructor of FakeHandler, so the makers pass log, kind
// and folder directly. The setters log their call and use the comma operator to return 0, because
// call() itself returns nothing. The getters answer fixed numbers, mostly different ones, so a
// test can tell which getter a reported value came from.
class FakeSubtitleHandler final : public SubtitleHandlerPort, public FakeHandler {
public:
    using FakeHandler::FakeHandler;
    int setPid(uint16_t pid) override { return call("setPid " + hex(pid)), 0; }
    int setCompositionPageId(uint16_t id) override { return call("composition " + hex(id)), 0; }
    int setAncillaryPageId(uint16_t id) override { return call("ancillary " + hex(id)), 0; }
    int setPcrPid(uint16_t pid) override { return call("pcr " + hex(pid)), 0; }
    int start() override { return doStart(); }
    void beginStop() override { doTell(); }
    int stop() override { return doStop(); }
    uint32_t getPageCompositionCount() override { return 11; }
    uint8_t getClutDepth() override { return 4; }
    // Larger than 65535, so a value narrowed to 16 bits on its way to a report would appear as
    // 4464.
    uint32_t getPesPacketCount() override { return 70000; }
    uint32_t getPesPacketTotal() override { return 70001; }
    uint32_t getSegmentCount() override { return 13; }
    uint32_t getDisplayDefinitionCount() override { return 14; }
    uint32_t getReservedCount() override { return 0; }
    uint32_t getPageStartCount() override { return 16; }
    uint8_t getLatePercent() override { return 17; }
    uint32_t getSyncErrorCount() override { return 18; }
};

class FakeTeletextHandler final : public TeletextHandlerPort, public FakeHandler {
public:
    using FakeHandler::FakeHandler;
    int setPid(uint16_t pid) override { return call("setPid " + hex(pid)), 0; }
    // Logged in decimal while the page is logged in hex, so expected lines read "magazine 8" but
    // "page 0x88".
    int setMagazineNumber(uint8_t magazine) override { return call("magazine " + std::to_string(magazine)), 0; }
    int setPageNumber(uint8_t page) override { return call("page " + hex(page)), 0; }
    int start() override { return doStart(); }
    void beginStop() override { doTell(); }
    int stop() override { return doStop(); }
    uint32_t getTeletextUnitCount() override { return 21; }
    uint32_t getWssCount() override { return 22; }
    uint32_t getVpsCount() override { return 23; }
    uint32_t getPesPacketCount() override { return 24; }
    uint32_t getPesPacketTotal() override { return 25; }
    int listTeletextLines(uint16_t* out, int max) override { return line(out, max, 7); }
    int listVpsLines(uint16_t* out, int max) override { return line(out, max, 16); }
    int listWssLines(uint16_t* out, int max) override { return line(out, max, 23); }
    uint8_t hasParallelMode() override { return 1; }

private:
    // Follows the pattern of a caller's array with a capacity: it writes one entry and returns 1,
    // or returns 0 and writes nothing when the array is null or has no room.
    static int line(uint16_t* out, int max, uint16_t value)
    {
        if (out == nullptr || max < 1)
            return 0;
        out[0] = value;
        return 1;
    }
};

class FakeCarouselHandler final : public CarouselHandlerPort, public FakeHandler {
public:
    using FakeHandler::FakeHandler;
    int setPid(uint16_t pid) override { return call("setPid " + hex(pid)), 0; }
    // Logs only the program number and does not keep the pointer. A null table is logged as "null"
    // so that a test can tell it from a real one.
    int onPmt(PmtTable* pmt) override
    {
        return call("onPmt " + (pmt != nullptr ? std::to_string(pmt->getProgramNumber()) : std::string("null"))), 0;
    }
    int requestAssociationTag(uint16_t tag) override { return call("tag " + hex(tag)), 0; }
    int setDecodeFiles(uint8_t on) override { return call("decodeFiles " + std::to_string(on)), 0; }
    int start() override { return doStart(); }
    void beginStop() override { doTell(); }
    int stop() override { return doStop(); }
    uint32_t getSectionCount() override { return 31; }
    uint32_t getModuleFileCount() override { return 32; }
    uint32_t getObjectCount() override { return 33; }
    bool isSoftwareUpdate() override { return true; }
    bool isCarousel() override { return true; }
    uint32_t getLastEventCount() override { return 42; }
    uint32_t getStreamEventCount() override { return 35; }
    uint32_t getDsiCount() override { return 36; }
    uint32_t getDiiCount() override { return 37; }
    uint32_t getBlockCount() override { return 38; }
};

// The answers describe one layer II stream whatever kind the maker was given, so the kind can be
// checked only in the made line.
class FakeAudioHandler final : public AudioHandlerPort, public FakeHandler {
public:
    using FakeHandler::FakeHandler;
    int setPid(uint16_t pid) override { return call("setPid " + hex(pid)), 0; }
    int setPcrPid(uint16_t pid) override { return call("pcr " + hex(pid)), 0; }
    int start() override { return doStart(); }
    void beginStop() override { doTell(); }
    int stop() override { return doStop(); }
    uint32_t getPesPacketCount() override { return 70000; }
    uint32_t getPesPacketTotal() override { return 70000; }
    uint32_t getHeaderCount() override { return 500; }
    bool isMpegAudio() override { return true; }
    uint16_t getProfile() override { return 1; }
    std::string getCodecName() override { return "layer II"; }
    uint32_t getSampleRate() override { return 48000; }
    uint32_t getBitRate() override { return 192000; }
    uint8_t hasMpegAudioFrame() override { return 1; }
    uint32_t getChannels() override { return 2; }
    uint32_t getPtsErrorCount() override { return 3; }
    uint8_t getLatePercent() override { return 0; }
};

class FakeTableDumper final : public TableDumperPort, public FakeHandler {
public:
    using FakeHandler::FakeHandler;
    int setPid(uint16_t pid) override { return call("setPid " + hex(pid)), 0; }
    // Logged under the name "caSystem", which is what a test has to look for in calls.
    int setAuxiliaryValue(uint16_t value) override { return call("caSystem " + hex(value)), 0; }
    int start() override { return doStart(); }
    void beginStop() override { doTell(); }
    int stop() override { return doStop(); }
    uint32_t getSectionCount() override { return 70000; }
    // Reports the single table id 0x80, under the same null and capacity rule as the teletext line
    // lists.
    int listTableIds(uint8_t* out, int max) override
    {
        if (out == nullptr || max < 1)
            return 0;
        out[0] = 0x80;
        return 1;
    }
    // Goes into calls and not into events, so the log does not show its place relative to start
    // and stop.
    void closeWriters() override { call("closeWriters"); }
};

// Makers of the fakes; each logs "<kind> <folder> <values>".
inline StreamHandlerMakers fakeHandlerMakers(HandlerLog& log)
{
    // Keeps a reference to the log and releases the lock before it returns. That matters because
    // each maker constructs its fake right afterwards, and the fake's constructor takes the same
    // lock.
    auto made = [&log](std::string line) {
        std::lock_guard lock(log.mutex);
        log.made.push_back(std::move(line));
    };
    // The explicit length keeps zero bytes in the code, so a missing language is logged as three
    // zero characters and not as an empty string.
    auto lang = [](LanguageCode code) { return std::string(code.bytes, 3); };
    StreamHandlerMakers m;
    // The line is logged before the fake exists, so when handlers are made one after another,
    // entry i of made belongs to the handler with id i. The sink and filter arguments are ignored,
    // which lets the bench pass null for the filters.
    m.subtitle = [&log, made, lang](ViolationSink*, const std::string& folder, FilterFacility*, uint16_t program,
                                    LanguageCode language) -> std::unique_ptr<SubtitleHandlerPort> {
        made("subtitle " + log.relative(folder) + " program " + std::to_string(program) + " " + lang(language));
        return std::make_unique<FakeSubtitleHandler>(log, "subtitle", folder);
    };
    m.teletext = [&log, made](const std::string& folder, FilterFacility*, uint32_t kind,
                              ViolationSink*) -> std::unique_ptr<TeletextHandlerPort> {
        made("teletext " + log.relative(folder) + " kind " + std::to_string(kind));
        return std::make_unique<FakeTeletextHandler>(log, "teletext", folder);
    };
    // Mode and program appear in the line because the folder alone does not tell how the carousel
    // is to be read.
    m.carousel = [&log, made](ViolationSink*, uint32_t mode, FilterFacility*, const std::string& folder,
                              uint16_t program) -> std::unique_ptr<CarouselHandlerPort> {
        made("carousel " + log.relative(folder) + " mode " + std::to_string(mode) + " program " +
             std::to_string(program));
        return std::make_unique<FakeCarouselHandler>(log, "carousel", folder);
    };
    m.audio = [&log, made, lang](ViolationSink*, const std::string& folder, FilterFacility*, uint32_t kind,
                                 uint16_t program, LanguageCode language) -> std::unique_ptr<AudioHandlerPort> {
        made("audio " + log.relative(folder) + " kind " + std::to_string(kind) + " program " +
             std::to_string(program) + " " + lang(language));
        return std::make_unique<FakeAudioHandler>(log, "audio", folder);
    };
    m.tableDumper = [&log, made](FilterFacility*, const std::string& folder,
                                 ViolationSink*) -> std::unique_ptr<TableDumperPort> {
        made("dumper " + log.relative(folder));
        return std::make_unique<FakeTableDumper>(log, "dumper", folder);
    };
    return m;
}

// A registry over fake handlers, writing into a temporary demultiplexed folder; the rows the
// registry reports go to sink.
struct RegistryBench {
    // The order of the members matters: they are destroyed from the last to the first, so the
    // registry and its handlers go while the log they write to and the folder still exist.
    TempFolder folder;
    HandlerLog log;
    EngineSettings settings;
    OutputFolders folders;
    RecordingViolationSink sink;
    StreamHandlerFactory handlers;
    ComponentRegistry registry;

    // The factory and the registry are given pointers to members declared before them, which are
    // already constructed at that point. The output folder is set in the body, before a test can
    // announce an input.
    RegistryBench()
        : handlers(nullptr, nullptr, &sink, nullptr, fakeHandlerMakers(log)),
          registry(&handlers, &folders, &settings)
    {
        folders.setDemultiplexedFolder(folder.path().c_str());
        // The slash completes the prefix that relative() removes.
        log.root = folder.path() + "/";
    }
};

inline std::unique_ptr<PmtTable> pmtTable(uint16_t program, const std::vector<PmtStream>& streams,
                                          const Bytes& programInfo = {}, uint8_t version = 0, uint16_t pcrPid = 0x1FFF)
{
    SectionHeader header;
    header.version = version;
    // Spreads the programs over PIDs from 0x1000 to 0x1EFF, so program 5 is on 0x1005 and even the
    // highest program number stays below the null PID 0x1FFF.
    TestSectionSet sections(uint16_t(0x1000 + program % 0x0F00), {pmt(program, pcrPid, programInfo, streams, header)});
    return std::make_unique<PmtTable>(sections, nullptr);
}

inline std::unique_ptr<CatTable> catTable(const Bytes& descriptors)
{
    // PID 0x0001 is the one MPEG-2 reserves for the conditional access table.
    TestSectionSet sections(0x0001, {cat(descriptors)});
    return std::make_unique<CatTable>(sections, nullptr);
}

// Descriptors, one comment per field.
inline Bytes subtitlingEntries(std::initializer_list<std::tuple<std::string, uint8_t, uint16_t>> entries)
{
    Bytes body;
    for (const auto& [code, type, page] : entries) {
        // The code is copied at its own length, so it must have three characters or the fields
        // after it shift.
        putBytes(body, Bytes(code.begin(), code.end()));  // ISO_639_language_code
        put8(body, type);                                 // subtitling_type
        put16(body, page);                                // composition_page_id
        put16(body, 0x0002);                              // ancillary_page_id
    }
    return descriptor(0x59, body);
}

inline Bytes teletextEntries(std::initializer_list<std::tuple<std::string, uint8_t, uint8_t, uint8_t>> entries)
{
    Bytes body;
    for (const auto& [code, type, magazine, page] : entries) {
        putBytes(body, Bytes(code.begin(), code.end()));  // ISO_639_language_code
        // The type takes the upper five bits and the magazine the lower three. Magazine 8 is
        // therefore sent as 0: type 2 with magazine 8 gives 0x10, and type 5 with magazine 1 gives
        // 0x29.
        put8(body, uint8_t(type << 3 | (magazine & 7)));  // teletext_type, teletext_magazine_number
        put8(body, page);                                 // teletext_page_number
    }
    return descriptor(0x56, body);
}

inline Bytes vbiData()
{
    return descriptor(0x45, Bytes{0x04, 0x01, 0xF5});  // data_service_id 4 (VPS), one line
}

inline Bytes dataBroadcastIdWith(uint16_t id, const Bytes& selector = {})
{
    // Without a selector the descriptor holds just the two bytes of the id, which the carousel and
    // OAD rows rely on.
    Bytes body;
    put16(body, id);  // data_broadcast_id
    putBytes(body, selector);
    return descriptor(0x66, body);
}

// The SSU selector with one OUI entry.
inline Bytes ssuSelector(uint32_t oui, uint8_t updateType, uint8_t version)
{
    Bytes selector;
    // Covers the six bytes that follow: three for the OUI and one each for the update type, the
    // version and the inner selector length. A field added to the entry has to be added here too.
    put8(selector, 6);                       // OUI_data_length
    put24(selector, oui);                    // OUI
    // The update type must fit in four bits and the version below in five, or they would run into
    // the bits set beside them. Type 1 gives 0xF1 and version 3 gives 0xE3.
    put8(selector, 0xF0 | updateType);       // reserved, update_type
    put8(selector, 0xE0 | 0x20 | version);   // reserved, update_versioning_flag 1, update_version
    put8(selector, 0);                       // selector_length
    return selector;
}

// The MHEG-5 selector: one boot entry whose application specific data holds the sub-descriptors.
inline Bytes mhegSelector(const Bytes& subDescriptors)
{
    Bytes selector;
    put16(selector, 0x0101);                      // application_type_code
    put8(selector, 0x01);                         // boot_priority_hint
    // One byte, so the sub-descriptors may take up at most 255 bytes together; the boot entry of
    // the kinds table has 15.
    put8(selector, uint8_t(subDescriptors.size()));  // application_specific_data_length
    putBytes(selector, subDescriptors);
    return selector;
}

inline Bytes metadataDescriptor(bool dsmcc)
{
    Bytes body;
    put16(body, 0x0010);                           // metadata_application_format
    put8(body, 0x3F);                              // metadata_format (TV-Anytime)
    put8(body, 0x01);                              // metadata_service_id
    // Gives 0x1F with the flag and 0x0F without it. The flag also announces the record that
    // follows, so both have to depend on the same argument.
    put8(body, uint8_t((dsmcc ? 0x10 : 0) | 0x0F));  // decoder_config_flags 0, DSM-CC_flag, reserved
    if (dsmcc) {
        put8(body, 1);     // service_identification_length
        put8(body, 0x01);  // service_identification_record
    }
    return descriptor(0x26, body);
}

inline Bytes carouselIdentifier(uint32_t id)
{
    Bytes body;
    // Sent as four bytes, so id 0x3D becomes 00 00 00 3D; the folder shows it as carouselId.3d.
    put32(body, id);  // carousel_id
    put8(body, 0);    // FormatID
    return descriptor(0x13, body);
}

inline Bytes iso639Of(const std::string& code)
{
    // Three characters of code and the audio type make one 4-byte entry; "eng" becomes 65 6E 67
    // 00.
    Bytes body(code.begin(), code.end());  // ISO_639_language_code
    put8(body, 0);                         // audio_type
    return descriptor(0x0A, body);
}

}  // namespace orv::test
