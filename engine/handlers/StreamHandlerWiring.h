#pragma once

#include "engine/core/streams/StreamHandlerFactory.h"

namespace orv {

// The engine's stream handler classes, one constructor per kind, for its StreamHandlerFactory.
StreamHandlerMakers engineStreamHandlerMakers();

}  // namespace orv
