#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"
#include "engine/si/descriptors/DescriptorWalk.h"

namespace orv {

// 0x09 CA_descriptor (ISO/IEC 13818-1).
class CADescriptor : public DescriptorAccessor {
public:
    static constexpr uint16_t kAbsent = 65535;

    explicit CADescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::CA, context) {}

    // L >= 6; 65535 otherwise.
    uint16_t getCaSystemId() const;
    uint16_t getCaPid() const;
    // private_data_byte: bytes 6 to the end (L >= 7).
    const uint8_t* getPrivateDataBytes(uint16_t& length) const;
};

// Calls visit(CA_system_ID, CA_PID) for each CA_descriptor of the walk, in loop order; one too
// short to hold both fields names no PID and is skipped.
template <class Visit>
void forEachCaPid(DescriptorIterator* descriptors, Visit&& visit)
{
    forEachDescriptor<CADescriptor>(descriptors, DescriptorKind::CA, [&](CADescriptor& ca) {
        if (const uint16_t pid = ca.getCaPid(); pid != CADescriptor::kAbsent)
            visit(ca.getCaSystemId(), pid);
        return true;
    });
}

}  // namespace orv
