#pragma once

// How often a text holds another (overlapping occurrences count): elements of a document, lines
// of an outline.

#include <cstddef>
#include <string_view>

namespace orv::test {

inline size_t countOf(std::string_view text, std::string_view what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

}  // namespace orv::test
