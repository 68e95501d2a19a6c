#pragma once

// The one place where stream handlers are made. Program components, the hidden-PID tracker and the
// program extractor ask it for a handler of a kind; it adds what every handler needs: the filter
// facility through which the handler opens its own filters and the violation sink it reports to.
// It also hands out the engine's SI database and passes the receiver-profile settings to it.
//
// The handler classes are joined to the factory by a table of makers, one per kind (the engine's
// table is engineStreamHandlerMakers, engine/handlers/StreamHandlerWiring.h); a kind without a
// maker makes nothing. Each handler belongs to its caller, which starts, stops and releases it, so
// no handler filter of a scan outlives it: resetFilters has nothing to do.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/filters/FilterRefusal.h"
#include "engine/core/streams/StreamHandlers.h"

namespace orv {

class FilterFacility;
class OutputFolders;
class SIDatabase;
class ViolationSink;

// A three-byte ISO 639 language code as a stream carries it (not terminated; any bytes).
struct LanguageCode {
    char bytes[3] = {0, 0, 0};
};

// The constructors of the handler kinds, each with what its handler receives.
struct StreamHandlerMakers {
    using Subtitle = std::function<std::unique_ptr<SubtitleHandlerPort>(
        ViolationSink* sink, const std::string& folder, FilterFacility* facility, uint16_t programNumber,
        LanguageCode language)>;
    using Teletext = std::function<std::unique_ptr<TeletextHandlerPort>(
        const std::string& folder, FilterFacility* facility, uint32_t kind, ViolationSink* sink)>;
    using Carousel = std::function<std::unique_ptr<CarouselHandlerPort>(
        ViolationSink* sink, uint32_t mode, FilterFacility* facility, const std::string& folder,
        uint16_t programNumber)>;
    using TableDumper = std::function<std::unique_ptr<TableDumperPort>(
        FilterFacility* facility, const std::string& folder, ViolationSink* sink)>;
    using Audio = std::function<std::unique_ptr<AudioHandlerPort>(
        ViolationSink* sink, const std::string& folder, FilterFacility* facility, uint32_t kind,
        uint16_t programNumber, LanguageCode language)>;
    using SectionDumper = std::function<std::unique_ptr<SectionDumperPort>(
        FilterFacility* facility, const std::string& folder, ViolationSink* sink)>;
    using PidList = std::function<std::unique_ptr<PidListHandlerPort>(
        FilterFacility* facility, PacketSink* consumer, uint16_t identifier, uint8_t flag)>;

    Subtitle subtitle;
    Teletext teletext;
    Carousel carousel;
    TableDumper tableDumper;
    Audio audio;
    SectionDumper sectionDumper;
    PidList pidList;
    // An input begins, and it has ended (every section delivered, before any handler of the input
    // stops): for the kinds whose handlers share a thread (the carousels), so that it can catch up
    // with the input while every handler still runs. Either may be empty.
    std::function<void()> inputBegins;
    std::function<void()> inputEnded;
    // Why a carousel would be refused the PID's sections if it asked now (the carousels share one
    // filter per PID); may be empty (the PID's section filters are asked).
    std::function<FilterRefusal(const FilterFacility* facility, uint16_t pid)> carouselRefusal;
};

class StreamHandlerFactory {
public:
    // facility, database and sink may be null (the handlers then get null).
    StreamHandlerFactory(FilterFacility* facility, SIDatabase* database, ViolationSink* violationSink,
                         OutputFolders* outputFolders, StreamHandlerMakers makers);
    StreamHandlerFactory(const StreamHandlerFactory&) = delete;
    StreamHandlerFactory& operator=(const StreamHandlerFactory&) = delete;

    // The same database for every caller.
    SIDatabase* getSIDatabase() const { return database_; }
    FilterFacility* filterFacility() const { return facility_; }
    // Kept for the handlers' creators; the factory itself builds no path.
    OutputFolders* outputFolders() const { return outputFolders_; }
    // The sink the handlers report to unless their caller gives one of its own.
    ViolationSink* violationSink() const { return violationSink_; }
    // Why a handler reading its PID through that filter would be refused the filter if it started
    // now (None: it would have one; also without a facility, whose handlers are not made): asked
    // before a handler's folder and the handler are made, so that a request the PID refuses costs
    // this check and its row, and leaves nothing on disk.
    FilterRefusal filterRefusal(const HandlerFilterUse& use, uint16_t pid) const;

    // Each maker of a handler returns the new handler, owned by the caller, or null. The handler
    // reports to sink (borrowed: it must outlive the handler), or to the factory's when it is null.
    std::unique_ptr<SubtitleHandlerPort> newSubtitleHandler(const std::string& folder, uint16_t programNumber,
                                                            LanguageCode language, ViolationSink* sink = nullptr);
    // Kinds 0 to 6 are kept; any other becomes 0.
    std::unique_ptr<TeletextHandlerPort> newTeletextHandler(uint32_t kind, const std::string& folder,
                                                            ViolationSink* sink = nullptr);
    std::unique_ptr<CarouselHandlerPort> newCarouselHandler(uint32_t mode, const std::string& folder,
                                                            uint16_t programNumber, ViolationSink* sink = nullptr);
    std::unique_ptr<TableDumperPort> newPrivateTableDumper(const std::string& folder, ViolationSink* sink = nullptr);
    // Kinds 1 to 6 are kept; any other becomes 0. The two component values are the program_number
    // and the language.
    std::unique_ptr<AudioHandlerPort> newAudioHandler(uint32_t kind, const std::string& folder,
                                                      uint16_t programNumber, LanguageCode language,
                                                      ViolationSink* sink = nullptr);
    // No video handler is built: always null.
    std::unique_ptr<VideoHandlerPort> newVideoHandler(uint32_t kind, uint32_t first, uint32_t second);
    std::unique_ptr<SectionDumperPort> newPrivateSectionDumper(const std::string& folder);
    std::unique_ptr<PidListHandlerPort> newPidListHandler(PacketSink* consumer, uint16_t identifier, uint8_t flag);

    // The makers' input hooks (StreamHandlerMakers::inputBegins and inputEnded).
    void inputBegins() const;
    void inputEnded() const;

    // Receiver-profile settings, to the SI database; 0.
    int setCountry(uint32_t value);
    int setLanguage(uint32_t value);
    // An operation without a use; 0.
    int reserved11() const { return 0; }
    // Nothing to do: every handler's filters are stopped by the handler's owner. 0.
    int resetFilters() const { return 0; }

private:
    ViolationSink* sinkFor(ViolationSink* sink) const { return sink != nullptr ? sink : violationSink_; }

    FilterFacility* facility_;
    SIDatabase* database_;
    ViolationSink* violationSink_;
    OutputFolders* outputFolders_;
    StreamHandlerMakers makers_;
};

}  // namespace orv
