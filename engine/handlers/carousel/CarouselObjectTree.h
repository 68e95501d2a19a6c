#pragma once

// Collects the objects of one object carousel while its modules complete, in module order rather
// than tree order: one CarouselObject per (moduleId, objectKey), found again and updated when a
// module version repeats. It remembers which object is the root: the service gateway named by the
// last DSI, or, without one, the last service gateway object seen.
//
// Everything the tree keeps is taken from the carousel's memory account: each object, each child
// link, file contents and the event names and taps of stream objects. What the tree's limits or
// the memory budget refuse (an object, a link, a content, a stream's lists) is counted at the sink
// as not exported. An object is named twice, by the binding of its directory and by its own
// message (and again by each later version of their modules): a refused object is remembered by
// its key, so that it is counted once however often it is named.

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/handlers/carousel/CarouselLimits.h"
#include "engine/handlers/carousel/CarouselMemory.h"
#include "engine/handlers/carousel/CarouselObject.h"

namespace orv {

class CarouselOutputSink;

class CarouselObjectTree {
public:
    static constexpr size_t kMaxObjectsPerModule = 1023;
    static constexpr size_t kMaxGatewayKeyBytes = 254;
    // Memory one object takes besides its content and lists, and one child link.
    static constexpr uint64_t kObjectBytes = sizeof(CarouselObject) + 64;
    static constexpr uint64_t kChildLinkBytes = 48;
    // Memory the tree takes to remember the key of one object it refused.
    static constexpr uint64_t kRefusedKeyBytes = 32;

    // memory: the carousel's account; without one the tree takes nothing from a budget.
    explicit CarouselObjectTree(CarouselOutputSink* sink = nullptr, const CarouselLimits& limits = {},
                                CarouselMemoryAccount* memory = nullptr)
        : sink_(sink), limits_(limits), memory_(memory)
    {
    }

    // The ObjectLocation of the DSI's service gateway; a later DSI overwrites it. 0.
    int setServiceGateway(const BiopObjectLocation& location);
    // The object of (moduleId, key), made when new; null without key, or when the module already
    // holds 1023 objects or the tree its limit. An object added with kind 4 becomes the last
    // service gateway seen (the kind itself is set by the caller).
    CarouselObject* add(uint32_t downloadId, uint16_t moduleId, dsmcc::ByteSpan key, uint32_t kind);
    // The first object of the module, in the order made, whose key matches.
    CarouselObject* find(uint16_t moduleId, dsmcc::ByteSpan key) const;
    // The DSI's service gateway when its object exists, else the last service gateway seen.
    CarouselObject* getRoot() const;

    // Replaces the object's content with a copy when the tree's content budget allows.
    void setContent(CarouselObject& object, dsmcc::ByteSpan data);
    // Links the child below the directory (once).
    void addChild(CarouselObject& directory, CarouselObject* child);
    // Replaces a stream object's event names and taps (null: none).
    void setStreamLists(CarouselObject& stream, std::unique_ptr<StreamEventList> events,
                        std::unique_ptr<std::vector<StoredTap>> taps);

    size_t objectCount() const { return objects_; }
    bool gatewayKnown() const { return gatewayKnown_; }

private:
    bool take(uint64_t bytes) { return memory_ == nullptr || memory_->take(bytes); }
    void give(uint64_t bytes)
    {
        if (memory_ != nullptr)
            memory_->give(bytes);
    }
    void countNotExported();

    CarouselOutputSink* sink_;
    CarouselLimits limits_;
    CarouselMemoryAccount* memory_;
    // Counts the refusal of the object of (moduleId, key) once: not again for a key refused
    // before. Without the memory to remember a key, each refusal of it counts.
    void countRefused(uint16_t moduleId, dsmcc::ByteSpan key);

    // The objects of one moduleId in the order made, and those with a key by their key (a module
    // may bring a million messages: each finds its object at once); the keys of the objects
    // refused.
    struct Bucket {
        std::vector<std::unique_ptr<CarouselObject>> objects;
        std::unordered_map<uint64_t, CarouselObject*> byKey;
        std::unordered_set<uint64_t> refusedKeys;
    };
    std::map<uint16_t, Bucket> buckets_;
    size_t objects_ = 0;
    uint64_t contentBytes_ = 0;

    bool gatewayKnown_ = false;
    uint32_t gatewayCarouselId_ = 0;
    uint16_t gatewayModuleId_ = 0;
    std::vector<uint8_t> gatewayKey_;
    CarouselObject* lastGateway_ = nullptr;
};

}  // namespace orv
