#include "engine/handlers/audio/AudioEsBuffer.h"

#include <algorithm>
#include <cstring>

#include "engine/handlers/audio/AudioFrameParserSelector.h"
#include "engine/handlers/audio/EsFileSink.h"

namespace orv {

AudioEsBuffer::AudioEsBuffer(AudioFrameParserSelector& selector, EsFileSink* fileSink)
    : selector_(selector),
      fileSink_(fileSink),
      ring_(std::make_unique<std::array<uint8_t, kRingSize>>()),
      window_(std::make_unique<std::array<uint8_t, kWindowSize>>())
{
}

int AudioEsBuffer::put(const uint8_t* data, size_t length)
{
    if (data == nullptr)
        length = 0;
    if (fileSink_ != nullptr)
        fileSink_->write(data, length);
    const size_t free = kRingSize - available();
    if (free <= length) {
        read_ = write_;
        inStep_ = false;
        return -1;
    }
    if (length == 0)
        return 0;
    const size_t first = std::min(length, kRingSize - write_);
    std::memcpy(ring_->data() + write_, data, first);
    std::memcpy(ring_->data(), data + first, length - first);
    write_ = (write_ + length) % kRingSize;
    return 0;
}

std::span<const uint8_t> AudioEsBuffer::window(size_t n)
{
    if (read_ + n <= kRingSize)
        return {ring_->data() + read_, n};
    const size_t first = kRingSize - read_;
    std::memcpy(window_->data(), ring_->data() + read_, first);
    std::memcpy(window_->data() + first, ring_->data(), n - first);
    return {window_->data(), n};
}

std::span<const uint8_t> AudioEsBuffer::bytesAfter(size_t offset, size_t left)
{
    const size_t n = std::min(left - offset, kFollowingBytes);
    for (size_t i = 0; i < n; ++i)
        following_[i] = (*ring_)[(read_ + offset + i) % kRingSize];
    return {following_, n};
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
                if (after.size() < 4 && selector_.couldFollowFrame(after))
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
