#pragma once

#include <cstddef>
#include <string_view>

#include <QString>

namespace orv {

// Every text the engine hands to the desktop is NUL-terminated UTF-8. These helpers
// turn such texts into QStrings and cut them by characters, never inside a
// character, so a cut never leaves a broken glyph behind.

// The engine text as a QString; a null text gives an empty string.
QString fromEngineText(const char* text);

// The first byteCount bytes of data decoded as UTF-8 (invalid bytes become U+FFFD).
QString fromEngineBytes(const char* data, std::size_t byteCount);

// The length of the longest prefix of the first byteCount bytes that does not end
// inside a UTF-8 sequence, so that a byte-bounded cut drops a partial character
// whole instead of turning it into a replacement character.
std::size_t completeUtf8Prefix(const char* data, std::size_t byteCount);

// Number of characters (code points) in text.
int characterCount(QStringView text);

// text cut to at most maxCharacters characters (code points).
QString leftCharacters(const QString& text, int maxCharacters);

} // namespace orv
