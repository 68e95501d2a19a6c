/*
 * Decides which parser reads the frame at a position by matching its first four bytes against sync
 * words, then checks the length that parser gives. A selector built with a named coding owns one
 * or two parsers and uses those from the start. One built with None holds a parser set per probed
 * coding and works through probeCodings, findFrameOf and measureFrame until lock() settles the
 * coding, builds new parsers and drops the sets. From then on parserForSync, findFrame and
 * couldFollowFrame do the work. Both find functions end in findWith, which alone sets the failure
 * flag and chooses between waiting and giving up.
 */
#include "engine/handlers/audio/AudioFrameParserSelector.h"

#include "engine/handlers/audio/Ac3FrameParser.h"
#include "engine/handlers/audio/AdtsFrameParser.h"
#include "engine/handlers/audio/DtsCoreFrameParser.h"
#include "engine/handlers/audio/DtsExtSubstreamParser.h"
#include "engine/handlers/audio/LatmFrameParser.h"
#include "engine/handlers/audio/MpegAudioFrameParser.h"

namespace orv {

namespace {

// A sync word as the bits that must match in the first four bytes of a frame.
struct SyncWord {
    uint8_t pattern[4];
    uint8_t mask[4];
};

// Each first 11 bits of an ADTS sync word also match here: FF F1 masked with FF E0 gives FF E0, so
// such bytes are candidates for both codings.
constexpr SyncWord kMpegAudioSync = {{0xFF, 0xE0, 0, 0}, {0xFF, 0xE0, 0, 0}};  // 11 bits 0x7FF
constexpr SyncWord kLoasSync = {{0x56, 0xE0, 0, 0}, {0xFF, 0xE0, 0, 0}};       // 11 bits 0x2B7
constexpr SyncWord kAdtsSync = {{0xFF, 0xF0, 0, 0}, {0xFF, 0xF0, 0, 0}};       // 12 bits 0xFFF
constexpr SyncWord kAc3Sync = {{0x0B, 0x77, 0, 0}, {0xFF, 0xFF, 0, 0}};        // 16 bits 0x0B77
constexpr SyncWord kDtsCoreSync = {{0x7F, 0xFE, 0x80, 0x01}, {0xFF, 0xFF, 0xFF, 0xFF}};
constexpr SyncWord kDtsSubstreamSync = {{0x64, 0x58, 0x20, 0x25}, {0xFF, 0xFF, 0xFF, 0xFF}};

// The bytes (at most 4) agree with the start of the sync word.
bool startsLike(const SyncWord& sync, const uint8_t* bytes, size_t n)
{
    // With n = 0 nothing is compared and the answer is true, so an empty buffer counts as a
    // possible sync word.
    for (size_t i = 0; i < n && i < 4; ++i)
        if ((bytes[i] & sync.mask[i]) != sync.pattern[i])
            return false;
    return true;
}

// The primary parser's sync word, and the secondary's (DTS only).
const SyncWord* primarySync(AudioParserCode code)
{
    switch (code) {
    case AudioParserCode::MpegAudio:
        return &kMpegAudioSync;
    case AudioParserCode::Latm:
        return &kLoasSync;
    case AudioParserCode::Adts:
        return &kAdtsSync;
    case AudioParserCode::Dts:
        return &kDtsCoreSync;
    case AudioParserCode::Ac3:
        return &kAc3Sync;
    // None has no sync word. parserOfSync dereferences the result unchecked, which holds because
    // makeParsers creates a primary parser only for codings that have an entry here, and a
    // secondary one only for Dts.
    case AudioParserCode::None:
        break;
    }
    return nullptr;
}

const SyncWord* secondarySync(AudioParserCode code)
{
    return code == AudioParserCode::Dts ? &kDtsSubstreamSync : nullptr;
}

// The parser of a coding (primary or secondary, either may be null) whose sync word begins the 4
// bytes at head.
AudioFrameParser* parserOfSync(AudioParserCode coding, AudioFrameParser* primary, AudioFrameParser* secondary,
                               const uint8_t* head)
{
    if (primary != nullptr && startsLike(*primarySync(coding), head, 4))
        return primary;
    if (secondary != nullptr && startsLike(*secondarySync(coding), head, 4))
        return secondary;
    return nullptr;
}

// The bytes (at most 4) agree with the start of a sync word of the coding, the secondary one
// counted only when asked for.
bool couldStartSyncOf(AudioParserCode coding, std::span<const uint8_t> head, bool primary, bool secondary)
{
    const SyncWord* first = primary ? primarySync(coding) : nullptr;
    const SyncWord* second = secondary ? secondarySync(coding) : nullptr;
    return (first != nullptr && startsLike(*first, head.data(), head.size())) ||
           (second != nullptr && startsLike(*second, head.data(), head.size()));
}

}  // namespace

AudioParserCode audioParserCode(uint32_t kind)
{
    switch (kind) {
    case 1:
        return AudioParserCode::MpegAudio;
    case 3:
        return AudioParserCode::Latm;
    case 4:
        return AudioParserCode::Adts;
    case 5:
        return AudioParserCode::Dts;
    case 6:
        return AudioParserCode::Ac3;
    default:
        return AudioParserCode::None;
    }
}

const char* audioTrackExtension(uint32_t kind)
{
    switch (audioParserCode(kind)) {
    case AudioParserCode::Latm:
    case AudioParserCode::Adts:
        return "aac";
    case AudioParserCode::Dts:
        return "dts";
    case AudioParserCode::Ac3:
        return "ac3";
    // The kind alone decides, so kind 0 gives "mpa" whatever coding a search finds later.
    default:
        return "mpa";
    }
}

AudioFrameParserSelector::Parsers AudioFrameParserSelector::makeParsers(AudioParserCode code, AudioStreamInfo& info)
{
    Parsers parsers;
    switch (code) {
    case AudioParserCode::MpegAudio:
        parsers.primary = std::make_unique<MpegAudioFrameParser>(info);
        break;
    case AudioParserCode::Latm:
        parsers.primary = std::make_unique<LatmFrameParser>(info);
        break;
    case AudioParserCode::Adts:
        parsers.primary = std::make_unique<AdtsFrameParser>(info);
        break;
    case AudioParserCode::Dts:
        parsers.primary = std::make_unique<DtsCoreFrameParser>(info);
        parsers.secondary = std::make_unique<DtsExtSubstreamParser>(info);
        break;
    case AudioParserCode::Ac3:
        parsers.primary = std::make_unique<Ac3FrameParser>(info);
        break;
    case AudioParserCode::None:
        break;
    }
    return parsers;
}

AudioFrameParser* AudioFrameParserSelector::Parsers::forSync(AudioParserCode coding, const uint8_t* head) const
{
    return parserOfSync(coding, primary.get(), secondary.get(), head);
}

size_t AudioFrameParserSelector::probeIndex(AudioParserCode coding)
{
    for (size_t i = 0; i < kProbedCodings.size(); ++i)
        if (kProbedCodings[i] == coding)
            return i;
    // The array size means "not found"; callers must compare against it before indexing probes_.
    return kProbedCodings.size();
}

AudioFrameParserSelector::AudioFrameParserSelector(AudioParserCode code, AudioStreamInfo& info)
    : info_(info), code_(code)
{
    if (code == AudioParserCode::None) {
        probing_ = true;
        // probes_[i] belongs to kProbedCodings[i], the pairing probeIndex relies on. primary_ and
        // secondary_ stay null until lock(), so parserForSync gives null while probing.
        for (size_t i = 0; i < kProbedCodings.size(); ++i)
            probes_[i] = makeParsers(kProbedCodings[i], info);
        return;
    }
    Parsers parsers = makeParsers(code, info);
    primary_ = std::move(parsers.primary);
    secondary_ = std::move(parsers.secondary);
}

AudioFrameParserSelector::~AudioFrameParserSelector() = default;

AudioFrameParser* AudioFrameParserSelector::parserForSync(const uint8_t* head) const
{
    return parserOfSync(code_, primary_.get(), secondary_.get(), head);
}

bool AudioFrameParserSelector::couldStartSync(std::span<const uint8_t> head) const
{
    if (probing_)
        return couldStartProbedSync(head);
    return couldStartSyncOf(code_, head, primary_ != nullptr, secondary_ != nullptr);
}

bool AudioFrameParserSelector::couldStartProbedSync(std::span<const uint8_t> head) const
{
    // Asking for both sync words is harmless for codings other than Dts, since secondarySync gives
    // null for them.
    for (AudioParserCode coding : kProbedCodings)
        if (couldStartSyncOf(coding, head, true, true))
            return true;
    return false;
}

bool AudioFrameParserSelector::couldFollowFrame(std::span<const uint8_t> after) const
{
    // Too few bytes for a full sync word can only be checked as a prefix, so true here is
    // provisional: AudioEsBuffer takes the frame only with at least 4 bytes after it.
    if (after.size() < 4)
        return after.empty() || couldStartSync(after);
    const AudioFrameParser* parser = parserForSync(after.data());
    return parser != nullptr && parser->couldStartFrame(after);
}

size_t AudioFrameParserSelector::probeCodings(const uint8_t* head,
                                              std::array<AudioParserCode, kProbedCodings.size()>& out) const
{
    size_t count = 0;
    if (!probing_)
        return 0;
    // Several codings can match one head: FF F1 yields Adts, then MpegAudio, and a count of 2.
    // Entries of out past the count are left untouched.
    for (size_t i = 0; i < kProbedCodings.size(); ++i)
        if (probes_[i].forSync(kProbedCodings[i], head) != nullptr)
            out[count++] = kProbedCodings[i];
    return count;
}

FrameStart AudioFrameParserSelector::findFrame(std::span<const uint8_t> window, size_t available)
{
    // The size check comes first because matching a sync word reads four bytes.
    return findWith(window.size() >= 4 ? parserForSync(window.data()) : nullptr, window, available);
}

FrameStart AudioFrameParserSelector::findFrameOf(AudioParserCode coding, std::span<const uint8_t> window,
                                                 size_t available)
{
    const size_t i = probeIndex(coding);
    if (!probing_ || i >= probes_.size())
        return FrameStart{};
    return findWith(window.size() >= 4 ? probes_[i].forSync(coding, window.data()) : nullptr, window, available);
}

FrameStart AudioFrameParserSelector::findWith(AudioFrameParser* parser, std::span<const uint8_t> window,
                                              size_t available)
{
    failed_ = false;
    FrameStart start;
    if (available < 4 || window.size() < 4) {
        // While probing, this tests the sync words of every probed coding, even when findFrameOf
        // asked about one.
        start.waitForBytes = couldStartSync(window.first(std::min<size_t>(window.size(), 3)));
        return start;
    }
    // No sync word is not a failed parse: failed_ stays false.
    if (parser == nullptr)
        return start;
    uint32_t length = 0;
    switch (parser->parse(window, length)) {
    case HeaderResult::Valid:
        // A length of 0 would leave the search standing on the same byte, and one above 32767
        // could never be buffered whole, so both fall through to the failure below.
        if (length > 0 && length <= kMaxFrameLength) {
            start.parser = parser;
            start.frameLength = length;
            return start;
        }
        break;
    case HeaderResult::CutShort:
        // Waiting helps only if the window can still grow. With 500 bytes buffered and a window of
        // 500, later bytes may complete the header; with 10000 buffered and a window of 8192, the
        // parser would see the same bytes again, so the parse fails.
        if (window.size() >= available) {
            start.waitForBytes = true;
            return start;
        }
        break;
    case HeaderResult::Invalid:
        break;
    }
    failed_ = true;
    return start;
}

HeaderResult AudioFrameParserSelector::measureFrame(AudioParserCode coding, std::span<const uint8_t> bytes,
                                                    uint32_t& frameLength)
{
    const size_t i = probeIndex(coding);
    // Unlike findWith, this leaves failed_ alone and passes CutShort on, because confirmRun weighs
    // it against the room left in the ring.
    if (!probing_ || i >= probes_.size() || bytes.size() < 4)
        return bytes.size() < 4 ? HeaderResult::CutShort : HeaderResult::Invalid;
    AudioFrameParser* parser = probes_[i].forSync(coding, bytes.data());
    if (parser == nullptr)
        return HeaderResult::Invalid;
    const HeaderResult result = parser->parse(bytes, frameLength);
    // frameLength keeps the refused value here, so callers may use it only when the result is
    // Valid.
    if (result == HeaderResult::Valid && (frameLength == 0 || frameLength > kMaxFrameLength))
        return HeaderResult::Invalid;
    return result;
}

void AudioFrameParserSelector::lock(AudioParserCode coding)
{
    // A second call does nothing, as probing_ is already false, and None is refused because it is
    // not among the probed codings.
    if (!probing_ || probeIndex(coding) >= probes_.size())
        return;
    code_ = coding;
    Parsers parsers = makeParsers(coding, info_);
    primary_ = std::move(parsers.primary);
    secondary_ = std::move(parsers.secondary);
    probing_ = false;
    // Destroys the search's parsers, so a parser pointer obtained from findFrameOf must not be
    // used after this. AudioEsBuffer carries over only the coding and length, then calls findFrame
    // for the parser that reports.
    probes_ = {};
}

}  // namespace orv
