#pragma once
// The texts the tree documents make for their leaf elements: formatted values and hexadecimal
// and printable-character renderings of byte ranges. All fill a fixed 1024-byte text buffer
// and never write beyond it.

#include <array>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace orv {

inline constexpr std::size_t kTreeTextBufferSize = 1024;
using TreeTextBuffer = std::array<char, kTreeTextBufferSize>;

// The printf-formatted arguments, cut to 1020 bytes (further back to the start of a UTF-8
// character cut by that limit). An invalid format or a null format gives an empty text.
std::string_view formatTreeValue(TreeTextBuffer& out, const char* format, std::va_list args);

// "0x47,0x0A,...": items are appended while the text holds fewer than 1017 characters, so at
// most 204 bytes are listed; a range longer than that ends with the comma after the 204th item.
inline constexpr std::size_t kTreeHexItemsListed = 204;
// Empty for no data, a negative start or start >= end.
std::string_view formatHexArray(TreeTextBuffer& out, const std::uint8_t* data, int start, int end);

// The characters of a dump, and how it shows one byte: the byte when printable (0x20 to 0x7E),
// else '.'.
inline constexpr std::size_t kHexDumpLength = 1022;
constexpr char hexDumpCharacter(std::uint8_t b) { return (b >= 0x20 && b <= 0x7E) ? static_cast<char>(b) : '.'; }

// One character per byte (hexDumpCharacter); at most kHexDumpLength characters. Empty under the
// same conditions as formatHexArray.
std::string_view formatHexDump(TreeTextBuffer& out, const std::uint8_t* data, int start, int end);

}  // namespace orv
