#pragma once

// The BIOP messages of an object carousel module (ISO/IEC 13818-6, TR 101 202), each turned into an
// object of the carousel's tree: directories and the service gateway bring their bindings (the
// name, kind and object reference of each child), files their content, streams and stream events
// their taps and event names. Taps that point to other elementary streams are asked for.

#include <cstdint>
#include <vector>

#include "engine/handlers/carousel/BiopIor.h"
#include "engine/handlers/carousel/BiopMessageHeader.h"

namespace orv {

class CarouselObject;
class CarouselObjectTree;
class TapRequester;

// One message of a completed module: from the message's first byte to the module's end.
struct BiopMessage {
    uint32_t downloadId = 0;
    uint16_t moduleId = 0;
    uint8_t moduleVersion = 0;
    dsmcc::ByteSpan bytes{};
};

// A directory or service gateway message: the object and its bindings.
class BiopDirectoryMessage {
public:
    BiopDirectoryMessage(CarouselObjectTree* tree, TapRequester* requester) : tree_(tree), requester_(requester) {}
    void process(const BiopMessage& message);

private:
    void processBinding(const BiopMessage& message, CarouselObject& directory, const BiopName& name, const BiopIor& ior);

    CarouselObjectTree* tree_;
    TapRequester* requester_;
    BiopMessageHeader header_;
    BiopName name_;
    BiopIor ior_;
};

// A file message: the object and its content. 0 when there was an object, else -1.
class BiopFileMessage {
public:
    explicit BiopFileMessage(CarouselObjectTree* tree) : tree_(tree) {}
    int process(const BiopMessage& message);

private:
    CarouselObjectTree* tree_;
    BiopMessageHeader header_;
};

// A stream or stream event message: the object, its taps and its event names. Prints one console
// line per message.
class BiopStreamMessage {
public:
    BiopStreamMessage(CarouselObjectTree* tree, TapRequester* requester) : tree_(tree), requester_(requester) {}
    void process(const BiopMessage& message);

private:
    CarouselObjectTree* tree_;
    TapRequester* requester_;
    BiopMessageHeader header_;
};

// Splits a completed module into its messages and has each processed, in module order.
class BiopModuleParser {
public:
    BiopModuleParser(CarouselObjectTree* tree, TapRequester* requester)
        : directories_(tree, requester), files_(tree), streams_(tree, requester)
    {
    }

    // The number of messages of the module, one after another; none at all when any header does
    // not parse (a module with one unreadable message contributes nothing).
    static size_t countMessages(dsmcc::ByteSpan module);
    // Processes every message of the module.
    void parse(uint32_t downloadId, uint16_t moduleId, uint8_t moduleVersion, dsmcc::ByteSpan module);

private:
    BiopDirectoryMessage directories_;
    BiopFileMessage files_;
    BiopStreamMessage streams_;
};

}  // namespace orv
