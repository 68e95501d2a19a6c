#include "engine/reports/tree/TreeTextFormat.h"

#include <algorithm>
#include <cstdio>

#include "engine/reports/tree/TextSanitiser.h"

namespace orv {

namespace {

constexpr std::size_t kHexStopAt = 1017;   // no new item once the text is this long
constexpr std::size_t kValueLimit = 1020;  // characters of a formatted value

bool isEmptyRange(const std::uint8_t* data, int start, int end) {
    return data == nullptr || start < 0 || start >= end;
}

}  // namespace

std::string_view formatTreeValue(TreeTextBuffer& out, const char* format, std::va_list args) {
    out[0] = '\0';
    if (format == nullptr) return {out.data(), 0};
    const int written = std::vsnprintf(out.data(), out.size(), format, args);
    if (written <= 0) {
        out[0] = '\0';
        return {out.data(), 0};
    }
    const std::size_t full = std::min(static_cast<std::size_t>(written), out.size() - 1);
    const std::size_t n = utf8CutLength(std::string_view(out.data(), full), kValueLimit);
    out[n] = '\0';
    return {out.data(), n};
}

std::string_view formatHexArray(TreeTextBuffer& out, const std::uint8_t* data, int start, int end) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::size_t n = 0;
    if (!isEmptyRange(data, start, end)) {
        for (int i = start; i < end && n < kHexStopAt; ++i) {
            out[n++] = '0';
            out[n++] = 'x';
            out[n++] = kDigits[data[i] >> 4];
            out[n++] = kDigits[data[i] & 0x0F];
            if (i + 1 < end) out[n++] = ',';
        }
    }
    out[n] = '\0';
    return {out.data(), n};
}

std::string_view formatHexDump(TreeTextBuffer& out, const std::uint8_t* data, int start, int end) {
    std::size_t n = 0;
    if (!isEmptyRange(data, start, end)) {
        for (int i = start; i < end && n < kHexDumpLength; ++i) out[n++] = hexDumpCharacter(data[i]);
    }
    out[n] = '\0';
    return {out.data(), n};
}

}  // namespace orv
