// Hostile payloads through the frame search of every kind: random bytes, sync words followed by
// random headers, frames cut anywhere and frames that wrap round the ring. Under the sanitizers
// nothing may be read outside the ring or the window; the search must always move on, so that a
// long run of bytes that start no frame leaves the buffer empty.

#include <random>

#include "AudioTestKit.h"

namespace orv::test {
namespace {

// A few valid frames of the kind, whole (none for a kind without parser).
std::vector<Bytes> framesOfKind(uint32_t kind)
{
    switch (kind) {
    case 1:
        return {layer2Frame(), mpegFrame({.layer = 3, .bitrateIndex = 12, .samplingFrequency = 0}, 416),
                mpegFrame({.protectionBit = 0}, 576)};
    case 3:
        return {loasFrame({}, 300), loasFrame({.useSameStreamMux = true}, 280),
                loasFrame({.audioMuxVersion = 1, .audioObjectType = 5, .samplingFrequencyIndex = 6}, 500)};
    case 4:
        return {adtsFrame(371), adtsFrame(800, 6), adtsFrame(9, 3)};
    case 5:
        return {dtsCoreFrame({.fsize = 1023}), dtsCoreFrame({.fsize = 511, .cpf = 1}),
                dtsSubstreamFrame({.fsizeCoded = 1023}), dtsSubstreamFrame({.headerSizeType = 1, .fsizeCoded = 2047})};
    case 6:
        return {ac3Frame({}, 1792), ac3Frame({.acmod = 0}, 1792), eac3Frame(767)};
    default:
        return {layer2Frame(), ac3Frame({}, 1792)};
    }
}

class HostilePayloads : public ::testing::TestWithParam<uint32_t> {};

TEST_P(HostilePayloads, NeverReadOutsideTheStreamAndAlwaysMoveOn)
{
    const uint32_t kind = GetParam();
    const std::vector<Bytes> frames = framesOfKind(kind);
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        AnalyserRig rig(kind);
        std::mt19937 random(seed * 7919 + kind);
        auto below = [&random](size_t n) { return size_t(random() % n); };
        for (int packet = 0; packet < 150; ++packet) {
            Bytes payload;
            const size_t pieces = 1 + below(6);
            for (size_t p = 0; p < pieces; ++p) {
                const Bytes& frame = frames[below(frames.size())];
                switch (below(5)) {
                case 0: {  // random bytes
                    const size_t n = below(3000);
                    for (size_t i = 0; i < n; ++i)
                        payload.push_back(uint8_t(random()));
                    break;
                }
                case 1:  // a frame cut anywhere
                    payload.insert(payload.end(), frame.begin(), frame.begin() + long(below(frame.size())));
                    break;
                case 2: {  // a sync word followed by a random header
                    Bytes corrupt = frame;
                    for (size_t i = 2; i < std::min<size_t>(corrupt.size(), 64); ++i)
                        corrupt[i] = uint8_t(random());
                    payload.insert(payload.end(), corrupt.begin(),
                                   corrupt.begin() + long(std::min(corrupt.size(), 1 + below(96))));
                    break;
                }
                default:  // a whole frame
                    payload.insert(payload.end(), frame.begin(), frame.end());
                    break;
                }
            }
            if (below(40) == 0)
                payload.resize(33000 + below(8000), 0xFF);  // more than the ring holds
            rig.feed(audioPes(payload, uint64_t(packet) * 3600));
            ASSERT_LT(rig.buffer.available(), AudioEsBuffer::kRingSize);
        }
        // Bytes that start no frame: any frame waiting is completed or given up, the rest skipped.
        for (int i = 0; i < 40; ++i)
            rig.feed(audioPes(Bytes(1000, 0x00)));
        EXPECT_EQ(rig.buffer.available(), 0u) << "seed " << seed;
        EXPECT_TRUE(isBalancedTree(rig.finish()));
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, HostilePayloads, ::testing::Values(0u, 1u, 3u, 4u, 5u, 6u),
                         [](const auto& info) { return "Kind" + std::to_string(info.param); });

TEST(HostilePayloads, HeadersAtTheRingsEndAreReadFromTheirOwnBytes)
{
    // A frame whose header starts 1 to 47 bytes before the end of the ring is read from a copy that
    // holds exactly the stream's bytes: the same values as anywhere else.
    for (size_t before = 1; before < 48; ++before) {
        AnalyserRig rig(6);
        const Bytes filler(AudioEsBuffer::kRingSize - 4000 - before, 0x00);
        rig.feed(audioPes(filler));
        rig.feed(audioPes(Bytes(4000, 0x00)));
        ASSERT_EQ(rig.buffer.available(), 0u);
        rig.feed(audioPes(ac3Frame({.acmod = 0}, 1792)));
        rig.feed(audioPes(ac3Frame({.acmod = 0}, 1792)));
        EXPECT_EQ(rig.info.getHeaderCount(), 2u) << before;
        EXPECT_EQ(rig.info.getBitRate(), 448000u) << before;
    }
}

}  // namespace
}  // namespace orv::test
