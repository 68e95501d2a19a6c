#include "engine/reports/tree/TreeTextFormat.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/reports/tree/TextSanitiser.h"

namespace orv {

namespace {

constexpr std::size_t kHexStopAt = 1017;   // no new item once the text is this long
// Items of five characters ("0xAB,") while fewer than kHexStopAt are written.
static_assert((kHexStopAt + 4) / 5 == kTreeHexItemsListed);
constexpr std::size_t kValueLimit = 1020;  // characters of a formatted value

bool isEmptyRange(const std::uint8_t* data, int start, int end) {
    return data == nullptr || start < 0 || start >= end;
}

// Formats the conversions the engine's documents use, exactly as vsnprintf does, without the
// cost of the printf machinery per value: %d %i %u %x %X and %s, with an optional '0' flag (not
// for %s), a width and the l or ll length, a precision for %s (digits or '*'), and "%%". Anything
// else (another flag, a precision for a number, a '*' width, another length or conversion, a
// null string) and a text longer than kValueLimit give false, and the caller formats with
// vsnprintf. args is consumed either way.
class ValueFormatter {
public:
    explicit ValueFormatter(TreeTextBuffer& out) : out_(out) {}

    bool format(const char* format, std::va_list args) {
        const char* p = format;
        while (*p != '\0') {
            if (*p != '%') {
                const char* run = p;
                while (*p != '\0' && *p != '%') ++p;
                if (!add(run, static_cast<std::size_t>(p - run))) return false;
                continue;
            }
            ++p;
            bool zero = false;
            while (*p == '0') {
                zero = true;
                ++p;
            }
            std::size_t width = 0;
            while (*p >= '0' && *p <= '9') {
                width = width * 10 + static_cast<std::size_t>(*p - '0');
                if (width > kValueLimit) return false;
                ++p;
            }
            // A precision, for %s only ("%.*s" writes a text of known length).
            bool hasPrecision = false;
            std::size_t precision = 0;
            if (*p == '.') {
                ++p;
                hasPrecision = true;
                if (*p == '*') {
                    ++p;
                    const int given = va_arg(args, int);
                    if (given < 0) hasPrecision = false;  // as if none were given
                    else precision = static_cast<std::size_t>(given);
                } else {
                    while (*p >= '0' && *p <= '9') {
                        precision = precision * 10 + static_cast<std::size_t>(*p - '0');
                        if (precision > kValueLimit) return false;
                        ++p;
                    }
                }
            }
            int longs = 0;
            while (*p == 'l' && longs < 2) {
                ++longs;
                ++p;
            }
            const char conversion = *p++;
            if (hasPrecision && conversion != 's') return false;
            switch (conversion) {
                case 'd':
                case 'i': {
                    long long v = 0;
                    if (longs == 0) v = va_arg(args, int);
                    else if (longs == 1) v = va_arg(args, long);
                    else v = va_arg(args, long long);
                    const bool negative = v < 0;
                    // The magnitude as unsigned: no overflow for the most negative value.
                    const unsigned long long magnitude =
                        negative ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
                    if (!addNumber(magnitude, 10, false, negative, zero, width)) return false;
                    break;
                }
                case 'u':
                case 'x':
                case 'X': {
                    unsigned long long v = 0;
                    if (longs == 0) v = va_arg(args, unsigned);
                    else if (longs == 1) v = va_arg(args, unsigned long);
                    else v = va_arg(args, unsigned long long);
                    if (!addNumber(v, conversion == 'u' ? 10 : 16, conversion == 'X', false, zero, width))
                        return false;
                    break;
                }
                case 's': {
                    if (zero || longs != 0) return false;
                    const char* s = va_arg(args, const char*);
                    if (s == nullptr) return false;
                    const std::size_t n = hasPrecision ? strnlen(s, precision) : std::strlen(s);
                    if (n < width && !fill(' ', width - n)) return false;
                    if (!add(s, n)) return false;
                    break;
                }
                case '%':
                    if (zero || width != 0 || longs != 0) return false;
                    if (!add("%", 1)) return false;
                    break;
                default:
                    return false;
            }
        }
        out_[length_] = '\0';
        return true;
    }

    std::size_t length() const { return length_; }

private:
    bool add(const char* s, std::size_t n) {
        if (n > kValueLimit - length_) return false;
        std::memcpy(out_.data() + length_, s, n);
        length_ += n;
        return true;
    }
    bool fill(char c, std::size_t n) {
        if (n > kValueLimit - length_) return false;
        std::memset(out_.data() + length_, c, n);
        length_ += n;
        return true;
    }
    // A number as printf writes it without precision: the sign first, then zeros up to the width
    // with the '0' flag, else spaces before it all.
    bool addNumber(unsigned long long v, unsigned base, bool upper, bool negative, bool zero,
                   std::size_t width) {
        const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
        char reversed[24];
        std::size_t n = 0;
        do {
            reversed[n++] = digits[v % base];
            v /= base;
        } while (v != 0);
        const std::size_t used = n + (negative ? 1 : 0);
        const std::size_t pad = width > used ? width - used : 0;
        if (!zero && pad > 0 && !fill(' ', pad)) return false;
        if (negative && !add("-", 1)) return false;
        if (zero && pad > 0 && !fill('0', pad)) return false;
        if (n > kValueLimit - length_) return false;
        while (n > 0) out_[length_++] = reversed[--n];
        return true;
    }

    TreeTextBuffer& out_;
    std::size_t length_ = 0;
};

}  // namespace

std::string_view formatTreeValue(TreeTextBuffer& out, const char* format, std::va_list args) {
    out[0] = '\0';
    if (format == nullptr) return {out.data(), 0};
    std::va_list attempt;
    va_copy(attempt, args);
    ValueFormatter fast(out);
    const bool formatted = fast.format(format, attempt);
    va_end(attempt);
    if (formatted) return {out.data(), fast.length()};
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
