/*
 * Turns each request for a stream handler into a call of the matching maker from the table given
 * at construction, and yields null when that entry is empty. On the way it adds the shared
 * facility, picks the violation sink and folds out-of-range teletext and audio kinds to 0. Callers
 * can ask filterRefusal before they request a handler. Country and language settings go straight
 * through to the database.
 */
#include "engine/core/streams/StreamHandlerFactory.h"

#include "engine/core/filters/FilterFacility.h"
#include "engine/core/filters/PidFilterManager.h"
#include "engine/core/sicache/SIDatabase.h"

namespace orv {

namespace {

constexpr uint32_t kMaxTeletextKind = 6;
constexpr uint32_t kMinAudioKind = 1;
constexpr uint32_t kMaxAudioKind = 6;

}  // namespace

// The four pointers are stored as given and not deleted here, so their targets must outlive their
// use through the factory. The maker table is moved in and owned.
StreamHandlerFactory::StreamHandlerFactory(FilterFacility* facility, SIDatabase* database,
                                           ViolationSink* violationSink, OutputFolders* outputFolders,
                                           StreamHandlerMakers makers)
    : facility_(facility),
      database_(database),
      violationSink_(violationSink),
      outputFolders_(outputFolders),
      makers_(std::move(makers))
{
}

FilterRefusal StreamHandlerFactory::filterRefusal(const HandlerFilterUse& use, uint16_t pid) const
{
    // Must come first, since both paths below work on the facility.
    if (facility_ == nullptr)
        return FilterRefusal::None;
    // Asked ahead of the section filters because carousels share one filter per PID, so their
    // limit differs from that of separate filters. Without this hook a carousel falls through to
    // sectionRefusal, as its use has pes false.
    if (use.carousel && makers_.carouselRefusal)
        return makers_.carouselRefusal(facility_, pid);
    const PidFilterManager& manager = facility_->manager();
    return use.pes ? manager.pesRefusal(pid) : manager.sectionRefusal(pid);
}

std::unique_ptr<SubtitleHandlerPort> StreamHandlerFactory::newSubtitleHandler(const std::string& folder,
                                                                              uint16_t programNumber,
                                                                              LanguageCode language,
                                                                              ViolationSink* sink)
{
    // Calling an empty std::function throws, so each maker is tested before use.
    if (!makers_.subtitle)
        return nullptr;
    return makers_.subtitle(sinkFor(sink), folder, facility_, programNumber, language);
}

std::unique_ptr<TeletextHandlerPort> StreamHandlerFactory::newTeletextHandler(uint32_t kind, const std::string& folder,
                                                                              ViolationSink* sink)
{
    if (!makers_.teletext)
        return nullptr;
    // The kind is unsigned, so an upper bound is enough: 6 stays 6, 7 becomes 0.
    return makers_.teletext(folder, facility_, kind <= kMaxTeletextKind ? kind : 0, sinkFor(sink));
}

std::unique_ptr<CarouselHandlerPort> StreamHandlerFactory::newCarouselHandler(uint32_t mode, const std::string& folder,
                                                                              uint16_t programNumber,
                                                                              ViolationSink* sink)
{
    if (!makers_.carousel)
        return nullptr;
    // The mode is passed on unchecked, unlike the teletext and audio kinds.
    return makers_.carousel(sinkFor(sink), mode, facility_, folder, programNumber);
}

std::unique_ptr<TableDumperPort> StreamHandlerFactory::newPrivateTableDumper(const std::string& folder,
                                                                            ViolationSink* sink)
{
    if (!makers_.tableDumper)
        return nullptr;
    return makers_.tableDumper(facility_, folder, sinkFor(sink));
}

std::unique_ptr<AudioHandlerPort> StreamHandlerFactory::newAudioHandler(uint32_t kind, const std::string& folder,
                                                                        uint16_t programNumber, LanguageCode language,
                                                                        ViolationSink* sink)
{
    if (!makers_.audio)
        return nullptr;
    // Here 0 lies outside the kept range but maps to itself, so 0 and 7 both reach the maker as 0.
    const uint32_t kept = kind >= kMinAudioKind && kind <= kMaxAudioKind ? kind : 0;
    return makers_.audio(sinkFor(sink), folder, facility_, kept, programNumber, language);
}

std::unique_ptr<VideoHandlerPort> StreamHandlerFactory::newVideoHandler(uint32_t, uint32_t, uint32_t)
{
    return nullptr;
}

std::unique_ptr<SectionDumperPort> StreamHandlerFactory::newPrivateSectionDumper(const std::string& folder)
{
    if (!makers_.sectionDumper)
        return nullptr;
    // Callers cannot give a sink of their own here, so the factory's is passed even when it is
    // null.
    return makers_.sectionDumper(facility_, folder, violationSink_);
}

std::unique_ptr<PidListHandlerPort> StreamHandlerFactory::newPidListHandler(PacketSink* consumer, uint16_t identifier,
                                                                            uint8_t flag)
{
    if (!makers_.pidList)
        return nullptr;
    // No violation sink goes to this maker; the consumer receives packets, not reports.
    return makers_.pidList(facility_, consumer, identifier, flag);
}

void StreamHandlerFactory::inputBegins() const
{
    // The hook is optional; without one the call does nothing.
    if (makers_.inputBegins)
        makers_.inputBegins();
}

void StreamHandlerFactory::inputEnded() const
{
    if (makers_.inputEnded)
        makers_.inputEnded();
}

int StreamHandlerFactory::setCountry(uint32_t value)
{
    // Without a database the value is dropped and the result is still 0, so 0 does not tell that
    // the setting was kept. The same holds for setLanguage.
    if (database_ != nullptr)
        database_->setCountry(value);
    return 0;
}

int StreamHandlerFactory::setLanguage(uint32_t value)
{
    if (database_ != nullptr)
        database_->setLanguage(value);
    return 0;
}

}  // namespace orv
