#include "engine/handlers/carousel/CarouselHooks.h"

namespace orv {

CarouselHooks makeCarouselHooks(uint32_t, const std::string&)
{
    // Not made yet: the user-network messages document, the stream events document and the file
    // dumpers (MHEG-5 text trees for mode 4, TV-Anytime fragments for mode 3). Each is created
    // here on the carousel folder; the sink already calls them at the right points.
    return {};
}

}  // namespace orv
