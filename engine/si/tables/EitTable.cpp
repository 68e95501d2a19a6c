/*
 * Copies the events of one service out of its stored sections into one flat buffer and decodes
 * them from there on demand. A record is three bytes about the section followed by the event as it
 * stood in the loop. The event loop refills a single event object for each record; that object
 * keeps the record's position and reads start time, name and descriptors back through its table.
 * An event is therefore good only until the next one is read, and only while the table lives.
 */
#include "engine/si/tables/EitTable.h"

#include "engine/si/descriptors/dvb/ShortEventDescriptor.h"

namespace orv {

namespace {

constexpr int kTagShortEvent = 0x4D;
constexpr int kTagExtension = 0x7F;

uint16_t read16(std::span<const uint8_t> bytes, size_t offset)
{
    return static_cast<uint16_t>(bytes[offset] << 8 | bytes[offset + 1]);
}

}  // namespace

uint16_t EitEvent::getOriginalNetworkId() const { return table_ != nullptr ? table_->originalNetworkId_ : 0; }
uint16_t EitEvent::getTransportStreamId() const { return table_ != nullptr ? table_->transportStreamId_ : 0; }
uint16_t EitEvent::getServiceId() const { return table_ != nullptr ? table_->serviceId_ : 0; }

const UtcTime* EitEvent::getStartTime()
{
    if (table_ == nullptr)
        return nullptr;
    // The start_time follows the 2-byte event_id, so it takes bytes 5 to 9 of the record: 3 for
    // the record header, 2 for the id, then 5 of time. The duration follows at byte 10.
    const size_t start = size_t{recordPosition_} + EitTable::kRecordHeaderSize + 2;
    return table_->timeHelper_->decode(std::span<const uint8_t>(table_->buffer_).subspan(start, 5));
}

int64_t EitEvent::getStartSeconds()
{
    const UtcTime* time = getStartTime();
    return time != nullptr ? time->getMjdSeconds() : 0;
}

std::span<const uint8_t> EitEvent::descriptorBytes() const
{
    if (table_ == nullptr)
        return {};
    // Descriptors begin 15 bytes into the record. The subspan stays inside the buffer because
    // readEntryAt hands out an event only after checking its descriptor length against the
    // buffer's end.
    const size_t start = size_t{recordPosition_} + EitTable::kRecordHeaderSize + EitTable::kEventHeaderSize;
    return std::span<const uint8_t>(table_->buffer_).subspan(start, descriptorsLoopLength_);
}

DvbString* EitEvent::getEventName()
{
    // The name is searched with a loop of its own, so reading it leaves loop_, on which the
    // descriptor iterator was opened, as it was.
    if (table_ == nullptr || table_->nameLoop_->initRaw(descriptorBytes()) != 0)
        return nullptr;
    auto* name = static_cast<ShortEventDescriptor*>(
        table_->nameLoop_->nextParsed(DescriptorLoop::kKnownSpecifiers, kTagShortEvent, -1));
    return name != nullptr ? name->getEventName() : nullptr;
}

DescriptorIterator* EitEvent::getDescriptors()
{
    if (table_ == nullptr)
        return nullptr;
    iterator_.initRaw(table_->loop_.get(), descriptorBytes(), DescriptorLoop::kKnownSpecifiers, -1, -1);
    return &iterator_;
}

DescriptorIterator* EitEvent::getDescriptorsByTag(int tag, int extensionTag)
{
    if (table_ == nullptr || descriptorsLoopLength_ < 2 || (tag == kTagExtension && extensionTag == -1))
        return nullptr;
    // This is the same iterator that getDescriptors returns, so either call replaces the walk
    // begun by the other.
    iterator_.initRaw(table_->loop_.get(), descriptorBytes(), DescriptorLoop::kKnownSpecifiers, tag, extensionTag);
    return &iterator_;
}

// The store is read only during construction and the event bytes are copied, so the table keeps no
// reference to it.
EitTable::EitTable(const EitSectionSource& store, uint16_t originalNetworkId, uint16_t transportStreamId,
                   uint16_t serviceId, uint8_t kind, const void* context)
    : loop_(newDescriptorLoop(newDescriptorParser())), nameLoop_(newDescriptorLoop(newDescriptorParser())),
      timeHelper_(newUtcTimeHelper()), context_(context), kind_(kind != 0 ? 1 : 0),
      streamKind_(store.getLastKind()), pid_(store.getPid()), originalNetworkId_(originalNetworkId),
      transportStreamId_(transportStreamId), serviceId_(serviceId)
{
    // kind_ holds just 0 or 1, while the store counts the schedule as 2, hence the mapping.
    store.forEachSection(static_cast<uint8_t>(kind_ == 0 ? 0 : 2),
                         [this](const StoredEitSection& section) { addSection(section); });
    if (kind_ == 0)
        heldAtEndMs_ = store.heldAtEndMs();
}

std::unique_ptr<EitTable> newEitTable(const EitSectionSource& store, uint16_t originalNetworkId,
                                      uint16_t transportStreamId, uint16_t serviceId, uint8_t kind,
                                      const void* context)
{
    return std::make_unique<EitTable>(store, originalNetworkId, transportStreamId, serviceId, kind, context);
}

void EitTable::addSection(const StoredEitSection& section)
{
    // The first section visited sets the version for the whole table. A flag records this because
    // 0 is itself a valid version_number.
    if (!hasSection_) {
        versionNumber_ = section.versionNumber;
        hasSection_ = true;
    }
    (section.sectionNumber == 0 ? holdsPresent_ : holdsFollowing_) = true;
    std::span<const uint8_t> loop = section.eventLoop;
    if (loop.empty()) {
        // Once eight numbers are stored, further empty sections are dropped from the list, and
        // hasEmptySection can answer false for them.
        if (emptySectionCount_ < kMaxEmptySections)
            emptySections_[emptySectionCount_++] = section.sectionNumber;
        return;
    }
    // Every whole event of the loop; an event that runs past the loop ends it, and is named.
    size_t position = 0;
    while (position + kEventHeaderSize <= loop.size()) {
        // The length shares its two bytes with running_status and free_CA_mode, so the top four
        // bits are masked off. Bytes 0x80 0x1A give 26 descriptor bytes, and the event takes 12 +
        // 26 = 38.
        const size_t length = kEventHeaderSize + (read16(loop, position + 10) & 0x0FFFu);
        if (position + length > loop.size()) {
            // In a 50-byte loop, a first event claiming 40 descriptor bytes is noted as 40 against
            // the 38 that are left. Events kept before it stay in the buffer.
            if (!lengthOverrunNoted())
                noteOverrun({"descriptors_loop_length", uint32_t(length - kEventHeaderSize),
                             uint32_t(loop.size() - position - kEventHeaderSize), section.sectionNumber, "event_id",
                             read16(loop, position)});
            break;
        }
        // A descriptor of the event that runs past the event's loop is named; the walks of the
        // loop end before it.
        if (!lengthOverrunNoted()) {
            if (std::optional<LengthOverrun> cut =
                    descriptorOverrun(loop.subspan(position + kEventHeaderSize, length - kEventHeaderSize))) {
                cut->sectionNumber = section.sectionNumber;
                cut->entry = "event_id";
                cut->entryValue = read16(loop, position);
                noteOverrun(*cut);
            }
        }
        // readEntryAt takes these three bytes back by position, so their order and number must
        // match it and kRecordHeaderSize.
        buffer_.push_back(section.tableId);
        buffer_.push_back(section.versionNumber);
        buffer_.push_back(section.sectionNumber);
        buffer_.insert(buffer_.end(), loop.begin() + static_cast<std::ptrdiff_t>(position),
                       loop.begin() + static_cast<std::ptrdiff_t>(position + length));
        ++eventCount_;
        position += length;
    }
}

bool EitTable::hasEmptySection(uint8_t sectionNumber) const
{
    for (uint32_t i = 0; i < emptySectionCount_; ++i) {
        if (emptySections_[i] == sectionNumber)
            return true;
    }
    return false;
}

EntryIterator<EitEvent>* EitTable::getEventLoop()
{
    return events_.start(this, static_cast<int32_t>(eventCount_));
}

// Decodes the record at position into the shared event and moves position to the next record only
// on success. With the record header in front, event_id lies at byte 3, duration at 10, and the
// flags with the descriptor length at 13.
EitEvent* EitTable::readEntryAt(uint32_t& position)
{
    const size_t start = position;
    const size_t fixed = kRecordHeaderSize + kEventHeaderSize;
    if (start + fixed > buffer_.size())
        return nullptr;
    std::span<const uint8_t> record = std::span<const uint8_t>(buffer_).subspan(start);
    EitEvent& event = event_;
    event.table_ = this;
    event.recordPosition_ = position;
    event.tableId_ = record[0];
    event.versionNumber_ = record[1];
    event.sectionNumber_ = record[2];
    event.eventId_ = read16(record, 3);
    event.duration_ = durationSeconds(record.subspan(10, 3));
    // The top three bits are running_status and the next one is free_CA_mode: 0x90 gives 4 and 1.
    // The low four bits belong to the length.
    event.runningStatus_ = static_cast<uint8_t>(record[13] >> 5);
    event.freeCaMode_ = static_cast<uint8_t>((record[13] >> 4) & 1);
    event.descriptorsLoopLength_ = static_cast<uint16_t>(read16(record, 13) & 0x0FFFu);
    if (start + fixed + event.descriptorsLoopLength_ > buffer_.size())
        return nullptr;
    // The event object is reused, so its iterator must be opened again on the new descriptors.
    // This has to come after the table, position and length are set, as descriptorBytes reads all
    // three.
    event.getDescriptors();
    position = static_cast<uint32_t>(start + fixed + event.descriptorsLoopLength_);
    return &event;
}

}  // namespace orv
