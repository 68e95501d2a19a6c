#pragma once
// The one place where text bound for a document is made safe.
//
// Stream-derived bytes that are not DVB text (language and country codes, CRIDs, labels, URIs)
// go through printableAscii before a writer formats them. Everything an XML document writes
// goes through the xml* functions, so that a file is well-formed whatever a stream or an input
// name holds: invalid UTF-8 and characters XML does not allow become U+FFFD, comments never hold
// "--" nor end in "-", and element and attribute names are valid XML names.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace orv {

// Printable ASCII (0x20 to 0x7E) is kept; a backslash and every other byte is written as
// "\xNN" (upper-case hex), so the original bytes can be read back from the text.
void appendPrintableAscii(std::string& out, std::span<const std::uint8_t> bytes);
std::string printableAscii(std::span<const std::uint8_t> bytes);

// Replaces out with text as valid UTF-8 holding only characters XML 1.0 allows
// (tab, line feed, carriage return, U+0020 to U+D7FF, U+E000 to U+FFFD, U+10000 to U+10FFFF);
// anything else becomes U+FFFD, one per offending byte.
void assignXmlText(std::string& out, std::string_view text);

// As assignXmlText, then a space is put between two consecutive '-' and after a final '-',
// as a comment requires.
void assignXmlComment(std::string& out, std::string_view text);

// Replaces out with name made a valid XML name: ASCII letters, '_' and, after the first
// character, digits, '-' and '.' are kept; every other byte becomes '_'; an empty name is "_".
void assignXmlName(std::string& out, std::string_view name);
// As assignXmlName, appending the name to out.
void appendXmlName(std::string& out, std::string_view name);
// True when name is a valid XML name as it is, which assignXmlName keeps unchanged.
bool isXmlName(std::string_view name);

// The length of the longest prefix of text, at most limit bytes, that does not end inside a
// UTF-8 sequence, so cutting a text never leaves half a character behind.
std::size_t utf8CutLength(std::string_view text, std::size_t limit);

}  // namespace orv
