/*
 * Rebuilds icons that arrive split over several descriptors. readPieces copies the descriptors of
 * a loop into Pieces, and assemble picks those of one id, joins their bytes and passes them to the
 * ImageIcon constructor, which reads the image header. setRct does this once per id of a table and
 * keeps the results; makeIcon and makeLinkIcon hand out copies that share the bytes, so setRct has
 * to run first for a table's icons to be found.
 */
#include "engine/model/icons/ImageIcon.h"

#include <algorithm>
#include <array>

#include "engine/si/descriptors/DescriptorWalk.h"
#include "engine/si/descriptors/extension/ImageIconDescriptor.h"
#include "engine/si/tables/RctTable.h"

namespace orv {

namespace {

constexpr int kTagExtension = 0x7F;
constexpr int kExtensionImageIcon = 0x00;
// The bytes up to icon_id: a shorter descriptor names no icon.
constexpr uint16_t kMinDescriptorBytes = 5;

std::vector<uint8_t> copyOf(const uint8_t* bytes, uint16_t length, std::size_t limit = SIZE_MAX)
{
    if (bytes == nullptr)
        return {};
    return std::vector<uint8_t>(bytes, bytes + std::min<std::size_t>(length, limit));
}

// Appends one Piece per image_icon_descriptor of `descriptors`, in loop order.
void readPieces(DescriptorIterator* descriptors, std::vector<ImageIconStore::Piece>& pieces)
{
    forEachDescriptor<ImageIconDescriptor>(descriptors, DescriptorKind::ImageIcon, [&](ImageIconDescriptor& d) {
        if (d.getWholeLength() < kMinDescriptorBytes)
            return true;
        ImageIconStore::Piece piece;
        piece.iconId = d.getIconId();
        piece.descriptorNumber = d.getDescriptorNumber();
        piece.lastDescriptorNumber = d.getLastDescriptorNumber();
        uint16_t length = 0;
        // Only descriptor 0 has these fields read; in later pieces they keep their defaults, and
        // assemble does not use them.
        if (piece.descriptorNumber == 0) {
            piece.transportMode = static_cast<uint8_t>(std::max(d.getIconTransportMode(), 0));
            piece.positionFlag = d.getPositionFlag() == 1;
            piece.coordinateSystem = d.getCoordinateSystem();
            piece.horizontalOrigin = d.getIconHorizontalOrigin();
            piece.verticalOrigin = d.getIconVerticalOrigin();
            // The getter also writes length, so it runs in its own statement: the order in which
            // call arguments are evaluated is unspecified, and a nested call could pass the old
            // length.
            const uint8_t* type = d.getIconType(length);
            piece.iconType = copyOf(type, length);
            const uint8_t* url = d.getUrl(length);
            piece.url = copyOf(url, length, ImageIcon::kMaxUrlBytes);
        }
        const uint8_t* data = d.getIconData(length);
        piece.data = copyOf(data, length);
        pieces.push_back(std::move(piece));
        return true;
    });
}

}  // namespace

ImageIcon::ImageIcon(Fields fields, std::shared_ptr<const std::vector<uint8_t>> data)
    : fields_(std::move(fields)), data_(std::move(data))
{
    if (fields_.url.size() > kMaxUrlBytes)
        fields_.url.resize(kMaxUrlBytes);
    if (data_ && data_->empty())
        data_.reset();
    // Reads through the member, since the data parameter has been moved from; without bytes the
    // span is empty and the info is all zeros.
    if (fields_.mimeClass == kImagePng)
        info_ = readPngInfo(getData());
    else if (fields_.mimeClass == kImageJpeg)
        info_ = readJpegInfo(getData());
}

ImageIconStore::ImageIconStore() = default;
ImageIconStore::~ImageIconStore() = default;

void ImageIconStore::reset()
{
    tablePieces_.clear();
    iconIds_.clear();
    tableIcons_.clear();
}

void ImageIconStore::setRct(RctTable& rct)
{
    reset();
    readPieces(rct.getDescriptorsByTag(kTagExtension, kExtensionImageIcon), tablePieces_);
    // Ids 5, 2, 5 are listed as 5, 2 and then sorted to 2, 5; tableIcons_ is filled in that order,
    // so one index serves both vectors.
    for (const Piece& piece : tablePieces_)
        if (std::find(iconIds_.begin(), iconIds_.end(), piece.iconId) == iconIds_.end() &&
            iconIds_.size() < kMaxIconIds)
            iconIds_.push_back(piece.iconId);
    std::sort(iconIds_.begin(), iconIds_.end());
    for (uint8_t id : iconIds_)
        tableIcons_.push_back(assemble(id, tablePieces_));
}

std::unique_ptr<ImageIcon> ImageIconStore::makeIcon(std::size_t index) const
{
    if (index >= tableIcons_.size())
        return nullptr;
    return std::make_unique<ImageIcon>(*tableIcons_[index]);
}

std::unique_ptr<ImageIcon> ImageIconStore::makeLinkIcon(RctLink& link) const
{
    const uint8_t iconId = link.getIconId();
    std::vector<Piece> own;
    readPieces(link.getDescriptorsByTag(kTagExtension, kExtensionImageIcon), own);
    // One own piece with the id is enough to pass over the table's icon, even if the link's own
    // set turns out incomplete.
    if (std::any_of(own.begin(), own.end(), [&](const Piece& piece) { return piece.iconId == iconId; }))
        return assemble(iconId, own);
    for (const auto& icon : tableIcons_)
        if (icon->getIconId() == iconId)
            return std::make_unique<ImageIcon>(*icon);
    return assemble(iconId, {});
}

std::unique_ptr<ImageIcon> ImageIconStore::assemble(uint8_t iconId, const std::vector<Piece>& pieces)
{
    ImageIcon::Fields fields;
    fields.iconId = iconId;
    uint8_t lastDescriptorNumber = 0;
    std::size_t gathered = 0;
    // Points into pieces, which must stay unchanged until the join; a repeated descriptor number
    // replaces the earlier one.
    std::array<const std::vector<uint8_t>*, kMaxPieces> data{};
    for (const Piece& piece : pieces) {
        if (piece.iconId != iconId)
            continue;
        ++gathered;
        if (piece.descriptorNumber == 0) {
            fields.transportMode = piece.transportMode;
            fields.positionFlag = piece.positionFlag;
            lastDescriptorNumber = piece.lastDescriptorNumber;
            if (piece.positionFlag) {
                fields.coordinateSystem = piece.coordinateSystem;
                fields.horizontalOrigin = piece.horizontalOrigin;
                fields.verticalOrigin = piece.verticalOrigin;
            }
            if (!piece.iconType.empty())
                fields.mimeClass = classifyImageMimeType(piece.iconType);
            // A URL icon leaves data[0] unset, so the check below stops at n = 0 with no bytes
            // and, as the mode is not 0, no decode error.
            if (piece.transportMode != 0)
                fields.url = piece.url;
            else
                data[0] = &piece.data;
        } else if (piece.descriptorNumber < kMaxPieces) {
            // Kept whatever the order; only the pieces up to the first descriptor's
            // last_descriptor_number are joined below.
            data[piece.descriptorNumber] = &piece.data;
        }
    }
    // Every piece from 0 to last_descriptor_number must be there.
    std::size_t total = 0;
    // With a last number of 2 and sizes 200, 200 and 50, total ends at 450; if piece 1 is missing
    // in mode 0, total falls back to 0 and decodeError is set. A missing descriptor 0 fails too,
    // as the last number is then 0 and data[0] is null. The n >= kMaxPieces test comes first to
    // keep data[n] inside the array.
    for (std::size_t n = 0; n <= lastDescriptorNumber; ++n) {
        if (n >= kMaxPieces || data[n] == nullptr || data[n]->empty()) {
            total = 0;
            fields.decodeError = gathered > 0 && fields.transportMode == 0;
            break;
        }
        total += data[n]->size();
    }
    std::shared_ptr<std::vector<uint8_t>> bytes;
    if (total > 0) {
        bytes = std::make_shared<std::vector<uint8_t>>();
        bytes->reserve(total);
        // total is above 0 only when the loop above ran to its end, so each data[n] used here is
        // non-null.
        for (std::size_t n = 0; n <= lastDescriptorNumber; ++n)
            bytes->insert(bytes->end(), data[n]->begin(), data[n]->end());
    }
    return std::make_unique<ImageIcon>(std::move(fields), std::move(bytes));
}

}  // namespace orv
