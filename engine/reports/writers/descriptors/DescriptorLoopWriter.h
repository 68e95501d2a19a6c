#pragma once
// One descriptor loop as a "DescriptorLoop" element with a "Descriptor" element per descriptor.
// While it walks the loop it keeps the private_data_specifier and the registration
// format_identifier in force, which name and decode the descriptors after them. Every loop
// starts with neither in force; in an AIT neither is tracked.

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;
class DescriptorIterator;
class SITreeWriterFactory;

class DescriptorLoopWriter final : public TreeWriter {
public:
    static constexpr uint8_t kAitTableId = 0x74;

    // iterator may be null (a table or entry without a loop): the element is written empty.
    DescriptorLoopWriter(const SITreeWriterFactory& factory, uint8_t tableId, DescriptorIterator* iterator)
        : factory_(factory), tableId_(tableId), iterator_(iterator) {}

    int32_t write(TreeDoc* doc) override;

private:
    void track(const DescriptorAccessor& descriptor);

    const SITreeWriterFactory& factory_;
    uint8_t tableId_;
    DescriptorIterator* iterator_;
    uint32_t privateDataSpecifier_ = 0;
    uint32_t formatIdentifier_ = 0;
};

}  // namespace orv
