#include "engine/handlers/carousel/CarouselHooks.h"

#include "engine/handlers/carousel/CarouselFileHooks.h"
#include "engine/handlers/carousel/StreamEventsWriter.h"
#include "engine/handlers/carousel/UserNetworkMessagesWriter.h"

namespace orv {

CarouselHooks makeCarouselHooks(uint32_t mode, const std::string& folder)
{
    CarouselHooks hooks;
    hooks.messages = std::make_unique<UserNetworkMessagesWriter>(folder);
    hooks.streamDescriptors = std::make_unique<StreamEventsWriter>(folder);
    hooks.fileDumpers = std::make_unique<CarouselFileHookFactory>(mode);
    return hooks;
}

}  // namespace orv
