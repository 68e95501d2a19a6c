#pragma once
// How the engine's XML documents write a text, in one place: the tree documents (XmlTreeDoc), the
// buffered dumps (BufferedXmlWriter) and the weighing of a document before it is written
// (MeteredTreeDoc) all escape through the table here, so what a document is weighed at is what
// its file holds. The forms are those of libxml2's text writer, which the tree documents keep
// for their structure:
// - element content: '&', '<', '>' and '"' by their entities, a carriage return as "&#13;" (a
//   parser would read a line feed otherwise), every other byte as it is;
// - an attribute value: as element content, and besides a tab and a line feed as "&#9;" and
//   "&#10;" (a parser would read spaces), every character from U+0080 up as "&#x<hex>;".
// A text is made valid first (assignXmlText: what XML does not allow becomes U+FFFD), so only
// bytes the sanitiser lets through are ever escaped.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orv {

// The first line of every XML document, and what ends one after its root element.
inline constexpr std::string_view kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
inline constexpr std::string_view kXmlDocumentEnd = "\n";

// How element content holds a byte of a text: as it is, by an entity, or only once the sanitiser
// has let it through (the control characters XML does not allow, and the bytes of UTF-8
// sequences, which the sanitiser checks as a whole).
enum class XmlByteKind : std::uint8_t { Plain, Entity, Unchecked };

struct XmlContentByte {
    XmlByteKind kind = XmlByteKind::Plain;
    std::string_view text;  // what content holds for the byte (a byte let through: itself)
};

namespace xml_text_detail {

inline constexpr std::array<char, 256> kBytes = [] {
    std::array<char, 256> bytes{};
    for (std::size_t b = 0; b < bytes.size(); ++b) bytes[b] = static_cast<char>(b);
    return bytes;
}();

inline constexpr std::array<XmlContentByte, 256> kContent = [] {
    std::array<XmlContentByte, 256> table{};
    for (std::size_t b = 0; b < table.size(); ++b) {
        const bool plain = b == '\t' || b == '\n' || (b >= 0x20 && b < 0x80);
        table[b] = {plain ? XmlByteKind::Plain : XmlByteKind::Unchecked, std::string_view(kBytes.data() + b, 1)};
    }
    table['&'] = {XmlByteKind::Entity, "&amp;"};
    table['<'] = {XmlByteKind::Entity, "&lt;"};
    table['>'] = {XmlByteKind::Entity, "&gt;"};
    table['"'] = {XmlByteKind::Entity, "&quot;"};
    table['\r'] = {XmlByteKind::Entity, "&#13;"};
    return table;
}();

}  // namespace xml_text_detail

// The longest form of one byte in element content ("&quot;").
inline constexpr std::size_t kXmlLongestContentByte = 6;

constexpr const XmlContentByte& xmlContentByte(char c) {
    return xml_text_detail::kContent[static_cast<unsigned char>(c)];
}

// Writes text as element content at out, which has room for kXmlLongestContentByte bytes per
// byte of text. With checked false it stops at the first byte the sanitiser must see and returns
// null; a checked text holds only bytes the sanitiser let through. Returns the end of what it
// wrote.
char* writeXmlContent(char* out, std::string_view text, bool checked);

// text made valid and escaped as element content, appended to out; clean: a scratch string.
void appendXmlContent(std::string& out, std::string_view text, std::string& clean);
// The bytes appendXmlContent appends for text.
std::size_t xmlContentBytes(std::string_view text, std::string& clean);

// text made valid and escaped as an attribute value, appended to out.
void appendXmlAttributeValue(std::string& out, std::string_view text, std::string& clean);
// The bytes appendXmlAttributeValue appends for text.
std::size_t xmlAttributeValueBytes(std::string_view text, std::string& clean);

}  // namespace orv
