#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/model/icons/ImageInfo.h"

namespace orv {

class RctLink;
class RctTable;

// One image icon of an RCT (image_icon_descriptor, EN 300 468): its identity, position and MIME
// class, and either its bytes (carried in the descriptors, transport mode 0) or its URL (mode 1),
// with the size and resolution read from a PNG or JPEG header.
//
// The icon bytes are shared by the copies of an icon (every link that shows a table icon holds
// the same bytes), so however many links name one icon, its bytes are kept once.
class ImageIcon {
public:
    static constexpr std::size_t kMaxUrlBytes = 255;

    struct Fields {
        uint8_t iconId = 0;
        uint8_t transportMode = 0;
        bool positionFlag = false;
        uint8_t coordinateSystem = 0;
        uint32_t horizontalOrigin = 0;
        uint32_t verticalOrigin = 0;
        uint32_t mimeClass = kImageOther;
        bool decodeError = false;
        std::vector<uint8_t> url;  // at most kMaxUrlBytes kept
    };

    // data is null (or empty) for an icon without complete bytes. A PNG or JPEG icon reads its
    // image header (an icon of that class without bytes has an info of zeros); other classes have
    // no info.
    ImageIcon(Fields fields, std::shared_ptr<const std::vector<uint8_t>> data);

    uint8_t getIconId() const { return fields_.iconId; }
    uint8_t getTransportMode() const { return fields_.transportMode; }
    bool hasPosition() const { return fields_.positionFlag; }
    uint8_t getCoordinateSystem() const { return fields_.coordinateSystem; }
    uint32_t getHorizontalOrigin() const { return fields_.horizontalOrigin; }
    uint32_t getVerticalOrigin() const { return fields_.verticalOrigin; }
    // From the image header; 0 without one.
    uint32_t getWidth() const { return info_ ? info_->width : 0; }
    uint32_t getHeight() const { return info_ ? info_->height : 0; }
    uint32_t getHorizontalResolution() const { return info_ ? info_->horizontalResolution : 0; }
    uint32_t getVerticalResolution() const { return info_ ? info_->verticalResolution : 0; }
    uint32_t getBitDepth() const { return info_ ? info_->bitDepth : 0; }
    bool hasImageInfo() const { return info_.has_value(); }
    // 1 PNG, 2 JPEG, 0 other (ImageMimeClass).
    uint32_t getMimeClass() const { return fields_.mimeClass; }
    std::span<const uint8_t> getUrl() const { return fields_.url; }
    // The icon bytes; empty when the icon has no complete bytes.
    std::span<const uint8_t> getData() const
    {
        return data_ ? std::span<const uint8_t>(*data_) : std::span<const uint8_t>{};
    }
    // Carried in the descriptors but a piece is missing: the icon cannot be decoded.
    bool hasDecodeError() const { return fields_.decodeError; }

private:
    Fields fields_;
    std::shared_ptr<const std::vector<uint8_t>> data_;
    std::optional<ImageInfo> info_;
};

// Reassembles the icons of one RCT from its image_icon_descriptors (tag 0x7F, extension 0x00),
// one icon at a time: an icon may be split over descriptors 0 to last_descriptor_number, in any
// order. The table's descriptors are read once by setRct; a link's own descriptors when its
// icon is made.
class ImageIconStore {
public:
    // Most distinct icon ids of a table (icon_id has three bits) and most pieces of an icon.
    static constexpr std::size_t kMaxIconIds = 16;
    static constexpr std::size_t kMaxPieces = 20;

    ImageIconStore();
    ~ImageIconStore();
    ImageIconStore(const ImageIconStore&) = delete;
    ImageIconStore& operator=(const ImageIconStore&) = delete;

    // Forgets the table.
    void reset();
    // Reads the table's image_icon_descriptors and lists their distinct icon ids in ascending
    // order. The table's descriptor iterator moves; the table is not kept.
    void setRct(RctTable& rct);
    std::size_t getIconCount() const { return iconIds_.size(); }
    // The icon of the index-th listed id, assembled from the table's descriptors; null when index
    // >= count.
    std::unique_ptr<ImageIcon> makeIcon(std::size_t index) const;
    // The icon of the link's icon_id: from the link's own image_icon_descriptors when one has that
    // id, else from the table's (sharing the bytes of the table's icon). Always an icon, even
    // when no descriptor names the id (then only its id is set). The link's descriptor iterator
    // moves.
    std::unique_ptr<ImageIcon> makeLinkIcon(RctLink& link) const;

    // One image_icon_descriptor as read.
    struct Piece {
        uint8_t iconId = 0;
        uint8_t descriptorNumber = 0;
        uint8_t lastDescriptorNumber = 0;
        uint8_t transportMode = 0;
        bool positionFlag = false;
        uint8_t coordinateSystem = 0;
        uint16_t horizontalOrigin = 0;
        uint16_t verticalOrigin = 0;
        std::vector<uint8_t> iconType;
        std::vector<uint8_t> data;  // icon_data of this descriptor
        std::vector<uint8_t> url;
    };
    // Assembles icon `iconId` from the pieces that carry it, in their order.
    static std::unique_ptr<ImageIcon> assemble(uint8_t iconId, const std::vector<Piece>& pieces);

private:
    std::vector<Piece> tablePieces_;
    std::vector<uint8_t> iconIds_;
    // The table's icons, assembled once and shared with the links that show them.
    std::vector<std::unique_ptr<ImageIcon>> tableIcons_;
};

}  // namespace orv
