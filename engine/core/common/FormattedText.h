#pragma once

// A printf-style text of any length, as a string: for texts made of stream values whose length is
// not known before they are formatted (paths, rows, files written whole).

#include <cstdarg>
#include <string>

namespace orv {

std::string vformatString(const char* format, va_list args);
std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace orv
