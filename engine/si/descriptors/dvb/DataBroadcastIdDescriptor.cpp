/*
 * Picks a reader for the selector bytes by the 16-bit id in front of them, and gives null when the
 * id is not one that reader serves. The readers are members that their getters aim again, so a
 * second call restarts the walk, also for a pointer the caller still holds. Boot entries nest one
 * level deeper: an entry's data is walked as tagged sub-descriptors, and two of the tags have
 * accessors.
 */
#include "engine/si/descriptors/dvb/DataBroadcastIdDescriptor.h"

namespace orv {

namespace {
constexpr uint16_t kIdSystemSoftwareUpdate = 0x000A;
constexpr uint16_t kIdMhpApplications = 0x00F0;
constexpr uint16_t kIdOcapApplications = 0x00F1;
constexpr uint16_t kIdMheg5 = 0x0106;
constexpr uint8_t kNetworkBootInfo = 1;
constexpr uint8_t kServiceBootInfo = 2;
}  // namespace

void MhegSubDescriptorReader::aim(std::span<const uint8_t> bytes)
{
    aimView(bytes);
    index_ = 0;
    position_ = 0;
    count_ = 0;
    // Counts the headers that fit, not the bodies, so a last sub-descriptor whose length runs past
    // the end still counts. Seven bytes with lengths 2 and 1 have headers at 0 and 4, which gives
    // 2.
    for (size_t p = 0; p + 2 <= byteCount(); p += 2 + at(p + 1, 0, 8))
        ++count_;
}

DescriptorAccessor* MhegSubDescriptorReader::next()
{
    if (!hasNext())
        return nullptr;
    // Index and position move on before the tag is looked at, so an unknown tag is passed over.
    // Its null does not mean the end: a loop must test hasNext, not the result.
    ++index_;
    size_t start = position_;
    size_t size = 2 + at(start + 1, 0, 8);
    position_ = stepWithin(start, size, byteCount());
    BitReader reader = fieldReaderAt(viewBytes(), start);
    std::span<const uint8_t> sub = reader.readBytesClamped(size);
    DescriptorAccessor* accessor = nullptr;
    switch (at(start, 0, 8)) {
    case kNetworkBootInfo:
        accessor = &networkBootInfo_;
        break;
    case kServiceBootInfo:
        accessor = &serviceBootInfo_;
        break;
    default:
        return nullptr;
    }
    accessor->aim(sub, 0);
    return accessor;
}

bool MhegBootLoop::next()
{
    if (!hasEntry())
        return false;
    position_ = stepWithin(position_, 4 + at(position_ + 3, 0, 8), byteCount());
    return true;
}

const uint8_t* MhegBootLoop::getApplicationSpecificData(uint16_t& length) const
{
    length = 0;
    if (!hasEntry())
        return nullptr;
    return readByteRun(viewBytes(), position_ + 4, at(position_ + 3, 0, 8), length);
}

MhegSubDescriptorReader* MhegBootLoop::getSubDescriptors()
{
    uint16_t length = 0;
    const uint8_t* data = getApplicationSpecificData(length);
    if (data == nullptr)
        return nullptr;
    subDescriptors_.aim({data, length});
    return &subDescriptors_;
}

bool ApplicationTypeList::next()
{
    if (!hasEntry())
        return false;
    // No clamping is needed here, because hasEntry has shown that both bytes are there.
    position_ += 2;
    return true;
}

uint16_t DataBroadcastIdDescriptor::getDataBroadcastId() const
{
    // The fallback 65535 equals none of the ids tested below, so a descriptor under 4 bytes gets
    // no reader.
    return static_cast<uint16_t>(field(4, 16, 16, kAbsent));
}

const uint8_t* DataBroadcastIdDescriptor::getIdSelector(uint16_t& length) const
{
    return bytesFrom(4, length);
}

MhegBootLoop* DataBroadcastIdDescriptor::getMhegBoot()
{
    if (getDataBroadcastId() != kIdMheg5)
        return nullptr;
    mhegBoot_.aim(idSelector());
    return &mhegBoot_;
}

ApplicationTypeList* DataBroadcastIdDescriptor::getApplicationTypeList()
{
    uint16_t id = getDataBroadcastId();
    if (id != kIdMhpApplications && id != kIdOcapApplications)
        return nullptr;
    applicationTypes_.aim(idSelector());
    return &applicationTypes_;
}

SsuUpdateLoop* DataBroadcastIdDescriptor::getSystemSoftwareUpdate()
{
    if (getDataBroadcastId() != kIdSystemSoftwareUpdate)
        return nullptr;
    ssu_.aim(idSelector());
    return &ssu_;
}

}  // namespace orv
