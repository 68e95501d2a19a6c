#pragma once

#include <cstdarg>
#include <cstddef>
#include <string_view>

namespace orv {

// Longest message text of a violation row, in bytes (without the terminator).
inline constexpr size_t kViolationTextMax = 509;
// Longest rule id of a row, in bytes.
inline constexpr size_t kRuleIdMax = 511;

// printf-style formatting into `out` (capacity bytes, terminator included). A text that does not
// fit is cut; a cut never leaves half of a UTF-8 character at the end, and every byte that is no
// part of a valid UTF-8 character (a stream's raw bytes in an argument) becomes a '.', so the row
// is valid UTF-8 for the views. An empty text for a null format.
void formatViolationText(char* out, size_t capacity, const char* format, va_list args);

// Replaces, in place, every byte of a NUL-terminated text that is no part of a valid UTF-8
// character by a '.'; the length stays.
void replaceInvalidUtf8(char* text);

// Cuts `text` (NUL-terminated, at most `length` bytes kept) back to a UTF-8 character boundary.
void trimPartialUtf8(char* text, size_t length);

// The first maxBytes of text at most, cut back to the start of a UTF-8 character it would split.
std::string_view cutUtf8(std::string_view text, size_t maxBytes);

}  // namespace orv
