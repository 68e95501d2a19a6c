#include "engine/reports/tree/XmlText.h"

#include <cstring>

#include "engine/reports/tree/TextSanitiser.h"

namespace orv {

namespace {

// The text as the sanitiser leaves it: itself when every byte is let through as it is (the
// sanitiser keeps such a text unchanged), else its sanitised copy in clean.
std::string_view validText(std::string_view text, std::string& clean) {
    for (const char c : text) {
        if (xmlContentByte(c).kind == XmlByteKind::Unchecked) {
            assignXmlText(clean, text);
            return clean;
        }
    }
    return text;
}

// An attribute value's form of the ASCII characters that differ from element content.
std::string_view attributeAscii(char c) {
    switch (c) {
        case '\t': return "&#9;";
        case '\n': return "&#10;";
        default: return xmlContentByte(c).text;
    }
}

// Calls piece with each piece of a valid text's attribute form.
template <class Piece>
void forEachAttributePiece(std::string_view valid, Piece&& piece) {
    std::size_t i = 0;
    while (i < valid.size()) {
        const auto lead = static_cast<std::uint8_t>(valid[i]);
        if (lead < 0x80) {
            piece(attributeAscii(valid[i]));
            ++i;
            continue;
        }
        // A whole UTF-8 character (the text is valid): its code point as a hexadecimal reference.
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        std::uint32_t cp = lead & (0x7F >> length);
        for (std::size_t k = 1; k < length && i + k < valid.size(); ++k)
            cp = (cp << 6) | (static_cast<std::uint8_t>(valid[i + k]) & 0x3F);
        char reference[16] = {'&', '#', 'x'};
        std::size_t n = 3;
        int shift = 28;
        while (shift > 0 && ((cp >> shift) & 0xF) == 0) shift -= 4;
        for (; shift >= 0; shift -= 4) reference[n++] = "0123456789ABCDEF"[(cp >> shift) & 0xF];
        reference[n++] = ';';
        piece(std::string_view(reference, n));
        i += length;
    }
}

}  // namespace

char* writeXmlContent(char* out, std::string_view text, bool checked) {
    for (const char c : text) {
        const XmlContentByte& byte = xmlContentByte(c);
        if (byte.kind == XmlByteKind::Plain || (checked && byte.kind == XmlByteKind::Unchecked)) {
            *out++ = c;
            continue;
        }
        if (byte.kind == XmlByteKind::Unchecked) return nullptr;
        std::memcpy(out, byte.text.data(), byte.text.size());
        out += byte.text.size();
    }
    return out;
}

void appendXmlContent(std::string& out, std::string_view text, std::string& clean) {
    const std::string_view valid = validText(text, clean);
    const std::size_t start = out.size();
    out.resize(start + valid.size() * kXmlLongestContentByte);
    char* end = writeXmlContent(out.data() + start, valid, true);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

std::size_t xmlContentBytes(std::string_view text, std::string& clean) {
    std::size_t bytes = 0;
    for (const char c : validText(text, clean)) bytes += xmlContentByte(c).text.size();
    return bytes;
}

void appendXmlAttributeValue(std::string& out, std::string_view text, std::string& clean) {
    forEachAttributePiece(validText(text, clean), [&out](std::string_view piece) { out.append(piece); });
}

std::size_t xmlAttributeValueBytes(std::string_view text, std::string& clean) {
    std::size_t bytes = 0;
    forEachAttributePiece(validText(text, clean), [&bytes](std::string_view piece) { bytes += piece.size(); });
    return bytes;
}

}  // namespace orv
