/*
 * Builds the loss text in the fixed order of the parts table, with the plural wording even for 1:
 * two refused modules and one unwritten file give "2 modules refused,1 files not written (output
 * limit)".
 */
#include "engine/core/streams/CarouselLosses.h"

namespace orv {

std::string carouselLossText(const CarouselLosses& losses)
{
    struct Part {
        uint32_t count;
        const char* what;
    };
    const Part parts[] = {
        {losses.objectsNotExported, " objects not exported"},
        {losses.modulesRefused, " modules refused"},
        {losses.modulesNotInflated, " modules not inflated"},
        {losses.pathsRefused, " paths refused"},
        {losses.filesNotWritten, " files not written (output limit)"},
        {losses.messagesNotWritten, " messages not written (document limit)"},
    };
    std::string text;
    for (const Part& part : parts) {
        if (part.count == 0)
            continue;
        // Testing the text, not the position, avoids a leading comma when the first counts are 0.
        if (!text.empty())
            text += ",";
        text += std::to_string(part.count) + part.what;
    }
    return text;
}

}  // namespace orv
