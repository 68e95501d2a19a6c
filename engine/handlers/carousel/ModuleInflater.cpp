#include "engine/handlers/carousel/ModuleInflater.h"

#include <zlib.h>

namespace orv {

std::optional<std::vector<uint8_t>> inflateModule(dsmcc::ByteSpan compressed, uint32_t originalSize)
{
    z_stream stream{};
    if (inflateInit2(&stream, 15) != Z_OK)
        return std::nullopt;
    std::vector<uint8_t> out(originalSize);
    // One byte beyond original_size shows a stream that would give more.
    uint8_t overflow = 0;
    stream.next_in = const_cast<Bytef*>(compressed.data());
    stream.avail_in = uInt(compressed.size());
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    bool complete = false;
    for (;;) {
        if (stream.avail_out == 0) {
            // The output is full: only the end of the stream may follow.
            stream.next_out = &overflow;
            stream.avail_out = 1;
        }
        const uLong before = stream.total_out;
        const uLong consumedBefore = stream.total_in;
        const int result = inflate(&stream, Z_SYNC_FLUSH);
        if (result == Z_STREAM_END) {
            complete = stream.total_out == originalSize;
            break;
        }
        if (result < 0 || stream.total_out > originalSize)
            break;
        // Neither input taken nor output given: the stream ends short of its end.
        if (stream.total_out == before && stream.total_in == consumedBefore)
            break;
    }
    inflateEnd(&stream);
    if (!complete)
        return std::nullopt;
    return out;
}

}  // namespace orv
