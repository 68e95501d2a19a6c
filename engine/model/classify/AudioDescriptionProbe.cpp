/*
 * Answers questions about spoken language and visually impaired commentary by walking the
 * descriptors of one PMT stream entry. Nothing is cached: each question starts a new walk, and the
 * visitor passed to it returns false to end that walk early. A question must therefore finish its
 * walk before another starts.
 */
#include "engine/model/classify/AudioDescriptionProbe.h"

#include "engine/model/classify/ClassifierDescriptors.h"
#include "engine/si/descriptors/extension/SupplementaryAudioDescriptor.h"
#include "engine/si/descriptors/mpeg/ISO639LanguageDescriptor.h"

namespace orv {

namespace {

using namespace classify;

constexpr int kExtensionSupplementaryAudio = 0x06;
constexpr int kAudioTypeVisualImpairedCommentary = 3;
constexpr uint8_t kMixTypeSupplementary = 0;
// Tag, length, extension tag and the byte that holds mix_type.
constexpr uint16_t kSupplementaryAudioMinLength = 4;

template <class Visit>
void forEachLanguageDescriptor(PmtStream* stream, Visit&& visit)
{
    classify::forEachOf<ISO639LanguageDescriptor>(classify::descriptorsOf(stream, kTagIso639Language),
                                                  DescriptorKind::ISO639Language, visit);
}

}  // namespace

uint32_t AudioDescriptionProbe::languageCount() const
{
    uint32_t count = 0;
    // Returning true carries the count on into further descriptors: two descriptors with one entry
    // each give 2, like one descriptor with two.
    forEachLanguageDescriptor(stream_, [&](ISO639LanguageDescriptor& language) {
        for (; language.hasEntry(); language.next())
            ++count;
        return true;
    });
    return count;
}

bool AudioDescriptionProbe::languageAt(char code[3]) const
{
    bool found = false;
    forEachLanguageDescriptor(stream_, [&](ISO639LanguageDescriptor& language) {
        // Looks at the first entry alone; a descriptor that is empty, or whose language cannot be
        // read, passes the search to the next one.
        found = language.hasEntry() && language.getLanguage(code) == 0;
        return !found;
    });
    return found;
}

bool AudioDescriptionProbe::isAudioDescription() const
{
    if (stream_ == nullptr)
        return false;
    bool commentary = false;
    forEachLanguageDescriptor(stream_, [&](ISO639LanguageDescriptor& language) {
        // Testing commentary before each step keeps a later entry from overwriting a match.
        for (; language.hasEntry() && !commentary; language.next())
            commentary = language.getAudioType() == kAudioTypeVisualImpairedCommentary;
        return !commentary;
    });
    if (commentary)
        return true;
    auto* supplementary = classify::firstOf<SupplementaryAudioDescriptor>(
        stream_, kTagExtension, DescriptorKind::SupplementaryAudio, kExtensionSupplementaryAudio);
    // The length test must come first, so that mix_type is read only from a descriptor long enough
    // to hold it.
    return supplementary != nullptr && supplementary->getWholeLength() >= kSupplementaryAudioMinLength &&
           supplementary->getMixType() == kMixTypeSupplementary;
}

}  // namespace orv
