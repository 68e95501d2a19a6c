#include "engine/model/violations/ViolationText.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace orv {

void trimPartialUtf8(char* text, size_t length)
{
    if (text == nullptr || length == 0)
        return;
    // Walk back over continuation bytes to the lead byte of the last character.
    size_t lead = length;
    size_t continuation = 0;
    while (lead > 0 && (static_cast<unsigned char>(text[lead - 1]) & 0xC0) == 0x80 && continuation < 3) {
        --lead;
        ++continuation;
    }
    if (lead == 0)
        return;
    unsigned char first = static_cast<unsigned char>(text[lead - 1]);
    size_t need = 0;
    if ((first & 0xE0) == 0xC0)
        need = 1;
    else if ((first & 0xF0) == 0xE0)
        need = 2;
    else if ((first & 0xF8) == 0xF0)
        need = 3;
    else
        return;  // ASCII or a stray byte: nothing was split
    if (continuation < need)
        text[lead - 1] = '\0';
}

std::string_view cutUtf8(std::string_view text, size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    size_t cut = maxBytes;
    // Back over the continuation bytes of the character the limit falls in, to its lead byte.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80 && maxBytes - cut < 3)
        --cut;
    return text.substr(0, cut);
}

namespace {

// The length of the valid UTF-8 character at text (strict: no overlong form, no surrogate, nothing
// above U+10FFFF), or 0 when the byte there starts none.
size_t validCharacterAt(const unsigned char* text)
{
    const unsigned char lead = text[0];
    if (lead < 0x80)
        return 1;
    size_t length = 0;
    uint32_t code = 0;
    uint32_t least = 0;
    if ((lead & 0xE0) == 0xC0)
        length = 2, code = lead & 0x1F, least = 0x80;
    else if ((lead & 0xF0) == 0xE0)
        length = 3, code = lead & 0x0F, least = 0x800;
    else if ((lead & 0xF8) == 0xF0)
        length = 4, code = lead & 0x07, least = 0x10000;
    else
        return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((text[k] & 0xC0) != 0x80)  // the terminator ends a cut character here too
            return 0;
        code = (code << 6) | (text[k] & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

}  // namespace

void replaceInvalidUtf8(char* text)
{
    if (text == nullptr)
        return;
    auto* at = reinterpret_cast<unsigned char*>(text);
    while (*at != 0) {
        const size_t length = validCharacterAt(at);
        if (length == 0)
            *at++ = '.';
        else
            at += length;
    }
}

void formatViolationText(char* out, size_t capacity, const char* format, va_list args)
{
    if (out == nullptr || capacity == 0)
        return;
    out[0] = '\0';
    if (format == nullptr)
        return;
    int written = std::vsnprintf(out, capacity, format, args);
    if (written < 0) {
        out[0] = '\0';
        return;
    }
    if (static_cast<size_t>(written) >= capacity)
        trimPartialUtf8(out, capacity - 1);
    // Arguments may carry a stream's bytes as they are (a language or country code, a name).
    replaceInvalidUtf8(out);
}

}  // namespace orv
