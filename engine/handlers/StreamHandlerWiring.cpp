// Where each stream handler class is joined to the engine: the one constructor per kind that the
// StreamHandlerFactory calls. A kind whose class is not in the engine yet makes nothing (its
// components keep their entries without a handler, and their records answer 0): wiring it is the
// include and the one construction line marked "WIRE" below.

#include "engine/handlers/StreamHandlerWiring.h"

#include "engine/core/streams/PidListHandler.h"
#include "engine/handlers/HandlerAdapters.h"
#include "engine/handlers/audio/AudioTrackHandler.h"
#include "engine/handlers/carousel/CarouselStreamHandler.h"
#include "engine/handlers/sections/PrivateSectionDumpers.h"
#include "engine/handlers/subtitles/SubtitleHandler.h"
#include "engine/handlers/teletext/TeletextHandler.h"
#include "engine/model/timing/TableRepetitionMonitor.h"

namespace orv {

StreamHandlerMakers engineStreamHandlerMakers(TableRepetitionMonitor* repetitionMonitor, SubtitleBudget* subtitleBudget,
                                              std::shared_ptr<CarouselScanShare> carousels, OutputBudget* audioBudget)
{
    StreamHandlerMakers makers;

    // DVB subtitles, engine/handlers/subtitles (SubtitleHandler).
    makers.subtitle = [subtitleBudget](ViolationSink* sink, const std::string& folder, FilterFacility* facility,
                                       uint16_t programNumber,
                                       LanguageCode language) -> std::unique_ptr<SubtitleHandlerPort> {
        return adaptHandler<SubtitleHandlerAdapter>(
            newSubtitleHandler(sink, folder, facility, programNumber, language.bytes, subtitleBudget));
    };

    // Teletext and VBI, engine/handlers/teletext (TeletextHandler).
    makers.teletext = [](const std::string& folder, FilterFacility* facility, uint32_t kind,
                         ViolationSink* sink) -> std::unique_ptr<TeletextHandlerPort> {
        return adaptHandler<TeletextHandlerAdapter>(newTeletextHandler(folder, facility, kind, sink));
    };

    // DSM-CC carousels, engine/handlers/carousel (CarouselStreamHandler). Every carousel of a scan
    // processes its sections on one dispatch thread and draws on one memory budget.
    if (!carousels)
        carousels = std::make_shared<CarouselScanShare>();
    makers.carousel = [carousels](ViolationSink* sink, uint32_t mode, FilterFacility* facility,
                                  const std::string& folder,
                                  uint16_t programNumber) -> std::unique_ptr<CarouselHandlerPort> {
        return adaptHandler<CarouselHandlerAdapter>(
            newCarouselStreamHandler(sink, mode, facility, folder, programNumber, carousels));
    };
    // At the end of an input the carousels' thread hands on every section delivered before any
    // handler stops; a PID asked for after that is judged, not opened.
    makers.inputBegins = [carousels] { carousels->dispatch->beginInput(); };
    makers.inputEnded = [carousels] { carousels->dispatch->endInput(); };
    // A carousel the PID would refuse is not made (its request is named instead).
    makers.carouselRefusal = [carousels](const FilterFacility* facility, uint16_t pid) {
        return carousels->dispatch->refusal(facility, pid);
    };

    // Audio tracks, engine/handlers/audio (AudioTrackHandler). Every PTS error a handler counts
    // is counted by the repetition monitor too, for the stream health check; the logs and track
    // files of every handler of a scan share the audio output budget.
    makers.audio = [repetitionMonitor, audioBudget](ViolationSink* sink, const std::string& folder,
                                                    FilterFacility* facility, uint32_t kind, uint16_t programNumber,
                                                    LanguageCode language) -> std::unique_ptr<AudioHandlerPort> {
        auto handler = newAudioTrackHandler(sink, folder, facility, kind, programNumber, language.bytes, audioBudget);
        if (handler && repetitionMonitor != nullptr)
            handler->setPtsErrorCounter([repetitionMonitor] { repetitionMonitor->countPtsError(); });
        return adaptHandler<AudioHandlerAdapter>(std::move(handler));
    };

    // Section dumps of conditional-access and hidden PIDs, engine/handlers/sections.
    makers.tableDumper = [](FilterFacility* facility, const std::string& folder, ViolationSink* sink) {
        return newPrivateTableDumper(folder, sink, facility);
    };
    makers.sectionDumper = [](FilterFacility* facility, const std::string& folder, ViolationSink* sink) {
        return newPrivateSectionDumper(folder, facility, sink);
    };

    // The program extractor's packet copier, engine/core/streams.
    makers.pidList = [](FilterFacility* facility, PacketSink* consumer, uint16_t identifier,
                        uint8_t flag) -> std::unique_ptr<PidListHandlerPort> {
        return PidListHandler::create(facility, consumer, identifier, flag);
    };
    return makers;
}

}  // namespace orv
