#pragma once

// The DSM-CC descriptors of module infos, BIOP ModuleInfo user infos and group infos (ISO/IEC
// 13818-6 and EN 301 192): a loop of (tag, length, body) walked in place, and readers of the tags
// the carousel uses. A loop in which some descriptor runs past the end does not fit: it holds no
// descriptor at all.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/handlers/carousel/CarouselBytes.h"

namespace orv {

inline constexpr uint8_t kDsmccTypeDescriptor = 0x01;
inline constexpr uint8_t kDsmccNameDescriptor = 0x02;
inline constexpr uint8_t kDsmccInfoDescriptor = 0x03;
inline constexpr uint8_t kDsmccCrc32Descriptor = 0x05;
inline constexpr uint8_t kDsmccCompressedModuleDescriptor = 0x09;
inline constexpr uint8_t kDsmccSubgroupAssociationDescriptor = 0x0B;

// One descriptor: its tag and its whole bytes (tag and length bytes included).
struct DsmccDescriptor {
    uint8_t tag = 0;
    dsmcc::ByteSpan bytes{};

    uint8_t length() const { return uint8_t(bytes.size() - 2); }
    dsmcc::ByteSpan body() const { return bytes.subspan(2); }
};

class DsmccDescriptorLoop {
public:
    DsmccDescriptorLoop() = default;
    explicit DsmccDescriptorLoop(dsmcc::ByteSpan loop);

    // Every descriptor in loop order; a tag of -1 takes them all.
    std::vector<DsmccDescriptor> descriptors(int tag = -1) const;
    // The first descriptor with the tag.
    std::optional<DsmccDescriptor> first(uint8_t tag) const;
    size_t count(int tag = -1) const;
    bool fits() const { return fits_; }
    dsmcc::ByteSpan bytes() const { return loop_; }

private:
    dsmcc::ByteSpan loop_{};
    bool fits_ = false;
};

// compressed_module_descriptor (0x09): compression_method and original_size, both 0 when the
// descriptor is shorter than its 7 bytes.
struct CompressedModuleDescriptor {
    uint8_t compressionMethod = 0;
    uint32_t originalSize = 0;

    static CompressedModuleDescriptor read(const DsmccDescriptor& descriptor);
};

// CRC32_descriptor (0x05): CRC_32, 0 below 6 bytes.
uint32_t crc32DescriptorValue(const DsmccDescriptor& descriptor);

// info_descriptor (0x03): the ISO 639 language code (3 bytes) and the text bytes that follow it;
// none below 5 bytes.
struct InfoDescriptor {
    dsmcc::ByteSpan language{};
    dsmcc::ByteSpan text{};

    static std::optional<InfoDescriptor> read(const DsmccDescriptor& descriptor);
};

}  // namespace orv
