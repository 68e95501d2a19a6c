/*
 * Builds the output set of one carousel. Both document writers share one folder and one byte
 * budget; the file dumper factory takes only the mode and gets its folder and budget with each
 * file.
 */
#include "engine/handlers/carousel/CarouselHooks.h"

#include "engine/handlers/carousel/CarouselFileHooks.h"
#include "engine/handlers/carousel/StreamEventsWriter.h"
#include "engine/handlers/carousel/UserNetworkMessagesWriter.h"

namespace orv {

CarouselHooks makeCarouselHooks(uint32_t mode, const std::string& folder, OutputBudget* documentBytes)
{
    CarouselHooks hooks;
    hooks.messages = std::make_unique<UserNetworkMessagesWriter>(folder, documentBytes);
    hooks.streamDescriptors = std::make_unique<StreamEventsWriter>(folder, documentBytes);
    hooks.fileDumpers = std::make_unique<CarouselFileHookFactory>(mode);
    return hooks;
}

}  // namespace orv
