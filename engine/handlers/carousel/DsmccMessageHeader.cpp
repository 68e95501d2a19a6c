/*
 * Decodes the fixed header into fields and views over the caller's bytes. The object is reset
 * first, so a failed parse leaves nothing of an earlier message.
 */
#include "engine/handlers/carousel/DsmccMessageHeader.h"

namespace orv {

using namespace dsmcc;

int DsmccMessageHeader::parse(ByteSpan bytes)
{
    *this = DsmccMessageHeader();
    if (bytes.size() < kFixedBytes || u8At(bytes, 0) != kProtocolDiscriminator)
        return -1;
    const uint8_t adaptationLength = u8At(bytes, 9);
    const uint16_t messageLength = u16At(bytes, 10);
    // Keeps getPayloadLength() from wrapping: adaptation 8 in message length 20 leaves 12 body
    // bytes.
    if (adaptationLength > messageLength || !fitsAt(bytes, kFixedBytes, messageLength))
        return -1;
    parsed_ = true;
    dsmccType_ = u8At(bytes, 1);
    messageId_ = u16At(bytes, 2);
    transactionId_ = u32At(bytes, 4);
    adaptationLength_ = adaptationLength;
    messageLength_ = messageLength;
    adaptation_ = sliceAt(bytes, kFixedBytes, adaptationLength);
    bytes_ = bytes;
    return 0;
}

}  // namespace orv
