#include "engine/core/demux/SectionAssembler.h"

#include "engine/core/demux/Crc32.h"
#include "engine/core/demux/RecordRing.h"
#include "engine/core/demux/SectionSpec.h"

#include <algorithm>
#include <cstring>

namespace orv {

SectionAssembler::SectionAssembler(TableRepetitionMonitorPort* monitor, PendingRecords* pending, bool compact,
                                   RouterSectionSink* sink)
    : monitor_(monitor), pending_(pending), sink_(sink), compact_(compact)
{
}

SectionAssembler::~SectionAssembler() = default;

void SectionAssembler::setRing(std::shared_ptr<RecordRing> ring) { ring_ = std::move(ring); }
void SectionAssembler::clearRing() { ring_.reset(); }

int SectionAssembler::addSpec(SectionSpec* spec)
{
    for (auto& place : specs_) {
        if (place == nullptr) {
            place = spec;
            return 0;
        }
    }
    return -1;
}

int SectionAssembler::removeSpec(SectionSpec* spec)
{
    for (auto& place : specs_) {
        if (place == spec && spec != nullptr) {
            place = nullptr;
            return 0;
        }
    }
    return -1;
}

void SectionAssembler::setTimedElsewhere(bool elsewhere)
{
    timedElsewhere_ = elsewhere;
    finishingHandedOver_ = elsewhere && collected_ > 0;
}

void SectionAssembler::dropPartial()
{
    if (collected_ > 0)
        ++sectionsDiscarded_;
    finishingHandedOver_ = false;
    collected_ = 0;
    expected_ = 0;
    haveHeader_ = false;
}

int SectionAssembler::onPacket(uint64_t bytePosition, uint16_t pid, const uint8_t* packet, uint32_t length)
{
    ++packets_;
    bytePosition_ = bytePosition;
    pid_ = pid;
    if (packet == nullptr || view_.parse(packet, length) != 0)
        return -1;
    const ContinuityChecker::Result order = continuity_.check(view_);
    if (order == ContinuityChecker::Duplicate)
        return 0;  // the same packet again: its payload is already taken
    if (order == ContinuityChecker::Break)
        dropPartial();

    sectionsInPacket_ = 0;
    const size_t payload = view_.payloadOffset();
    const size_t n = view_.payloadLength();
    if (n == 0)
        return 0;  // adaptation field only, or payload_unit_start_indicator without payload
    if (view_.getScramblingControl() != 0) {
        ++scrambledPackets_;
        dropPartial();
        return 0;
    }
    const size_t end = payload + n;
    if (!view_.getPusi()) {
        continueSection(packet + payload, n);
        return 0;
    }
    size_t cur = payload + 1;  // after pointer_field
    const size_t start = cur + packet[payload];
    if (start > end) {
        // pointer_field beyond the packet: the bytes still continue the partial section, but no
        // section start can be taken from this packet.
        if (TableRepetitionMonitorPort* timing = monitor())
            timing->countPointerFieldError();
        continueSection(packet + cur, end - cur);
        return 0;
    }
    while (cur < end) {
        if (cur < start) {
            continueSection(packet + cur, start - cur);
            cur = start;
            continue;
        }
        if (packet[cur] == 0xFF)
            break;  // stuffing up to the end of the packet
        const size_t used = startSection(packet + cur, end - cur);
        if (used == 0)
            break;  // an impossible section_length: nothing further in this packet can be found
        cur += used;
    }
    if (sectionsInPacket_ > 1 && monitor())
        monitor()->updatePidMax(pid_, sectionsInPacket_);
    return 0;
}

uint8_t* SectionAssembler::room(size_t bytes)
{
    if (buffer_.size() < bytes)
        buffer_.resize(bytes);
    return buffer_.data();
}

bool SectionAssembler::readHeader()
{
    expected_ = ((size_t(buffer_[1]) & 0x0F) << 8 | buffer_[2]) + 3;
    if (expected_ > kMaxSectionLength) {
        dropPartial();
        return false;
    }
    haveHeader_ = true;
    return true;
}

size_t SectionAssembler::startSection(const uint8_t* data, size_t n)
{
    if (collected_ > 0)
        ++sectionsDiscarded_;  // the previous section never completed
    finishingHandedOver_ = false;
    collected_ = 0;
    expected_ = 0;
    haveHeader_ = false;
    if (n < 3) {
        std::memcpy(room(3), data, n);
        collected_ = n;
        return n;
    }
    std::memcpy(room(3), data, 3);
    collected_ = 3;
    if (!readHeader())
        return 0;
    const size_t take = std::min(n, expected_);
    std::memcpy(room(expected_) + 3, data + 3, take - 3);
    collected_ = take;
    if (collected_ == expected_)
        complete();
    return take;
}

void SectionAssembler::continueSection(const uint8_t* data, size_t n)
{
    if (collected_ == 0 || n == 0)
        return;
    if (!haveHeader_) {
        const size_t headerPart = std::min(n, 3 - collected_);
        std::memcpy(room(3) + collected_, data, headerPart);
        collected_ += headerPart;
        data += headerPart;
        n -= headerPart;
        if (collected_ < 3 || !readHeader())
            return;
    }
    const size_t take = std::min(n, expected_ - collected_);
    std::memcpy(room(expected_) + collected_, data, take);
    collected_ += take;
    if (collected_ == expected_)
        complete();
}

void SectionAssembler::complete()
{
    ++sectionsInPacket_;
    ++sectionsCompleted_;
    const uint8_t* section = buffer_.data();
    const size_t length = expected_;
    const uint8_t crcOk = sectionCrcOk(section, length);
    RecordHeader header;
    // Every section of the PID is timed, unless the only filters on it are untimed ones.
    bool filtered = false;
    bool timed = false;
    for (SectionSpec* spec : specs_) {
        if (spec == nullptr)
            continue;
        filtered = true;
        timed = timed || spec->timed();
        if (spec->matches(section, length))
            header.ids[header.idCount++] = spec->getId();
    }
    // The section under way when the router's assembler took over is none of that one's.
    TableRepetitionMonitorPort* const timing = finishingHandedOver_ ? monitor_ : monitor();
    finishingHandedOver_ = false;
    if (timing && (timed || !filtered))
        timing->onSection(pid_, bytePosition_, packets_, section, uint32_t(length), crcOk);
    if (sink_ != nullptr)
        sink_->onRouterSection(pid_, section, uint32_t(length), crcOk);

    if (header.idCount > 0 && ring_) {
        header.length = uint32_t(length);
        header.crcOk = crcOk;
        header.pid = pid_;
        deliverRecord(ring_, pending_, header, section);
    }
    collected_ = 0;
    expected_ = 0;
    haveHeader_ = false;
    if (compact_ && buffer_.capacity() > kCompactBytes)
        std::vector<uint8_t>().swap(buffer_);
}

} // namespace orv
