#pragma once

// Answers language and audio-description questions about one elementary stream entry of a PMT,
// from its ISO 639 language descriptors and its supplementary audio descriptor.

#include <cstdint>

namespace orv {

class PmtStream;

class AudioDescriptionProbe {
public:
    // Keeps the stream for the following questions (not owned; null forgets it).
    void setComponent(PmtStream* stream) { stream_ = stream; }

    // Entries over all ISO 639 language descriptors of the stream; 0 without stream.
    uint32_t languageCount() const;
    // Copies the three language bytes of the first entry of the first ISO 639 descriptor that has
    // one into `code` (as they stand); `code` is left untouched when there is none. False then.
    bool languageAt(char code[3]) const;
    // Some ISO 639 entry has audio_type 3 (visual impaired commentary), or the first supplementary
    // audio descriptor has mix_type 0 (a supplementary stream mixed into a main one). A
    // supplementary audio descriptor too short to hold mix_type says nothing.
    bool isAudioDescription() const;
    bool hasSeveralLanguages() const { return languageCount() > 1; }

private:
    PmtStream* stream_ = nullptr;
};

}  // namespace orv
