/*
 * Turns the transport packets of one PID into PES packets. onPacket filters out duplicates, empty
 * payloads and scrambled data; a unit start goes through start, other payload through append,
 * which gathers the 6-byte header and learns from it whether the length is known. Bounded packets
 * end in complete, which feeds the raw sink and the ring; unbounded ones end in finishUnbounded at
 * the next start or at scrambled payload. Beside this, keepHead reads the PTS from its own copy of
 * the first bytes, and the step between PTS values is carried over packets that never became a
 * record.
 */
#include "engine/core/demux/PesAssembler.h"

#include "engine/core/common/StreamClock.h"
#include "engine/core/demux/LastPcrStore.h"
#include "engine/core/demux/RecordRing.h"
#include "engine/core/filters/PesHeader.h"

#include <algorithm>
#include <cstring>

namespace orv {

// The buffer has the largest bounded size from the start, so append can copy a bounded packet
// without checking for room.
PesAssembler::PesAssembler(LastPcrStore* lastPcr, TableRepetitionMonitorPort* monitor, const StreamClock* clock,
                           PendingRecords* pending)
    : lastPcr_(lastPcr), monitor_(monitor), clock_(clock), pending_(pending),
      buffer_(kMaxBoundedLength)
{
}

PesAssembler::~PesAssembler() = default;

void PesAssembler::setRing(std::shared_ptr<RecordRing> ring) { ring_ = std::move(ring); }
void PesAssembler::clearRing() { ring_.reset(); }

int PesAssembler::onPacket(uint64_t bytePosition, uint16_t pid, const uint8_t* packet, uint32_t length)
{
    ++packets_;
    bytePosition_ = bytePosition;
    pid_ = pid;
    if (packet == nullptr || view_.parse(packet, length) != 0)
        return -1;
    const ContinuityChecker::Result continuity = continuity_.check(view_);
    // The payload of a repeated packet was already taken; appending it again would shift all that
    // follows.
    if (continuity == ContinuityChecker::Duplicate)
        return 0;
    if (continuity == ContinuityChecker::Break)
        headPending_ = false;  // what follows a gap is no part of the header begun before it
    // Packets with only an adaptation field stop here, after the continuity check has seen them.
    const size_t n = view_.payloadLength();
    if (n == 0)
        return 0;
    const uint8_t* data = packet + view_.payloadOffset();
    const bool scrambled = view_.getScramblingControl() != 0;
    if (view_.getPusi()) {
        // Comes before the scrambling test, since a unit start ends the unbounded packet whether
        // or not the new one can be read.
        if (active_ && lengthUnknown_)
            finishUnbounded();
        if (scrambled) {
            ++scrambledPackets_;
            drop();
            hasLastPts_ = false;  // the PTS in the scrambled header is not known
            return 0;
        }
        start(data, n);
    } else if (scrambled) {
        ++scrambledPackets_;
        if (active_ && lengthUnknown_)
            finishUnbounded();  // what came in the clear is whole up to here
        drop();
    } else {
        append(data, n);
    }
    return 0;
}

void PesAssembler::start(const uint8_t* data, size_t n)
{
    // A bounded PES packet cut short by the next start is counted; an unbounded one ends there by
    // definition and was delivered above.
    if (active_ && !lengthUnknown_ && monitor_)
        monitor_->countPidSection(pid_);
    // Must come before ownPts_ is cleared below: it saves the PTS step of a packet that was cut
    // short.
    drop();
    active_ = true;
    // Moves on at each clear start, delivered or not, so the delay in a record spans the last two
    // starts rather than the last two records. 0 means there was no earlier start.
    previousStartPosition_ = startPosition_;
    startPosition_ = bytePosition_;
    headHeld_ = 0;
    headPending_ = true;
    ownPts_ = false;
    append(data, n);
}

void PesAssembler::drop()
{
    if (active_)
        keepUndeliveredStep();
    active_ = false;
    haveLength_ = false;
    lengthUnknown_ = false;
    streaming_ = false;
    expected_ = 0;
    collected_ = 0;
}

// Needs the first 6 bytes in buffer_. The length field counts what follows them: bytes 00 50 give
// 80, so expected_ is 86. A field of 0 marks the packet as unbounded.
bool PesAssembler::readLength()
{
    if (buffer_[0] != 0x00 || buffer_[1] != 0x00 || buffer_[2] != 0x01) {
        ++pesWithoutStartCode_;
        drop();
        return false;
    }
    const size_t length = (size_t(buffer_[4]) << 8) | buffer_[5];
    haveLength_ = true;
    lengthUnknown_ = (length == 0);
    expected_ = length + 6;
    return true;
}

// Fills head_ across as many payloads as it takes to reach 14 bytes: 9 of fixed PES header and 5
// of PTS. A packet that ends sooner has no PTS read.
void PesAssembler::keepHead(const uint8_t* data, size_t n)
{
    if (!headPending_)
        return;
    const size_t take = std::min(n, kPtsEnd - headHeld_);
    std::memcpy(head_ + headHeld_, data, take);
    headHeld_ += take;
    if (headHeld_ < kPtsEnd)
        return;
    headPending_ = false;
    if (head_[0] != 0x00 || head_[1] != 0x00 || head_[2] != 0x01)
        return;
    // Bytes past the declared end of a short packet belong to what follows it.
    const size_t declared = ((size_t(head_[4]) << 8) | head_[5]) + 6;
    // A length field of 4 declares 10 bytes, so only 10 are parsed; a field of 0 gives a declared
    // size of 6, which stands for unbounded, and all 14 are used.
    const size_t length = declared == 6 ? kPtsEnd : std::min(declared, kPtsEnd);
    PesHeader header;
    header.set(head_, uint32_t(length), pid_, 0, 0, 0, 0);
    if (!header.hasPts())
        return;
    const uint64_t pts = header.getPts();
    ownPts_ = true;
    // The first PTS, or the first after a scrambled start, has nothing to be measured from and
    // counts as a step of 0.
    ownStep_ = hasLastPts_ ? ptsDistance(lastPts_, pts) : 0;
    hasLastPts_ = true;
    lastPts_ = pts;
}

// Clearing ownPts_ makes a second call harmless, as when finishUnbounded is followed by drop.
void PesAssembler::keepUndeliveredStep()
{
    if (ownPts_)
        undeliveredStep_ = std::max(undeliveredStep_, ownStep_);
    ownPts_ = false;
}

void PesAssembler::append(const uint8_t* data, size_t n)
{
    // After a drop or a completed packet, payload is ignored until the next unit start.
    if (!active_ || n == 0)
        return;
    keepHead(data, n);
    if (!haveLength_) {
        // The header may be split over payloads: with 4 bytes held, 2 are taken here and the rest
        // goes on as body.
        const size_t headerPart = std::min(n, 6 - collected_);
        std::memcpy(buffer_.data() + collected_, data, headerPart);
        collected_ += headerPart;
        data += headerPart;
        n -= headerPart;
        // Also leaves when readLength has dropped the packet for its missing prefix.
        if (collected_ < 6 || !readLength())
            return;
    }
    if (lengthUnknown_) {
        appendUnbounded(data, n);
        return;
    }
    // Bytes past the declared end are ignored. With expected_ at 86 and a first payload of 184, 6
    // go to the header, 80 are taken and 98 are left out.
    const size_t take = std::min(n, expected_ - collected_);
    std::memcpy(buffer_.data() + collected_, data, take);
    collected_ += take;
    if (collected_ == expected_)
        complete();
}

void PesAssembler::appendUnbounded(const uint8_t* data, size_t n)
{
    if (rawSink_ == nullptr) {
        collected_ = 6;  // nobody takes unbounded packets: keep only the header
        return;
    }
    // Hands out what is held before the limit would be passed. With a hold of 188 and 184 bytes
    // collected, another 184 sends the first 184 as a piece and starts again from empty. The first
    // flag is true only for the opening piece; the second stays false until finishUnbounded.
    if (collected_ + n > unboundedHold_) {
        rawSink_->receivePiece(buffer_.data(), collected_, !streaming_, false);
        streaming_ = true;
        collected_ = 0;
    }
    // Doubles to avoid a resize per payload, but aims no higher than the hold unless the bytes at
    // hand need more.
    if (buffer_.size() < collected_ + n)
        buffer_.resize(std::max(collected_ + n, std::min(buffer_.size() * 2, unboundedHold_)));
    std::memcpy(buffer_.data() + collected_, data, n);
    collected_ += n;
}

void PesAssembler::finishUnbounded()
{
    if (rawSink_ != nullptr) {
        // Once pieces have gone out, the rest must follow as the closing piece; otherwise the sink
        // gets the packet whole.
        if (streaming_)
            rawSink_->receivePiece(buffer_.data(), collected_, false, true);
        else
            rawSink_->receive(buffer_.data(), collected_);
    }
    // An unbounded packet yields no record, so its step waits for the next bounded one with a PTS.
    keepUndeliveredStep();
    active_ = false;
    collected_ = 0;
    streaming_ = false;
}

void PesAssembler::complete()
{
    // If a cut packet had a PTS step of 7200 and this one has 3600, the spacing is made from 7200.
    // A packet without a PTS passes 0 and leaves the saved step for a later one.
    ++pesCompleted_;
    // The widest step since the last PTS delivered: up to this packet's own PTS.
    const PtsSpacing spacing = PtsSpacing::of(ownPts_ ? std::max(undeliveredStep_, ownStep_) : 0);
    if (ownPts_)
        undeliveredStep_ = 0;
    ownPts_ = false;
    if (rawSink_ != nullptr)
        rawSink_->receive(buffer_.data(), expected_);
    if (ring_) {
        RecordHeader header;
        // A pcrPid_ of 0 means no PCR PID was set, and the latest PCR of any PID is used.
        if (lastPcr_ != nullptr) {
            if (pcrPid_ != 0)
                lastPcr_->getPidPcr(pcrPid_, header.pcrBaseHigh, header.pcrBaseLowBit, header.pcrExtension);
            else
                lastPcr_->getLastPcr(header.pcrBaseHigh, header.pcrBaseLowBit, header.pcrExtension);
        }
        // When the clock cannot give a time between the two starts, delayMs_ keeps its last value.
        // Longer gaps are capped to fit 16 bits: 70000 ms becomes 65535.
        if (clock_ != nullptr && previousStartPosition_ != 0) {
            if (const std::optional<uint64_t> ms = clock_->msBetween(previousStartPosition_, startPosition_))
                delayMs_ = uint16_t(std::min<uint64_t>(*ms, 0xFFFF));
        }
        header.delayMs = delayMs_;
        header.ptsSpacing = spacing;
        header.length = uint32_t(expected_);
        header.pid = pid_;
        header.crcOk = 1;
        deliverRecord(ring_, pending_, header, buffer_.data());
    }
    // haveLength_ and expected_ keep their old values here; the drop inside the next start resets
    // them.
    active_ = false;
    collected_ = 0;
}

} // namespace orv
