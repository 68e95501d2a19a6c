/*
 * Reads the private data of a DSI as one pass of a moving offset: object reference, download taps,
 * service contexts, then user info, whose fit decides whether the whole is accepted.
 * ServiceGatewayResolver keeps the result between parse and process, and process passes on the
 * root location, the tap requests and the record for the sink, in that order.
 */
#include "engine/handlers/carousel/ServiceGatewayInfo.h"

#include "engine/handlers/carousel/CarouselObjectTree.h"
#include "engine/handlers/carousel/CarouselOutputSink.h"
#include "engine/handlers/carousel/TapRequester.h"

namespace orv {

using namespace dsmcc;

int ServiceGatewayInfo::parse(ByteSpan bytes)
{
    *this = ServiceGatewayInfo();
    if (bytes.size() < kMinimumBytes)
        return -1;
    // Kept because getDownloadTaps reads the tap slots from these bytes later, on demand.
    bytes_ = bytes;
    ior_.parse(bytes);
    uint64_t position = ior_.getTotalLength();
    // Two bytes are asked for though the count takes one, as more fields must follow it. With the
    // count at offset 40 and 2 taps of 17 bytes, the slots start at 41 and the next field is at
    // 75.
    if (fitsAt(bytes, position, 2)) {
        downloadTapsCount_ = u8At(bytes, position);
        downloadTapsStart_ = position + 1;
        position = downloadTapsStart_ + uint64_t(downloadTapsCount_) * BiopConnBinder::kTapSlotBytes;
    }
    if (fitsAt(bytes, position, 2)) {
        const uint8_t contexts = u8At(bytes, position);
        const uint64_t start = position + 1;
        position = start;
        for (uint8_t i = 0; i < contexts; ++i) {
            // context_id(4) context_data_length(2) context_data
            if (!fitsAt(bytes, position, 6))
                continue;
            // A context with 3 data bytes moves the offset by 9. A length that leads past the end
            // leaves the list empty, and the user info check below then rejects the data.
            position += 6ull + u16At(bytes, position + 4);
        }
        if (contexts != 0 && position <= bytes.size())
            serviceContexts_ = sliceAt(bytes, start, position - start);
    }
    if (!fitsAt(bytes, position, 2) || !fitsAt(bytes, position + 2, u16At(bytes, position))) {
        *this = ServiceGatewayInfo();
        return -1;
    }
    userInfo_ = sliceAt(bytes, position + 2, u16At(bytes, position));
    return 0;
}

std::vector<std::optional<DsmccTap>> ServiceGatewayInfo::getDownloadTaps() const
{
    std::vector<std::optional<DsmccTap>> taps;
    for (uint32_t i = 0; i < downloadTapsCount_; ++i) {
        const ByteSpan slot =
            sliceAt(bytes_, downloadTapsStart_ + uint64_t(i) * BiopConnBinder::kTapSlotBytes, BiopConnBinder::kTapSlotBytes);
        // A slot outside the data still adds an empty entry, so indexes match the tap order.
        taps.push_back(slot.empty() ? std::nullopt : readTap(slot));
    }
    return taps;
}

int ServiceGatewayResolver::parse(ByteSpan privateData)
{
    parsed_ = info_.parse(privateData) == 0;
    return parsed_ ? 0 : -1;
}

void ServiceGatewayResolver::process()
{
    // After a failed parse nothing is passed on, not even what an earlier DSI gave.
    if (!parsed_)
        return;
    const std::vector<BiopProfile>& profiles = info_.getIor().getProfiles();
    if (profiles.empty())
        return;
    const BiopProfile& first = profiles.front();
    if (const std::optional<BiopObjectLocation> location = first.getObjectLocation()) {
        if (tree_ != nullptr)
            tree_->setServiceGateway(*location);
    }
    if (const std::optional<BiopConnBinder> binder = first.getConnBinder()) {
        for (const std::optional<DsmccTap>& tap : binder->getTaps()) {
            if (tap && requester_ != nullptr)
                requester_->requestTap(*tap);
        }
    }
    if (sink_ != nullptr)
        sink_->onServiceGatewayInfo(info_, isOad_);
}

}  // namespace orv
