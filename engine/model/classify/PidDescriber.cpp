/*
 * Words one line of display text for a PID, from its CA system or from its PMT entry. For an
 * entry, describeComponent builds the program label and picks a helper by stream_type; the helper
 * looks for telling descriptors first and falls back to the name of the stream_type. The text ends
 * up in the member text_, and the public describe calls return a pointer into it, so a caller has
 * to copy it before asking again. The classifier and the audio probe are shared by the helpers and
 * hold the entry only while one call runs.
 */
#include "engine/model/classify/PidDescriber.h"

#include <cstdarg>
#include <cstdio>

#include "engine/model/classify/ClassifierDescriptors.h"
#include "engine/model/violations/ViolationText.h"
#include "engine/si/descriptors/dvb/ApplicationSignallingDescriptor.h"
#include "engine/si/descriptors/dvb/DataBroadcastIdDescriptor.h"
#include "engine/si/descriptors/dvb/SubtitlingDescriptor.h"
#include "engine/si/descriptors/dvb/TeletextDescriptor.h"
#include "engine/si/descriptors/dvb/VBIDataDescriptor.h"
#include "engine/si/descriptors/mpeg/CarouselIdDescriptor.h"
#include "engine/si/names/DvbNames.h"
#include "engine/si/tables/PmtTable.h"

namespace orv {

namespace {

using namespace classify;


constexpr uint32_t kSpecifierFreesat = 0x46534154;  // "FSAT"

// Longest program label kept, in bytes.
constexpr std::size_t kLabelCapacity = 64;

// A three-letter language code as shown: a NUL byte is a blank, so it never ends the text early,
// and any other byte outside printable ASCII is a '.', since the code's bytes are the stream's and
// the description is a list cell that must be text.
struct LanguageText {
    // The fourth byte ends the string, so that the code can be printed with %s.
    char chars[4] = {' ', ' ', ' ', '\0'};
    explicit LanguageText(const char code[3])
    {
        // The bytes 65 00 E9 come out as "e .": the NUL as a blank, the byte above 0x7E as a dot.
        for (int i = 0; i < 3; ++i) {
            const auto byte = static_cast<unsigned char>(code[i]);
            chars[i] = byte == 0 ? ' ' : (byte < 0x20 || byte > 0x7E) ? '.' : code[i];
        }
    }
};

// The carousel texts by data_broadcast_id: with and without the carousel_id.
struct CarouselText {
    uint16_t dataBroadcastId;
    // Both texts are printf formats that take the label first. withId is also given the
    // carousel_id; the first two rows have no conversion for it, and the surplus argument is then
    // not read.
    const char* withId;
    const char* withoutId;
};
// The same six ids are constants in ComponentClassifier. They are literals here, so a changed id
// has to be changed in both places.
constexpr CarouselText kCarouselTexts[] = {
    {0x000A, "%s DVB SSU Carousel", "%s DVB SSU Carousel"},
    {0x0111, "%s UK DTG OAD Carousel", "%s UK DTG OAD Carousel"},
    {0x0106, "%s MHEG-5 UK Carousel (0x%04X)", "%s MHEG-5 UK Carousel"},
    {0x00F0, "%s MHP Carousel (0x%04X)", "%s MHP Carousel"},
    {0x010C, "%s Guide Plus+ Carousel (0x%04X)", "%s Guide Plus+ Carousel"},
    {0x0123, "%s HbbTv Carousel (0x%04X)", "%s HbbTv Carousel"},
};

// data_service_id names of the VBI data descriptor (EN 300 468 table 104); above 7 "Reserved".
constexpr const char* kVbiServiceNames[] = {"Reserved", "Txt", "Inverted Txt", "Reserved",
                                            "VPS",      "WSS", "CC",           "Samples"};

// The entries over all descriptors of a tag whose entries start with a language code; the code of
// the first entry goes into firstLanguage.
template <class Accessor>
uint32_t countEntries(PmtStream* stream, int tag, DescriptorKind kind, char firstLanguage[3])
{
    // Counts entries, not distinct languages: descriptors with one and two entries give 3, even if
    // two of them name the same language. Without an entry firstLanguage keeps what the caller put
    // there.
    uint32_t entries = 0;
    forEachOf<Accessor>(descriptorsOf(stream, tag), kind, [&](Accessor& descriptor) {
        for (; descriptor.hasEntry(); descriptor.next())
            if (entries++ == 0)
                descriptor.getLanguage(firstLanguage);
        // True lets the walk go on to the next descriptor of the tag.
        return true;
    });
    return entries;
}

// The AAC profile names by codec, and the level and channel parts.
const char* aacProfileName(uint32_t codec)
{
    // The cases are the values of AudioKind::codec; 3 and whatever is not listed give the plain
    // family name.
    switch (codec) {
    case 4: return "AAC-LC";
    case 5: return "HE-AACv1";
    case 6: return "HE-AACv2";
    default: return "AAC";
    }
}

}  // namespace

// The name tables are made once per describer. Each use of names_ tests it for null, and without
// them the CA texts are empty and stream types have no name.
PidDescriber::PidDescriber() : names_(newDvbNames())
{
    // Room for the longest text and its terminator up front, so that later assignments need not
    // allocate.
    text_.reserve(kMaxTextBytes + 1);
}

// Defined here because the header only forward-declares DvbNames, and unique_ptr needs the
// complete type to delete it.
PidDescriber::~PidDescriber() = default;

// Replaces the whole of text_, never appends, so the last call made for a description decides it.
// The text is built in a local buffer first and copied after the arguments have been read.
void PidDescriber::format(const char* format, ...)
{
    char buffer[kMaxTextBytes + 1];
    va_list args;
    va_start(args, format);
    formatViolationText(buffer, sizeof buffer, format, args);
    va_end(args);
    text_.assign(buffer);
}

// A count of 0 for program 5 gives "Program 5"; a count of 1 gives "Shared (2)" and the program
// number is dropped. The longest result, "Shared (4294967295)", has 19 characters and fits the
// buffer.
std::string PidDescriber::programLabel(uint16_t programNumber, uint32_t sharedCount)
{
    char label[kLabelCapacity];
    if (sharedCount >= 1)
        std::snprintf(label, sizeof label, "Shared (%u)", sharedCount + 1);
    else
        std::snprintf(label, sizeof label, "Program %d", programNumber);
    return label;
}

const char* PidDescriber::streamTypeName(uint8_t streamType) const
{
    return names_ ? names_->streamTypeName(streamType) : "";
}

const char* PidDescriber::describeEmm(uint16_t caSystemId)
{
    // Cleared first, so that without name tables the answer is empty and not the text of the call
    // before.
    text_.clear();
    if (names_)
        format("EMM %s (0x%04X)", names_->caSystemName(caSystemId), caSystemId);
    return text_.c_str();
}

const char* PidDescriber::describeEcm(uint16_t programNumber, uint32_t sharedCount, uint16_t caSystemId)
{
    text_.clear();
    if (names_)
        format("%s ECM %s (0x%04X)", programLabel(programNumber, sharedCount).c_str(),
               names_->caSystemName(caSystemId), caSystemId);
    return text_.c_str();
}

const char* PidDescriber::describeComponent(uint16_t programNumber, bool isPcr, uint32_t sharedCount,
                                            PmtStream* stream)
{
    text_.clear();
    // A null stream leaves before the first lookup; the helpers dereference the stream without
    // testing it.
    if (stream == nullptr)
        return text_.c_str();
    const std::string label = programLabel(programNumber, sharedCount);
    const uint8_t type = stream->getStreamType();
    if (type == 0x06 || (type >= 0x81 && type <= 0x87)) {
        privatePesText(label, stream);
    } else if (type == 0x05) {
        privateSectionsText(label, stream);
    } else if (type >= 0x0A && type <= 0x0D) {
        dsmccText(label, stream);
    } else {
        // Types outside the ranges above, 0x03 or 0x1B for example, are sorted by the classifier.
        // Audio is asked before video.
        classifier_.setEntry(stream);
        if (classifier_.isAudio()) {
            // Held in a string of its own, because the AAC text is a temporary and audioText takes
            // only a pointer.
            const std::string typeText = classifier_.isAac() ? aacDescription(stream) : streamTypeName(type);
            audioText(label, typeText.c_str(), stream);
        } else if (classifier_.isVideo()) {
            // A video entry goes through the descriptor tests too, so that HEVC and Dirac get
            // their own wording; other video ends at the stream_type name there.
            privatePesText(label, stream);
        } else {
            format(isPcr ? "%s %s (PCR)" : "%s %s", label.c_str(), streamTypeName(type));
        }
    }
    // The entry is borrowed from its PMT, so neither helper object may keep it past this call. The
    // helpers that return early still come back through here.
    classifier_.setEntry(nullptr);
    probe_.setComponent(nullptr);
    return text_.c_str();
}

// The order of the tests is the rule: the first that holds names the stream, so one with both a
// subtitling and a teletext descriptor is shown as subtitles.
void PidDescriber::privatePesText(const std::string& label, PmtStream* stream)
{
    classifier_.setEntry(stream);
    text_.clear();
    if (classifier_.hasSubtitlingDescriptor()) {
        char language[3] = {' ', ' ', ' '};
        const uint32_t entries =
            countEntries<SubtitlingDescriptor>(stream, kTagSubtitling, DescriptorKind::Subtitling, language);
        // One HD entry among several makes the whole text say HD.
        const bool hd = classifier_.hasHdSubtitles();
        // A single entry shows its language; otherwise the number is shown, "(2 lang)" for two
        // entries and "(0 lang)" for a descriptor without entries.
        if (entries == 1) {
            const LanguageText shown(language);
            format(hd ? "%s DVB HD Subtitles (%s)" : "%s DVB Subtitles (%s)", label.c_str(), shown.chars);
        } else {
            format(hd ? "%s DVB HD Subtitles (%u lang)" : "%s DVB Subtitles (%u lang)", label.c_str(), entries);
        }
    } else if (classifier_.hasTeletextDescriptor()) {
        char language[3] = {' ', ' ', ' '};
        const uint32_t entries =
            countEntries<TeletextDescriptor>(stream, kTagTeletext, DescriptorKind::Teletext, language);
        if (entries == 1)
            format("%s Teletext (%s)", label.c_str(), LanguageText(language).chars);
        else
            format("%s Teletext (%u lang)", label.c_str(), entries);
    } else if (classifier_.isAc3()) {
        audioText(label, "AC-3 Audio Stream", stream);
    } else if (classifier_.isAc3Type83()) {
        audioText(label, "Dolby TrueHD Audio Stream", stream);
    } else if (classifier_.isEnhancedAc3()) {
        audioText(label, "EAC-3 Audio Stream", stream);
    } else if (classifier_.isDts()) {
        audioText(label, "DTS Audio Stream", stream);
    } else if (classifier_.isDtsRegistered()) {
        // DTS1, DTS2 and DTS3 register plain DTS core frames; only DTSH says DTS-HD.
        audioText(label, classifier_.isDtsHdRegistered() ? "DTS-HD Master Audio Stream" : "DTS Audio Stream", stream);
    } else if (classifier_.isPrivateWithLanguage()) {
        // Asked before isAudio, which is true for these streams as well and would show them under
        // their stream_type name.
        audioText(label, "User Private Audio Stream", stream);
    } else if (classifier_.isAudio()) {
        audioText(label, streamTypeName(stream->getStreamType()), stream);
    } else if (classifier_.hasVbiDataDescriptor()) {
        vbiText(label, stream);
    } else if (classifier_.isHevc()) {
        format("%s H.265 HEVC Video Stream", label.c_str());
    } else if (classifier_.isDirac()) {
        format("%s DIRAC Video Stream", label.c_str());
    } else {
        format("%s %s", label.c_str(), streamTypeName(stream->getStreamType()));
    }
}

void PidDescriber::privateSectionsText(const std::string& label, PmtStream* stream)
{
    classifier_.setEntry(stream);
    if (classifier_.hasRelatedContentDescriptor()) {
        format("%s RCT", label.c_str());
        return;
    }
    // The first entry of the first descriptor names the application; with no entry or no name
    // tables the preset text stays.
    if (classifier_.hasApplicationSignalling()) {
        const char* application = "MHP Carousel";
        auto* signalling = firstOf<ApplicationSignallingDescriptor>(stream, kTagApplicationSignalling,
                                                                    DescriptorKind::ApplicationSignalling);
        if (signalling != nullptr && signalling->hasEntry() && names_)
            application = names_->applicationTypeName(signalling->getApplicationType());
        format("%s AIT (%s)", label.c_str(), application);
        return;
    }
    // Private tags have a meaning only under their private data specifier, so the search is tied
    // to this one.
    DescriptorIterator* freesat = stream->findDescriptors(kSpecifierFreesat, kTagFreesatPrivate, 0);
    if (freesat != nullptr && freesat->hasNext()) {
        format("%s Freesat %s", label.c_str(), "Private Table");
        return;
    }
    format("%s %s", label.c_str(), streamTypeName(stream->getStreamType()));
}

void PidDescriber::dsmccText(const std::string& label, PmtStream* stream)
{
    // Only the first data_broadcast_id counts. If it is not in the table, the loop runs out and
    // the metadata test below decides.
    auto* id = firstOf<DataBroadcastIdDescriptor>(stream, kTagDataBroadcastId, DescriptorKind::DataBroadcastId);
    if (id != nullptr) {
        const uint16_t dataBroadcastId = id->getDataBroadcastId();
        for (const CarouselText& carousel : kCarouselTexts) {
            if (carousel.dataBroadcastId != dataBroadcastId)
                continue;
            // With data_broadcast_id 0x0123 and carousel_id 0x2A the text ends in "HbbTv Carousel
            // (0x002A)"; without a carousel_id descriptor the bracket is left out.
            auto* carouselId = firstOf<CarouselIdDescriptor>(stream, kTagCarouselId, DescriptorKind::CarouselId);
            if (carouselId != nullptr)
                format(carousel.withId, label.c_str(), carouselId->getCarouselId());
            else
                format(carousel.withoutId, label.c_str());
            return;
        }
    }
    DescriptorIterator* metadata = descriptorsOf(stream, kTagMetadata);
    if (metadata != nullptr && metadata->hasNext())
        format("%s DSM-CC Metadata Service", label.c_str());
    else
        format("%s %s", label.c_str(), streamTypeName(stream->getStreamType()));
}

void PidDescriber::audioText(const std::string& label, const char* typeText, PmtStream* stream)
{
    probe_.setComponent(stream);
    // One language is shown by its code, two are taken as dual mono, more are counted, and none
    // adds nothing. Only the single-language text can carry the AD mark.
    const uint32_t languages = probe_.languageCount();
    if (languages == 1) {
        char code[3] = {' ', ' ', ' '};
        probe_.languageAt(code);
        const LanguageText shown(code);
        format(probe_.isAudioDescription() ? "%s %s AD (%s)" : "%s %s (%s)", label.c_str(), typeText, shown.chars);
    } else if (languages == 2) {
        format("%s %s (DualMono)", label.c_str(), typeText);
    } else if (languages > 2) {
        format("%s %s (%u lang)", label.c_str(), typeText, languages);
    } else {
        format("%s %s", label.c_str(), typeText);
    }
}

void PidDescriber::vbiText(const std::string& label, PmtStream* stream)
{
    auto* vbi = firstOf<VBIDataDescriptor>(stream, kTagVbiData, DescriptorKind::VBIData);
    // With nothing to name, the text is empty, without even the label.
    if (vbi == nullptr || !vbi->hasEntry()) {
        text_.clear();
        return;
    }
    const uint8_t id = vbi->getDataServiceId();
    // Id 5 gives "WSS"; id 8 and above would lie past the eight names, so the bound is tested
    // before the table is read.
    format("%s VBI Data (%s)", label.c_str(), id < std::size(kVbiServiceNames) ? kVbiServiceNames[id] : "Reserved");
}

std::string PidDescriber::aacDescription(PmtStream* stream) const
{
    // A local classifier, since setEntry changes its object and this method is const; classifier_
    // keeps its entry.
    ComponentClassifier classifier;
    classifier.setEntry(stream);
    const AudioKind kind = classifier.audioKind();
    std::string text = aacProfileName(kind.codec);
    // Level 0 means unknown and is left out. Codec 5 at level 2 in stereo on stream_type 0x0F
    // gives "HE-AACv1@L2 Audio Stream ADTS": of the channel codes only 3 is shown.
    if (kind.level >= 1 && kind.level <= 5)
        text += "@L" + std::to_string(kind.level);
    if (kind.channels == 3)
        text += " 5.1";
    text += " Audio Stream";
    if (stream->getStreamType() == 0x11)
        text += " LATM";
    else if (stream->getStreamType() == 0x0F)
        text += " ADTS";
    return text;
}

}  // namespace orv
