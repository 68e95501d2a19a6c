/*
 * Holds the checked setters and the child list of a carousel object. An oversized key or name is
 * refused before anything changes.
 */
#include "engine/handlers/carousel/CarouselObject.h"

#include <algorithm>
#include <cstring>

namespace orv {

int CarouselObject::setKey(dsmcc::ByteSpan key)
{
    if (key.size() > kMaxKeyBytes)
        return -1;
    std::copy(key.begin(), key.end(), key_.begin());
    keyLength_ = uint8_t(key.size());
    return 0;
}

bool CarouselObject::matchesKey(dsmcc::ByteSpan key) const
{
    // The length test keeps an object without a key from matching an empty key.
    return keyLength_ != 0 && key.size() == keyLength_ && std::equal(key.begin(), key.end(), key_.begin());
}

int CarouselObject::setName(dsmcc::ByteSpan name)
{
    if (name.size() > kMaxNameBytes)
        return -1;
    name_.assign(reinterpret_cast<const char*>(name.data()), name.size());
    // Set even for an empty name, so hasName() tells "named with no bytes" from "never named".
    nameSet_ = true;
    return 0;
}

namespace {

// Children held before they are also kept in a set: below it a look along the list is quicker.
constexpr size_t kListedChildren = 32;

}  // namespace

bool CarouselObject::hasChild(const CarouselObject* child) const
{
    if (children_.size() < kListedChildren)
        return std::find(children_.begin(), children_.end(), child) != children_.end();
    return childSet_.count(child) != 0;
}

int CarouselObject::addChild(CarouselObject* child)
{
    if (child == nullptr)
        return -1;
    if (hasChild(child))
        return 0;
    children_.push_back(child);
    // The 32nd child copies the whole list into the set, and later ones are added singly. hasChild
    // switches to the set at the same count, so both must use kListedChildren.
    if (children_.size() == kListedChildren)
        childSet_.insert(children_.begin(), children_.end());
    else if (children_.size() > kListedChildren)
        childSet_.insert(child);
    child->setParent(this);
    return 1;
}

}  // namespace orv
