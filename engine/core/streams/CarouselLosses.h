#pragma once

// What a carousel handler could not keep of its carousel: objects of the object tree that were not
// exported (refused by a limit or the memory budget, a name that cannot be a file name, a loop,
// the export's entry limit), module versions refused (by a limit or the memory budget), module
// versions whose data did not inflate, output paths refused (too long, or taken), files not
// written because the output budget of the scan's carousels had no room for them, and messages
// (and stream descriptor sections) not written into the carousel's documents because the byte
// budget of the scan's carousel documents had no room for them. The carousel lists show it in a
// row's comment, and the handler reports it in one violation row.

#include <cstdint>
#include <string>

namespace orv {

struct CarouselLosses {
    uint32_t objectsNotExported = 0;
    uint32_t modulesRefused = 0;
    uint32_t modulesNotInflated = 0;
    uint32_t pathsRefused = 0;
    uint32_t filesNotWritten = 0;
    uint32_t messagesNotWritten = 0;

    bool any() const
    {
        return objectsNotExported + modulesRefused + modulesNotInflated + pathsRefused + filesNotWritten +
                   messagesNotWritten !=
               0;
    }
};

// The counts that are not 0, joined by ",": "%u objects not exported", "%u modules refused",
// "%u modules not inflated", "%u paths refused", "%u files not written (output limit)",
// "%u messages not written (document limit)"; "" when nothing was lost.
std::string carouselLossText(const CarouselLosses& losses);

}  // namespace orv
