/*
 * Sorts a PMT entry into a kind by a table of classifier tests and scan settings, and hands it to
 * the builder of that kind; EMM and ECM components are built on request without asking a setting.
 * Each builder gets a context that lends it the handlers, the output folders and the factory's
 * folder claims and refusals, so the components of one input share them. newInput has to come
 * before the components of an input, since it empties that shared state, and endInput before their
 * handlers stop.
 */
#include "engine/model/components/ComponentFactory.h"

#include "engine/core/common/EngineSettings.h"
#include "engine/core/common/StreamClock.h"
#include "engine/core/streams/StreamHandlerFactory.h"
#include "engine/model/components/ComponentKinds.h"
#include "engine/si/tables/PmtTable.h"

namespace orv {

namespace {

// The kinds, in the order their tests are asked.
enum class Kind { Subtitle, Teletext, Vbi, SoftwareUpdate, Metadata, GuidePlus, HbbTv, ObjectCarousel, Audio, None };

struct KindRow {
    // The kind is what createComponent switches on. A null test stands for isUpdateCarousel, and
    // the setting selects the kind when it is not 0.
    Kind kind;
    bool (ComponentClassifier::*test)() const;
    uint8_t (EngineSettings::*setting)() const;
};

// Two classifier questions make up this one kind, which a single member pointer in the table could
// not express.
bool isUpdateCarousel(const ComponentClassifier& classifier)
{
    return classifier.isSsuCarousel() || classifier.isOadCarousel();
}

// Row order is significant where several tests hold: teletext wins over VBI. The last three
// carousel rows share one setting, so their order among themselves changes only the flags the
// component is built with.
constexpr KindRow kKinds[] = {
    {Kind::Subtitle, &ComponentClassifier::hasSubtitlingDescriptor, &EngineSettings::getScanSubsDVB},
    {Kind::Teletext, &ComponentClassifier::hasTeletextDescriptor, &EngineSettings::getScanTeletext},
    {Kind::Vbi, &ComponentClassifier::hasVbiDataDescriptor, &EngineSettings::getScanVBI},
    {Kind::SoftwareUpdate, nullptr, &EngineSettings::getScanSSU},  // SSU or OAD
    {Kind::Metadata, &ComponentClassifier::isMetadataCarousel, &EngineSettings::getBroadcastRecordLists},
    {Kind::GuidePlus, &ComponentClassifier::isGuidePlusCarousel, &EngineSettings::getScanMHEG5},
    {Kind::HbbTv, &ComponentClassifier::isHbbTvCarousel, &EngineSettings::getScanMHEG5},
    {Kind::ObjectCarousel, &ComponentClassifier::isObjectCarouselKind, &EngineSettings::getScanMHEG5},
    {Kind::Audio, &ComponentClassifier::isAudio, &EngineSettings::getAudioCodec},
};

// The kind the entry's component is of: the first row whose test holds decides, and none when its
// setting is off (or there are no settings).
Kind selectedKind(ComponentClassifier& classifier, const EngineSettings* settings, PmtStream* entry)
{
    if (settings == nullptr || entry == nullptr)
        return Kind::None;
    classifier.setEntry(entry);
    Kind kind = Kind::None;
    for (const KindRow& row : kKinds) {
        const bool holds = row.test != nullptr ? (classifier.*row.test)() : isUpdateCarousel(classifier);
        if (holds) {
            // The loop ends whether or not the setting is on. If it ended only on a selected kind,
            // a teletext stream declined by its setting could come back as VBI or audio.
            if ((settings->*row.setting)() != 0)
                kind = row.kind;
            break;
        }
    }
    // The entry is borrowed, so the classifier forgets it before returning.
    classifier.setEntry(nullptr);
    return kind;
}

}  // namespace

ComponentFactory::ComponentFactory(StreamHandlerFactory* handlers, OutputFolders* folders,
                                   const EngineSettings* settings)
    : handlers_(handlers),
      folders_(folders),
      settings_(settings),
      heldRows_(handlers != nullptr ? handlers->violationSink() : nullptr)
{
}

// The state of the previous input goes first, then the handlers are told.
void ComponentFactory::newInput()
{
    claims_.clear();
    refusals_.clear();
    firstPatAt_.reset();
    if (handlers_ != nullptr)
        handlers_->inputBegins();
}

void ComponentFactory::notePat()
{
    // Only the first PAT met with a clock set is marked; later ones leave the position alone until
    // newInput clears it.
    if (!firstPatAt_ && clock_ != nullptr)
        firstPatAt_ = clock_->position();
}

void ComponentFactory::endInput()
{
    if (handlers_ != nullptr)
        handlers_->inputEnded();
}

// Shares selectedKind with createComponent, so the two agree on the kind. createComponent also
// needs handlers, folders and a PMT, and gives null without them even when this is true.
bool ComponentFactory::selects(PmtStream* entry)
{
    return selectedKind(classifier_, settings_, entry) != Kind::None;
}

FilterRefusal ComponentFactory::carouselRefusal(uint16_t pid) const
{
    // Without handlers nothing could be given a filter, so the answer is a refusal.
    return handlers_ != nullptr ? handlers_->filterRefusal(CarouselHandlerPort::kFilterUse, pid)
                                : FilterRefusal::Refused;
}

ViolationSink* ComponentFactory::violationSink() const
{
    return handlers_ != nullptr ? handlers_->violationSink() : nullptr;
}

std::unique_ptr<ProgramComponent> ComponentFactory::createComponent(std::string_view streamName, PmtTable* pmt,
                                                                    PmtStream* entry, std::string_view notServed)
{
    if (handlers_ == nullptr || folders_ == nullptr || pmt == nullptr)
        return nullptr;
    // None also covers a missing entry or missing settings, which is why both are dereferenced
    // below without a test.
    const Kind kind = selectedKind(classifier_, settings_, entry);
    if (kind == Kind::None)
        return nullptr;

    // The fields are filled by position. The clock and the first PAT position stay empty here, as
    // only EMM and ECM components are given them; the held row store is passed only here.
    ComponentContext context{*handlers_, *folders_, claims_, streamName, nullptr, {}, &heldRows_};
    context.notServed = notServed;
    context.refusals = &refusals_;
    switch (kind) {
    case Kind::Subtitle:
        return newSubtitleComponent(context, *pmt, *entry);
    case Kind::Teletext:
        return newTeletextComponent(context, *pmt, *entry);
    case Kind::Vbi:
        return newVbiComponent(context, *pmt, *entry);
    case Kind::SoftwareUpdate:
        return newSoftwareUpdateComponent(context, *pmt, *entry);
    case Kind::Metadata:
        return newMetadataComponent(context, *pmt, *entry, settings_->getMetadataCarouselOption() != 0);
    case Kind::GuidePlus:
        // The three flags go by position: the second is set for Guide Plus+ alone, the first for
        // HbbTv alone, and the third carries the application carousel option for the remaining
        // object carousels.
        return newObjectCarouselComponent(context, *pmt, *entry, false, true, false);
    case Kind::HbbTv:
        return newObjectCarouselComponent(context, *pmt, *entry, true, false, false);
    case Kind::ObjectCarousel:
        return newObjectCarouselComponent(context, *pmt, *entry, false, false,
                                          settings_->getAppCarouselOption() != 0);
    case Kind::Audio:
        return newAudioComponent(context, *pmt, *entry);
    // Already returned above; listed so that the switch names every kind.
    case Kind::None:
        break;
    }
    return nullptr;
}

std::unique_ptr<ProgramComponent> ComponentFactory::createEmmComponent(std::string_view streamName, uint16_t caPid,
                                                                       uint16_t caSystemId, std::string_view notServed)
{
    if (handlers_ == nullptr || folders_ == nullptr)
        return nullptr;
    // Uses the same claims and refusals as the stream components, so EMM folders are kept apart
    // from theirs. The first PAT position is empty until notePat has marked one.
    return newEmmComponent(
        {*handlers_, *folders_, claims_, streamName, clock_, firstPatAt_, nullptr, notServed, &refusals_}, caPid,
        caSystemId);
}

std::unique_ptr<ProgramComponent> ComponentFactory::createEcmComponent(std::string_view streamName, uint16_t caPid,
                                                                       uint16_t programNumber, uint16_t caSystemId,
                                                                       std::string_view notServed)
{
    if (handlers_ == nullptr || folders_ == nullptr)
        return nullptr;
    // The same context as for an EMM component; the program number is passed on as well, since an
    // ECM PID belongs to a program.
    return newEcmComponent(
        {*handlers_, *folders_, claims_, streamName, clock_, firstPatAt_, nullptr, notServed, &refusals_}, caPid,
        programNumber, caSystemId);
}

}  // namespace orv
