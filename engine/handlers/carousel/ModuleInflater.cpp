#include "engine/handlers/carousel/ModuleInflater.h"

#include <algorithm>

#include <zlib.h>

namespace orv {

namespace {

// The output's first part; each further part doubles what the stream has proven so far.
constexpr size_t kFirstOutputBytes = 64u << 10;

}  // namespace

InflateResult inflateModule(dsmcc::ByteSpan compressed, uint32_t originalSize, ChargedVector<uint8_t>& out,
                            const std::function<bool()>& aborting)
{
    out.release();
    z_stream stream{};
    if (inflateInit2(&stream, 15) != Z_OK)
        return InflateResult::Failed;
    stream.next_in = const_cast<Bytef*>(compressed.data());
    stream.avail_in = uInt(compressed.size());
    // One byte beyond original_size shows a stream that would give more.
    uint8_t overflow = 0;
    InflateResult result = InflateResult::Failed;
    for (;;) {
        if (aborting && aborting()) {
            result = InflateResult::Aborted;
            break;
        }
        const size_t produced = size_t(stream.total_out);
        if (produced < originalSize) {
            // The next part once the output so far is full.
            if (produced == out.size()) {
                const size_t room = std::min<size_t>(originalSize, std::max(kFirstOutputBytes, 2 * produced));
                if (!out.reserve(room) || !out.resize(room)) {
                    result = InflateResult::NoMemory;
                    break;
                }
            }
            stream.next_out = out.data() + produced;
            stream.avail_out = uInt(std::min(out.size() - produced, kInflateStepBytes));
        } else {
            // The output is whole: only the end of the stream may follow.
            stream.next_out = &overflow;
            stream.avail_out = 1;
        }
        const uLong outBefore = stream.total_out;
        const uLong inBefore = stream.total_in;
        const int status = inflate(&stream, Z_SYNC_FLUSH);
        if (status == Z_STREAM_END) {
            if (stream.total_out == originalSize)
                result = InflateResult::Inflated;
            break;
        }
        if (status < 0 || stream.total_out > originalSize)
            break;
        // Neither input taken nor output given: the stream ends short of its end.
        if (stream.total_out == outBefore && stream.total_in == inBefore)
            break;
    }
    inflateEnd(&stream);
    if (result != InflateResult::Inflated) {
        out.release();
        return result;
    }
    out.resize(originalSize);
    return result;
}

}  // namespace orv
