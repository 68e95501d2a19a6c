#pragma once
// Which content writer shows a decoded descriptor, by the accessor kind that the descriptor
// dispatch table gave it (engine/si/descriptors/DescriptorDispatchTable.h), so the tree shows
// a descriptor exactly as the parser read it. Data only: a kind without a row here, and every
// descriptor of an undecoded kind, is shown as bytes.

#include <array>
#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"
#include "engine/si/descriptors/DescriptorKind.h"

namespace orv {

class DescriptorAccessor;

// Makes the content writer of one descriptor. The private_data_specifier in force is passed to
// every maker; the component, subtitling, DTS and AAC writers use it.
using DescriptorContentWriterMaker = TreeWriterPtr (*)(const DescriptorAccessor& descriptor,
                                                       uint32_t privateDataSpecifier);

struct DescriptorContentWriterRow {
    DescriptorKind kind;
    DescriptorContentWriterMaker make;
};

// One row per descriptor kind whose content writer exists.
inline constexpr std::array<DescriptorContentWriterRow, 0> kDescriptorContentWriterTable{};

}  // namespace orv
