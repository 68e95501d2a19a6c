#pragma once

// What the engine calls of each kind of stream handler: the program components (start, stop, the
// setters and the counters their records forward), the hidden-PID tracker (the private section
// dumper) and the program extractor (the PID-list handler). The handlers are made only by the
// StreamHandlerFactory and belong to whoever asked for them; each runs its own worker (the PID-list
// handler none) from start to stop, and its counters are read after stop.
//
// Operations are named as the handlers' own descriptions name them. Results are 0 for success and
// -1 for failure; callers that do not need a result ignore it.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/streams/CarouselLosses.h"

namespace orv {

class PmtTable;

// The filter a stream handler reads its PID through, and how a refusal of it is said: the rule of
// its warning and the handler's name there ("Audio PID 0x0300 not served: more than 15 PES filters
// on PID 0x0300"). The handler's start and its owner's check before making it (a handler the PID
// would refuse is not made) say it in the same words.
struct HandlerFilterUse {
    bool pes;             // PES packets; else sections
    const char* ruleId;   // "Audio.FilterRefused"
    const char* name;     // "Audio"
    const char* notDone;  // "not served"
    // The sections are read through the carousels' one filter per PID, which up to
    // kMaxCarouselsPerPid carousels share.
    bool carousel = false;
};

// A DVB subtitle handler for one PID.
class SubtitleHandlerPort {
public:
    static constexpr HandlerFilterUse kFilterUse{true, "Subtitle.FilterRefused", "DVB subtitles", "not served"};
    virtual ~SubtitleHandlerPort() = default;
    virtual int setPid(uint16_t pid) = 0;
    virtual int setCompositionPageId(uint16_t id) = 0;
    virtual int setAncillaryPageId(uint16_t id) = 0;
    // The program's PCR_PID, handed to the PES worker at start.
    virtual int setPcrPid(uint16_t pid) = 0;
    virtual int start() = 0;
    // Tells the handler's worker to end, without waiting for it; stop() then joins it. Whoever
    // stops many handlers tells them all first, so that they end together rather than one after
    // another. Nothing for a handler not started.
    virtual void beginStop() {}
    virtual int stop() = 0;
    // Page composition segments of the composition page handed to the page.
    virtual uint32_t getPageCompositionCount() = 0;
    // 2, 4, 8 or 0.
    virtual uint8_t getClutDepth() = 0;
    virtual uint32_t getPesPacketCount() = 0;
    virtual uint32_t getPesPacketTotal() = 0;
    // Segments with a valid sync byte.
    virtual uint32_t getSegmentCount() = 0;
    virtual uint32_t getDisplayDefinitionCount() = 0;
    virtual uint32_t getReservedCount() = 0;
    virtual uint32_t getPageStartCount() = 0;
    virtual uint8_t getLatePercent() = 0;
    // Segments whose sync byte was not 0x0F.
    virtual uint32_t getSyncErrorCount() = 0;
    // Region bitmaps not written, regions not drawn and segments not dumped for the scan's
    // subtitle limits.
    virtual uint32_t getRefusedBitmapCount() { return 0; }
    virtual uint32_t getUndrawnRegionCount() { return 0; }
    virtual uint32_t getUndumpedSegmentCount() { return 0; }
    // Padding PES packets (stream_id 0xBE) on the PID, which carry no subtitles.
    virtual uint32_t getPaddingPesCount() { return 0; }
    // Of the PES packets counted, those a Stop kept from decoding (counted, never decoded).
    virtual uint32_t getNotDecodedCount() { return 0; }
    // Why the handler found no PES filter on its PID, naming the limit ("PID 0x0300 carries
    // sections"); "" when it had one.
    virtual std::string getFilterRefusal() { return {}; }
};

// A teletext or VBI handler for one PID (kind 0 teletext, 1 teletext subtitles, 3 VBI).
class TeletextHandlerPort {
public:
    static constexpr HandlerFilterUse kFilterUse{true, "Teletext.FilterRefused", "Teletext", "not served"};
    // Of a VBI handler (kind 3).
    static constexpr HandlerFilterUse kVbiFilterUse{true, "Teletext.FilterRefused", "VBI", "not served"};
    virtual ~TeletextHandlerPort() = default;
    virtual int setPid(uint16_t pid) = 0;
    virtual int setMagazineNumber(uint8_t magazine) = 0;
    virtual int setPageNumber(uint8_t page) = 0;
    virtual int start() = 0;
    // See SubtitleHandlerPort::beginStop.
    virtual void beginStop() {}
    virtual int stop() = 0;
    virtual uint32_t getTeletextUnitCount() = 0;
    // Of the teletext units counted, those of data_unit_id 0x02 or 0x03 (0 for any other id).
    virtual uint32_t getEbuUnitCount(uint8_t dataUnitId)
    {
        (void)dataUnitId;
        return 0;
    }
    // EBU teletext units (0x02 and 0x03) the PID carried, counted or not.
    virtual uint32_t getEbuUnitsOnPid() { return 0; }
    virtual uint32_t getWssCount() = 0;
    virtual uint32_t getVpsCount() = 0;
    virtual uint32_t getPesPacketCount() = 0;
    virtual uint32_t getPesPacketTotal() = 0;
    // The line_offset values on which data units of the kind came, ascending, at most max; their
    // number.
    virtual int listTeletextLines(uint16_t* out, int max) = 0;
    virtual int listVpsLines(uint16_t* out, int max) = 0;
    virtual int listWssLines(uint16_t* out, int max) = 0;
    virtual uint8_t hasParallelMode() = 0;
    // Of the PES packets counted, those a Stop kept from decoding (counted, never decoded).
    virtual uint32_t getNotDecodedCount() { return 0; }
    // See SubtitleHandlerPort::getFilterRefusal.
    virtual std::string getFilterRefusal() { return {}; }
};

// A DSM-CC carousel handler for one program (mode 0 SSU, 1 OAD, 2 object carousel, 3 metadata,
// 4 MHEG-5).
class CarouselHandlerPort {
public:
    // Of its own PID (the PIDs its taps lead to are asked for as the carousel is read).
    static constexpr HandlerFilterUse kFilterUse{false, "Carousel.FilterRefused", "Carousel", "not served", true};
    virtual ~CarouselHandlerPort() = default;
    // Has the PID opened.
    virtual int setPid(uint16_t pid) = 0;
    // Maps the PMT's component_tags to PIDs (the PMT is lent for the call).
    virtual int onPmt(PmtTable* pmt) = 0;
    // Has the PID of that association tag opened as well.
    virtual int requestAssociationTag(uint16_t tag) = 0;
    virtual int setDecodeFiles(uint8_t on) = 0;
    // 0; -1 when the carousel was refused its own PID (it then reads nothing: its owner releases it).
    virtual int start() = 0;
    // Leaves the carousel's PIDs and has the carousels' one thread hand it what was delivered,
    // without waiting (see SubtitleHandlerPort::beginStop).
    virtual void beginStop() {}
    virtual int stop() = 0;
    // Whether the latest PMT of the program lists the carousel: unlisted, it gives its places on
    // its PIDs to other carousels until it is listed again.
    virtual void setListed(bool listed) { (void)listed; }
    virtual uint32_t getSectionCount() = 0;
    virtual uint32_t getModuleFileCount() = 0;
    virtual uint32_t getObjectCount() = 0;
    virtual bool isSoftwareUpdate() = 0;
    virtual bool isCarousel() = 0;
    virtual uint32_t getLastEventCount() = 0;
    // The number of groups of the last GroupInfoIndication.
    virtual uint32_t getStreamEventCount() = 0;
    virtual uint32_t getDsiCount() = 0;
    virtual uint32_t getDiiCount() = 0;
    virtual uint32_t getBlockCount() = 0;
    // What the carousel could not keep; nothing for a handler that does not count it.
    virtual CarouselLosses getLosses() { return {}; }
    // Why the carousel was first refused a PID's sections, naming the limit; "" when it never was.
    virtual std::string getFilterRefusal() { return {}; }
    // Of the sections counted, those a Stop kept from decoding or whose decoding it cut short.
    virtual uint32_t getNotDecodedCount() { return 0; }
};

// An audio elementary-stream handler for one PID (kind 1 MPEG audio, 3 AAC in LATM, 4 AAC in
// ADTS, 5 DTS, 6 AC-3 and enhanced AC-3, 0 another coding).
class AudioHandlerPort {
public:
    static constexpr HandlerFilterUse kFilterUse{true, "Audio.FilterRefused", "Audio", "not served"};
    virtual ~AudioHandlerPort() = default;
    virtual int setPid(uint16_t pid) = 0;
    virtual int setPcrPid(uint16_t pid) = 0;
    virtual int start() = 0;
    // See SubtitleHandlerPort::beginStop.
    virtual void beginStop() {}
    virtual int stop() = 0;
    virtual uint32_t getPesPacketCount() = 0;
    virtual uint32_t getPesPacketTotal() = 0;
    // Audio frames found.
    virtual uint32_t getHeaderCount() = 0;
    virtual bool isMpegAudio() = 0;
    virtual uint16_t getProfile() = 0;
    // "layer II", "AC-3", ...
    virtual std::string getCodecName() = 0;
    virtual uint32_t getSampleRate() = 0;
    virtual uint32_t getBitRate() = 0;
    virtual uint8_t hasMpegAudioFrame() = 0;
    virtual uint32_t getChannels() = 0;
    virtual uint32_t getPtsErrorCount() = 0;
    virtual uint8_t getLatePercent() = 0;
    // Of the PES packets counted, those a Stop kept from decoding (counted, never decoded).
    virtual uint32_t getNotDecodedCount() { return 0; }
    // See SubtitleHandlerPort::getFilterRefusal.
    virtual std::string getFilterRefusal() { return {}; }
};

// A video elementary-stream handler: none is ever made.
class VideoHandlerPort {
public:
    virtual ~VideoHandlerPort() = default;
};

// Writes the sections of one conditional-access PID as text, one file per table_id.
class TableDumperPort {
public:
    static constexpr HandlerFilterUse kFilterUse{false, "CAS.FilterRefused", "EMM/ECM", "not served"};
    virtual ~TableDumperPort() = default;
    virtual int setPid(uint16_t pid) = 0;
    // The CA_system_id; kept, read by nothing.
    virtual int setAuxiliaryValue(uint16_t value) = 0;
    // Starts the worker on the PID and counts one scanned item.
    virtual int start() = 0;
    // See SubtitleHandlerPort::beginStop.
    virtual void beginStop() {}
    // Ends the worker, then closes every table file.
    virtual int stop() = 0;
    // Sections received, over every table_id.
    virtual uint32_t getSectionCount() = 0;
    // The table_ids received, ascending, at most max of them; their number.
    virtual int listTableIds(uint8_t* out, int max) = 0;
    // Closes every table file (the dumper stays).
    virtual void closeWriters() = 0;
    // Why the dumper found no section filter on its PID, naming the limit; "" when it had one.
    virtual std::string getFilterRefusal() { return {}; }
};

// Writes the sections of one hidden PID as text, one file per table_id.
class SectionDumperPort {
public:
    static constexpr HandlerFilterUse kFilterUse{false, "Hidden.FilterRefused", "Hidden", "not read"};
    virtual ~SectionDumperPort() = default;
    virtual int setPid(uint16_t pid) = 0;
    // 0x1FFF until set.
    virtual uint16_t getPid() = 0;
    // Opens its own section filter on the PID and starts its worker; counts no scanned item.
    virtual int start() = 0;
    // See SubtitleHandlerPort::beginStop.
    virtual void beginStop() {}
    virtual int stop() = 0;
    // Why the last start had no section filter, in a row's words ("all 255 section filters in use,
    // none for PID 0x1A10"); empty when it had one, or for no reason of the filters.
    virtual std::string getFilterRefusal() = 0;
    virtual bool hasTables() = 0;
    virtual uint32_t getSectionCount() = 0;
    virtual int listTableIds(uint8_t* out, int max) = 0;
    // For each table_id listTableIds gives, in the same order, the table_id_extension of its last
    // section.
    virtual int listTableIdExtensions(uint16_t* out, int max) = 0;
};

// Where a PID-list handler writes the whole transport packets it is given.
class PacketSink {
public:
    virtual ~PacketSink() = default;
    // 0, or -1 when the bytes could not be written.
    virtual int write(const uint8_t* bytes, size_t length) = 0;
    // Completes the output; nothing is written afterwards.
    virtual int close() = 0;
};

// Forwards every transport packet of a list of PIDs, whole and in arrival order, to one sink.
class PidListHandlerPort {
public:
    virtual ~PidListHandlerPort() = default;
    // The identifier given at creation (the program extractor's program_number).
    virtual uint16_t getPid() = 0;
    // Keeps the first kMaxPids of them; 0.
    virtual int setPids(const uint16_t* pids, int count) = 0;
    // Taps every kept PID, in order: each gets the packets routed after this call.
    virtual int start() = 0;
    // Ends the delivery of every PID, writes out what is held, then closes the sink.
    virtual int stop() = 0;
};

}  // namespace orv
