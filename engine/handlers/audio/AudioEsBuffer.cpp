#include "engine/handlers/audio/AudioEsBuffer.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "engine/handlers/audio/AudioFrameParserSelector.h"
#include "engine/handlers/audio/EsFileSink.h"

namespace orv {

namespace {

std::atomic<uint64_t> probedTotal{0};

}  // namespace

uint64_t AudioEsBuffer::probedPositions()
{
    return probedTotal.load(std::memory_order_relaxed);
}

AudioEsBuffer::AudioEsBuffer(AudioFrameParserSelector& selector, EsFileSink* fileSink)
    : selector_(selector),
      fileSink_(fileSink),
      ring_(std::make_unique<std::array<uint8_t, kRingSize + kWindowSize>>())
{
}

void AudioEsBuffer::writeTrack(const uint8_t* data, size_t length)
{
    if (fileSink_ != nullptr && data != nullptr)
        fileSink_->write(data, length);
}

size_t AudioEsBuffer::store(const uint8_t* data, size_t length)
{
    if (data == nullptr)
        return 0;
    const size_t taken = std::min(length, room());
    if (taken == 0)
        return 0;
    const size_t first = std::min(taken, kRingSize - write_);
    copyIn(write_, data, first);
    copyIn(0, data + first, taken - first);
    write_ = (write_ + taken) % kRingSize;
    return taken;
}

void AudioEsBuffer::copyIn(size_t at, const uint8_t* data, size_t n)
{
    std::memcpy(ring_->data() + at, data, n);
    if (at < kWindowSize)
        std::memcpy(ring_->data() + kRingSize + at, data, std::min(n, kWindowSize - at));
}

std::span<const uint8_t> AudioEsBuffer::window(size_t n, size_t offset)
{
    return {ring_->data() + (read_ + offset) % kRingSize, std::min(n, kWindowSize)};
}

std::span<const uint8_t> AudioEsBuffer::bytesAfter(size_t offset, size_t left)
{
    const size_t n = std::min(left - offset, kFollowingBytes);
    for (size_t i = 0; i < n; ++i)
        following_[i] = (*ring_)[(read_ + offset + i) % kRingSize];
    return {following_, n};
}

AudioEsBuffer::Probe AudioEsBuffer::confirmRun(AudioParserCode coding, size_t start, uint32_t frameLength,
                                               size_t left)
{
    // The run is confirmed only once the ring holds it, from the frame's start to the last
    // follower's header; a run longer than the ring can ever hold is no run the search can take,
    // however long it waits.
    size_t offset = start + frameLength;
    for (int follower = 0; follower < AudioFrameParserSelector::kProbeFollowers; ++follower) {
        if (!canHold(offset + 4 - start))
            return Probe::Skip;
        if (offset + 4 > left)
            return Probe::Wait;
        const std::span<const uint8_t> bytes = window(std::min(left - offset, kWindowSize), offset);
        uint32_t length = 0;
        switch (selector_.measureFrame(coding, bytes, length)) {
        case HeaderResult::Valid:
            offset += length;
            break;
        case HeaderResult::CutShort:
            // Complete once more bytes come, unless the window could not hold its header or the
            // ring, full from the frame's start, can take no more.
            return bytes.size() == left - offset && !full(left - start) ? Probe::Wait : Probe::Skip;
        case HeaderResult::Invalid:
            return Probe::Skip;
        }
    }
    return Probe::Take;
}

AudioEsBuffer::Probe AudioEsBuffer::probeAt(size_t offset, size_t left, ProbedFrame& frame)
{
    const size_t here = left - offset;
    const std::span<const uint8_t> bytes = window(here, offset);
    if (here < 4)
        return selector_.couldStartProbedSync(bytes) ? Probe::Wait : Probe::Skip;
    std::array<AudioParserCode, kProbedCodings.size()> codings{};
    const size_t count = selector_.probeCodings(bytes.data(), codings);
    bool wait = false;
    for (size_t i = 0; i < count; ++i) {
        const FrameStart start = selector_.findFrameOf(codings[i], bytes, here);
        if (start.waitForBytes || (start.parser != nullptr && here < start.frameLength)) {
            wait = true;
            continue;
        }
        if (start.parser == nullptr)
            continue;
        switch (confirmRun(codings[i], offset, start.frameLength, left)) {
        case Probe::Take:
            frame = {codings[i], start.frameLength};
            return Probe::Take;
        case Probe::Wait:
            wait = true;
            break;
        case Probe::Skip:
            break;
        }
    }
    return wait ? Probe::Wait : Probe::Skip;
}

AudioFrameParser* AudioEsBuffer::probeFrame(size_t left)
{
    // A position waiting for bytes does not hold the search up: a frame confirmed after it is
    // taken (a weak sync word read as the start of a long frame would otherwise keep a real stream
    // waiting). Without one, the search waits at the first such position, leaving the bytes before
    // it: every wait is one the ring can resolve once the search stands there (probeAt skips the
    // others), so in a full ring the bytes left make the room it waits for.
    size_t firstWait = left;
    for (size_t offset = 0; offset < left; ++offset) {
        ProbedFrame frame;
        const Probe probe = probeAt(offset, left, frame);
        if (probe == Probe::Take || offset + 1 == left)
            probedTotal.fetch_add(offset + 1, std::memory_order_relaxed);
        if (probe == Probe::Take) {
            // The coding's own parsers read the frame again, as the first of the stream.
            selector_.lock(frame.coding);
            skipping_ = offset > 0;
            advance(offset);
            const FrameStart start = selector_.findFrame(window(std::min(left - offset, kWindowSize)), left - offset);
            if (start.parser == nullptr || start.frameLength != frame.length)
                return nullptr;  // cannot be: the same bytes, read the same way
            advance(start.frameLength);
            inStep_ = true;
            return start.parser;
        }
        if (probe == Probe::Wait && firstWait == left)
            firstWait = offset;
    }
    // (A wait at the read position of a full ring cannot be, but the search must move on.)
    const size_t skipped = firstWait == left ? left : firstWait == 0 && full(left) ? 1 : firstWait;
    skipping_ = skipped > 0;
    advance(skipped);
    return nullptr;
}

AudioFrameParser* AudioEsBuffer::nextFrame()
{
    skipping_ = false;
    size_t left = available();
    if (left == 0)
        return nullptr;
    if (!selector_.hasParsers()) {
        // No coding to look for: every byte is unsynchronised.
        advance(left);
        skipping_ = true;
        inStep_ = false;
        return nullptr;
    }
    if (selector_.isProbing())
        return probeFrame(left);
    while (left > 0) {
        const uint8_t* ring = ring_->data();
        uint8_t head[4];
        const size_t headLength = std::min<size_t>(left, 4);
        for (size_t i = 0; i < headLength; ++i)
            head[i] = ring[(read_ + i) % kRingSize];
        // Only a position where a sync word starts is worth a window.
        if (headLength < 4 || selector_.parserForSync(head) != nullptr) {
            const FrameStart start = selector_.findFrame(window(std::min(left, kWindowSize)), left);
            if (start.waitForBytes)
                return nullptr;
            if (start.parser != nullptr) {
                if (left < start.frameLength)
                    return nullptr;  // completed by later packets
                const std::span<const uint8_t> after =
                    inStep_ ? std::span<const uint8_t>() : bytesAfter(start.frameLength, left);
                if (inStep_ || (after.size() >= 4 && selector_.couldFollowFrame(after))) {
                    advance(start.frameLength);
                    inStep_ = true;
                    return start.parser;
                }
                if (after.size() < 4 && selector_.couldFollowFrame(after) && !full(left))
                    return nullptr;  // to be confirmed by the next frame's header
            }
        }
        advance(1);
        --left;
        skipping_ = true;
        inStep_ = false;
    }
    return nullptr;
}

}  // namespace orv
