/*
 * Counts data units by line offset and lists the lines seen.
 */
#include "engine/handlers/teletext/TeletextReport.h"

namespace orv {

void VbiLineCounts::count(uint16_t lineOffset)
{
    ++total;
    if (lineOffset < perLine.size())
        ++perLine[lineOffset];
}

int VbiLineCounts::list(uint16_t* out, int max) const
{
    int n = 0;
    for (uint16_t line = 0; line < perLine.size() && n < max; ++line) {
        // With a null out nothing is stored and n stays 0, whatever was counted.
        if (perLine[line] > 0 && out != nullptr)
            out[n++] = line;
    }
    return n;
}

TeletextReport::TeletextReport(const std::string& folder)
    : writer_(std::make_unique<TeletextPacketXmlWriter>(folder))
{
}

}  // namespace orv
