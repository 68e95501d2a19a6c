/*
 * Flattens a PMT into plain values, so that the checks need not walk descriptors again.
 * readPmtView takes the program's values from the first loop, then has readStream fill one entry
 * for each stream, where the component classifier adds its answers last. Views are meant to be
 * reused, so every value is reset before it is read. When a descriptor is repeated, bit rate,
 * service move and supplementary audio details keep the first one, while tags, audio types and
 * data broadcast ids are collected.
 */
#include "engine/model/rules/tables/PmtView.h"

#include "engine/model/classify/ComponentClassifier.h"
#include "engine/si/descriptors/dvb/DataBroadcastIdDescriptor.h"
#include "engine/si/descriptors/dvb/ServiceMoveDescriptor.h"
#include "engine/si/descriptors/dvb/StreamIdentifierDescriptor.h"
#include "engine/si/descriptors/extension/SupplementaryAudioDescriptor.h"
#include "engine/si/descriptors/mpeg/ISO639LanguageDescriptor.h"
#include "engine/si/descriptors/mpeg/MaximumBitRateDescriptor.h"
#include "engine/si/tables/PmtTable.h"

namespace orv {

namespace {

constexpr uint8_t kTagRelatedContent = 0x74;
// maximum_bitrate counts units of 50 bytes per second.
constexpr int64_t kBitsPerBitrateUnit = 400;

// The component classifier's answers for the stream (it reads the entry's descriptors itself,
// so it asks after the walk above is done).
void classify(PmtStream& stream, PmtStreamView& view)
{
    // A new classifier for each stream, so no answer can carry over from the one before.
    ComponentClassifier classifier;
    classifier.setEntry(&stream);
    view.isAudio = classifier.isAudio();
    view.isVideo = classifier.isVideo();
    view.isPrivateWithLanguage = classifier.isPrivateWithLanguage();
    view.isSsuCarousel = classifier.isSsuCarousel();
}

void readStream(PmtStream& stream, PmtStreamView& view)
{
    view.clear();
    view.streamType = stream.getStreamType();
    view.elementaryPid = stream.getElementaryPid();
    bool firstSupplementary = true;
    DescriptorIterator* descriptors = stream.getDescriptors();
    while (descriptors != nullptr && descriptors->hasNext()) {
        DescriptorAccessor* descriptor = descriptors->next();
        if (descriptor == nullptr)
            continue;
        const uint8_t tag = descriptor->getTag();
        // hasTag may have fewer slots than there are tag values, so a tag beyond its end is left
        // unrecorded instead of written outside the array.
        if (tag < view.hasTag.size())
            view.hasTag[tag] = true;
        if (tag == kTagRelatedContent)
            ++view.relatedContentDescriptors;
        if (auto* identifier = dynamic_cast<StreamIdentifierDescriptor*>(descriptor)) {
            // A negative value means there is no component tag to record; testing it before the
            // cast keeps -1 from becoming tag 0xFF.
            if (identifier->getComponentTag() >= 0)
                view.componentTags.push_back(static_cast<uint8_t>(identifier->getComponentTag()));
        } else if (auto* language = dynamic_cast<ISO639LanguageDescriptor*>(descriptor)) {
            // Read before the loop below, because next() moves the descriptor on to later entries.
            view.firstAudioTypes.push_back(language->getAudioType());
            for (; language->hasEntry(); language->next())
                ++view.languageEntries;
        } else if (auto* supplementary = dynamic_cast<SupplementaryAudioDescriptor*>(descriptor)) {
            view.hasSupplementaryAudio = true;
            // A separate flag is needed because mix type 0 is a real value and cannot stand for
            // "not read yet".
            if (firstSupplementary) {
                view.supplementaryMixType = supplementary->getMixType();
                view.supplementaryLanguageCodePresent = supplementary->getLanguageCodePresent();
                firstSupplementary = false;
            }
        } else if (auto* bitrate = dynamic_cast<MaximumBitRateDescriptor*>(descriptor)) {
            // Widened to 64 bits before multiplying; a value of 3 becomes 1200 bit/s.
            if (!view.maximumBitrate)
                view.maximumBitrate = int64_t{bitrate->getMaximumBitrate()} * kBitsPerBitrateUnit;
        } else if (auto* dataBroadcast = dynamic_cast<DataBroadcastIdDescriptor*>(descriptor)) {
            view.dataBroadcastIds.push_back(dataBroadcast->getDataBroadcastId());
        }
    }
    classify(stream, view);
}

}  // namespace

// Every field needs its line here: one left out would keep the value of whichever stream used this
// entry before. Clearing the vectors keeps their capacity for the next read.
void PmtStreamView::clear()
{
    streamType = 0;
    elementaryPid = 0;
    hasTag.fill(false);
    hasSupplementaryAudio = false;
    componentTags.clear();
    languageEntries = 0;
    firstAudioTypes.clear();
    supplementaryMixType = 0;
    supplementaryLanguageCodePresent = false;
    relatedContentDescriptors = 0;
    maximumBitrate.reset();
    dataBroadcastIds.clear();
    isAudio = false;
    isVideo = false;
    isPrivateWithLanguage = false;
    isSsuCarousel = false;
}

// Builds a new view on each call; the overload below lets a caller reuse one and its memory.
PmtView readPmtView(PmtTable& pmt)
{
    PmtView view;
    readPmtView(pmt, view);
    return view;
}

void readPmtView(PmtTable& pmt, PmtView& view)
{
    view.programNumber = pmt.getProgramNumber();
    view.pcrPid = pmt.getPcrPid();
    view.scrambled = pmt.isScrambled();
    view.maximumBitrate.reset();
    view.serviceMove.reset();
    DescriptorIterator* program = pmt.getProgramDescriptors();
    while (program != nullptr && program->hasNext()) {
        DescriptorAccessor* descriptor = program->next();
        // dynamic_cast turns a null descriptor into null, so a gap in the loop fails both tests
        // and needs no check of its own.
        if (auto* bitrate = dynamic_cast<MaximumBitRateDescriptor*>(descriptor); bitrate != nullptr && !view.maximumBitrate)
            view.maximumBitrate = int64_t{bitrate->getMaximumBitrate()} * kBitsPerBitrateUnit;
        if (auto* move = dynamic_cast<ServiceMoveDescriptor*>(descriptor); move != nullptr && !view.serviceMove)
            view.serviceMove = ServiceMove{move->getNewTransportStreamId(), move->getNewServiceId()};
    }
    // The streams already there are read into anew; the vector only grows.
    size_t read = 0;
    EntryIterator<PmtStream>* streams = pmt.getStreamLoop();
    while (streams != nullptr && streams->hasNext()) {
        PmtStream* stream = streams->next();
        if (stream == nullptr)
            continue;
        // Grows only when the existing entries are used up. This must come before readStream takes
        // its reference, as emplace_back may move the entries.
        if (read == view.streams.size())
            view.streams.emplace_back();
        readStream(*stream, view.streams[read++]);
    }
    // Drops entries left from a longer table: with five there and three read now, the last two go,
    // so loops over the streams see only this PMT.
    view.streams.resize(read);
}

}  // namespace orv
