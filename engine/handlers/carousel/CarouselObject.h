#pragma once

// One object of an object carousel's tree: identified by the moduleId of the module that carries
// its BIOP message and its objectKey; a directory or service gateway with its children, a file
// with its content, a stream (with events) with its taps and event names. Directories name their
// children through bindings, so an object may be known (and named) before its own message arrives.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/handlers/carousel/BiopIor.h"
#include "engine/handlers/carousel/StreamEventList.h"

namespace orv {

class CarouselObject {
public:
    // Keys of 8 bytes or more are refused: such an object has no key and matches nothing.
    static constexpr size_t kMaxKeyBytes = 7;
    static constexpr size_t kMaxNameBytes = 127;
    static constexpr size_t kMaxTaps = 63;

    void setModuleId(uint16_t id) { moduleId_ = id; }
    uint16_t getModuleId() const { return moduleId_; }
    // -1 (the key stays) for a key of 8 bytes or more.
    int setKey(dsmcc::ByteSpan key);
    dsmcc::ByteSpan getKey() const { return dsmcc::ByteSpan(key_.data(), keyLength_); }
    // The object has a key of that length with the same bytes.
    bool matchesKey(dsmcc::ByteSpan key) const;
    void setKind(uint32_t kind) { kind_ = kind; }
    uint32_t getKind() const { return kind_; }
    // -1 (the name stays) for a name of 128 bytes or more. The bytes are kept exactly.
    int setName(dsmcc::ByteSpan name);
    bool hasName() const { return nameSet_; }
    const std::string& getName() const { return name_; }
    void setParent(CarouselObject* parent) { parent_ = parent; }
    CarouselObject* getParent() const { return parent_; }

    // Replaces the content with a copy (which holds just its bytes).
    void setContent(dsmcc::ByteSpan data) { content_ = std::vector<uint8_t>(data.begin(), data.end()); }
    dsmcc::ByteSpan getContent() const { return dsmcc::ByteSpan(content_.data(), content_.size()); }
    size_t getContentLength() const { return content_.size(); }
    // Take the list, releasing the one held before (null: none).
    void setEventNames(std::unique_ptr<StreamEventList> names) { eventNames_ = std::move(names); }
    const StreamEventList* getEventNames() const { return eventNames_.get(); }
    void setTaps(std::unique_ptr<std::vector<StoredTap>> taps) { taps_ = std::move(taps); }
    const std::vector<StoredTap>* getTaps() const { return taps_.get(); }

    // 1 when added, 0 when already there, -1 without child. A directory holds any number of
    // children (the tree's limits and memory budget bound them), each once.
    int addChild(CarouselObject* child);
    bool hasChild(const CarouselObject* child) const;
    size_t getChildCount() const { return children_.size(); }
    CarouselObject* getChild(size_t index) const { return index < children_.size() ? children_[index] : nullptr; }

    bool isFile() const { return kind_ == kObjectKindFile; }
    bool isDirectory() const { return kind_ == kObjectKindDirectory; }
    bool isServiceGateway() const { return kind_ == kObjectKindServiceGateway; }
    bool isStream() const { return kind_ == kObjectKindStream || kind_ == kObjectKindStreamEvent; }

private:
    uint16_t moduleId_ = 0;
    std::array<uint8_t, kMaxKeyBytes> key_{};
    uint8_t keyLength_ = 0;
    uint32_t kind_ = kObjectKindNone;
    std::string name_;
    bool nameSet_ = false;
    std::vector<uint8_t> content_;
    std::unique_ptr<StreamEventList> eventNames_;
    std::unique_ptr<std::vector<StoredTap>> taps_;
    std::vector<CarouselObject*> children_;  // not owned: the tree owns every object
    // The children again, for a quick "already there" once there are many of them.
    std::unordered_set<const CarouselObject*> childSet_;
    CarouselObject* parent_ = nullptr;
};

}  // namespace orv
