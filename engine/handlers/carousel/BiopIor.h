#pragma once

// BIOP object references (ISO/IEC 13818-6, TR 101 202): an IOR names the object's kind (type_id)
// and carries tagged profiles; the BIOP profile body holds an ObjectLocation (carouselId, moduleId,
// objectKey: where the object's message is) and a ConnBinder whose taps say on which elementary
// stream the module is delivered. Views over the message bytes.
//
// Every length is a claim checked against the bytes there: a profile that does not fit ends the
// walk, and an IOR whose profiles run past the bytes has the total length 0.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/handlers/carousel/DsmccTap.h"

namespace orv {

inline constexpr uint32_t kTagObjectLocation = 0x49534F50;  // "ISO" 0x50
inline constexpr uint32_t kTagConnBinder = 0x49534F40;      // "ISO" 0x40

// The first 4 bytes of an objectKind, type_id or name kind: 1 dir, 2 fil, 3 str, 4 srg, 5 ste,
// 0 anything else (or fewer than 4 bytes).
uint32_t decodeObjectKind(dsmcc::ByteSpan bytes);

inline constexpr uint32_t kObjectKindNone = 0;
inline constexpr uint32_t kObjectKindDirectory = 1;
inline constexpr uint32_t kObjectKindFile = 2;
inline constexpr uint32_t kObjectKindStream = 3;
inline constexpr uint32_t kObjectKindServiceGateway = 4;
inline constexpr uint32_t kObjectKindStreamEvent = 5;

class BiopObjectLocation {
public:
    // From the component bytes (the tag first); none below 14 bytes or when component_data_length
    // + 5 exceeds them.
    static std::optional<BiopObjectLocation> read(dsmcc::ByteSpan bytes);

    uint32_t getComponentTag() const { return dsmcc::u32At(bytes_, 0); }
    uint32_t getCarouselId() const { return dsmcc::u32At(bytes_, 5); }
    uint16_t getModuleId() const { return dsmcc::u16At(bytes_, 9); }
    uint8_t getVersionMajor() const { return dsmcc::u8At(bytes_, 11); }
    uint8_t getVersionMinor() const { return dsmcc::u8At(bytes_, 12); }
    // Empty when objectKey_length is 0 or the key runs past the component.
    dsmcc::ByteSpan getObjectKey() const;
    // component_data_length + 5.
    uint32_t getLength() const { return uint32_t(bytes_.size()); }

private:
    dsmcc::ByteSpan bytes_{};
};

class BiopConnBinder {
public:
    // Taps follow each other in slots of 17 bytes (a tap with the 10-byte delivery parameter
    // selector); a tap that does not fit its slot reads as none.
    static constexpr uint32_t kTapSlotBytes = 17;

    // From the bytes after the ObjectLocation to the end of the profile; none below 14 bytes, with
    // a tag other than 0x49534F40, or when component_data_length + 5 exceeds them.
    static std::optional<BiopConnBinder> read(dsmcc::ByteSpan bytes);

    uint32_t getTag() const { return dsmcc::u32At(bytes_, 0); }
    uint8_t getTapsCount() const { return dsmcc::u8At(bytes_, 5); }
    // taps_count entries: the tap of each slot that lies inside the profile, or none.
    std::vector<std::optional<DsmccTap>> getTaps() const;
    uint32_t getLength() const { return uint32_t(dsmcc::u8At(bytes_, 4)) + 5; }

private:
    dsmcc::ByteSpan bytes_{};  // to the end of the profile
};

class BiopProfile {
public:
    static constexpr uint32_t kFixedBytes = 10;

    explicit BiopProfile(dsmcc::ByteSpan bytes) : bytes_(bytes) {}

    uint32_t getProfileIdTag() const { return dsmcc::u32At(bytes_, 0); }
    uint32_t getProfileDataLength() const { return dsmcc::u32At(bytes_, 4); }
    uint8_t getByteOrder() const { return dsmcc::u8At(bytes_, 8); }
    uint8_t getLiteComponentCount() const { return dsmcc::u8At(bytes_, 9); }
    // 8 + profile_data_length.
    uint64_t getTotalLength() const { return 8ull + getProfileDataLength(); }
    std::optional<BiopObjectLocation> getObjectLocation() const;
    // The ConnBinder after an ObjectLocation that ends inside the profile.
    std::optional<BiopConnBinder> getConnBinder() const;

private:
    dsmcc::ByteSpan bytes_;  // the profile, cut to the bytes there
};

class BiopIor {
public:
    // Never fails; a malformed IOR has the total length 0 and no profiles.
    void parse(dsmcc::ByteSpan bytes);

    // The type_id when it fits.
    dsmcc::ByteSpan getTypeId() const;
    uint32_t getObjectKind() const { return decodeObjectKind(getTypeId()); }
    uint32_t getTaggedProfilesCount() const { return profilesCount_; }
    // The profiles whose 10 fixed bytes fit, in order; the first that does not fit ends them.
    const std::vector<BiopProfile>& getProfiles() const { return profiles_; }
    // How far the IOR reaches; 0 when malformed.
    uint64_t getTotalLength() const { return totalLength_; }

private:
    dsmcc::ByteSpan bytes_{};
    uint32_t profilesCount_ = 0;
    uint64_t totalLength_ = 0;
    std::vector<BiopProfile> profiles_;
};

}  // namespace orv
