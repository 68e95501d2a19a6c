#pragma once

// The dsmccMessageHeader of a user-to-network download message (ISO/IEC 13818-6): protocol
// discriminator 0x11, dsmccType, messageId, transactionId (or downloadId), the adaptation header and
// messageLength. A header parses only when its adaptation header lies inside the message and the
// message inside the bytes given.

#include <cstdint>

#include "engine/handlers/carousel/CarouselBytes.h"

namespace orv {

inline constexpr uint16_t kDsmccMessageDii = 0x1002;
inline constexpr uint16_t kDsmccMessageDdb = 0x1003;
inline constexpr uint16_t kDsmccMessageDsi = 0x1006;

// The fields of a 32-bit transactionId, most significant first: originator (2 bits), version (14),
// identification (15), updated flag (1).
class TransactionIdFields {
public:
    explicit TransactionIdFields(uint32_t value = 0) : value_(value) {}

    bool sameIdentification(const TransactionIdFields& other) const
    {
        return getIdentification() == other.getIdentification();
    }
    bool sameVersion(const TransactionIdFields& other) const { return getVersion() == other.getVersion(); }
    uint16_t getIdentification() const { return uint16_t((value_ >> 1) & 0x7FFF); }
    uint16_t getVersion() const { return uint16_t((value_ >> 16) & 0x3FFF); }
    uint8_t getOriginator() const { return uint8_t(value_ >> 30); }
    uint8_t getUpdatedFlag() const { return uint8_t(value_ & 1); }
    uint32_t getValue() const { return value_; }

private:
    uint32_t value_;
};

class DsmccMessageHeader {
public:
    static constexpr uint32_t kFixedBytes = 12;
    static constexpr uint8_t kProtocolDiscriminator = 0x11;

    // 0, or -1 (the header then reads as unparsed) unless bytes holds at least 12 bytes, starts
    // with 0x11, and 12 + adaptationLength <= 12 + messageLength <= bytes.size().
    int parse(dsmcc::ByteSpan bytes);

    bool parsed() const { return parsed_; }
    uint8_t getDsmccType() const { return dsmccType_; }
    uint16_t getMessageId() const { return messageId_; }
    uint32_t getTransactionId() const { return transactionId_; }
    TransactionIdFields getTransactionIdFields() const { return TransactionIdFields(transactionId_); }
    // The same 32 bits, as a DDB names them.
    uint32_t getDownloadId() const { return transactionId_; }
    bool hasAdaptation() const { return adaptationLength_ > 0; }
    // The first adaptation byte, 0 without adaptation header.
    uint8_t getAdaptationType() const { return adaptation_.empty() ? 0 : adaptation_[0]; }
    dsmcc::ByteSpan getAdaptation() const { return adaptation_; }
    uint16_t getMessageLength() const { return messageLength_; }
    // messageLength - adaptationLength.
    uint16_t getPayloadLength() const { return uint16_t(messageLength_ - adaptationLength_); }
    // 12 + adaptationLength (12 for an unparsed header): where the message body starts.
    uint32_t getHeaderLength() const { return kFixedBytes + adaptationLength_; }
    // The whole message as parsed (header and body).
    dsmcc::ByteSpan bytes() const { return bytes_; }

private:
    bool parsed_ = false;
    uint8_t dsmccType_ = 0;
    uint16_t messageId_ = 0;
    uint32_t transactionId_ = 0;
    uint8_t adaptationLength_ = 0;
    uint16_t messageLength_ = 0;
    dsmcc::ByteSpan adaptation_{};
    dsmcc::ByteSpan bytes_{};
};

}  // namespace orv
