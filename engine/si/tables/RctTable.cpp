/*
 * Turns the sections of a related content table into a compact buffer of links and decodes one
 * link at a time on demand. The constructor passes each section to addSection, which copies whole
 * links, each led by its length field, into linkBuffer_. The link loop then calls readEntryAt,
 * which refills the single link_ object with fields and with offsets back into that buffer. A link
 * therefore depends on its table for its URI, texts and descriptors, and is overwritten when the
 * next one is read.
 */
#include "engine/si/tables/RctTable.h"

#include <algorithm>

#include "engine/core/common/StreamTimeHolder.h"

namespace orv {

namespace {

constexpr size_t kLinkHeaderSize = 6;  // length field and the 4 bytes up to precedence

uint16_t read16(std::span<const uint8_t> bytes, size_t offset)
{
    return static_cast<uint16_t>(bytes[offset] << 8 | bytes[offset + 1]);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Locator

uint8_t DvbBinaryLocator::getIdentifierType() const { return present_ ? identifierType_ : 0xFF; }
// Until readLocator has set present_, this group of getters answers 0xFF, the 16-bit ones
// included, while getters tied to one locator variant answer 0.
uint8_t DvbBinaryLocator::getScheduledTimeReliability() const { return present_ ? scheduledTimeReliability_ : 0xFF; }
uint8_t DvbBinaryLocator::getInlineService() const { return present_ ? inlineService_ : 0xFF; }
uint16_t DvbBinaryLocator::getStartDate() const { return present_ ? startDate_ : 0xFF; }
uint16_t DvbBinaryLocator::getDvbServiceTripletId() const
{
    return present_ && inlineService_ == 0 ? dvbServiceTripletId_ : 0xFF;
}
uint16_t DvbBinaryLocator::getTransportStreamId() const { return present_ && inlineService_ == 1 ? transportStreamId_ : 0; }
uint16_t DvbBinaryLocator::getOriginalNetworkId() const { return present_ && inlineService_ == 1 ? originalNetworkId_ : 0; }
uint16_t DvbBinaryLocator::getServiceId() const { return present_ && inlineService_ == 1 ? serviceId_ : 0; }
uint16_t DvbBinaryLocator::getStartTime() const { return present_ ? startTime_ : 0xFF; }
uint16_t DvbBinaryLocator::getDuration() const { return present_ ? duration_ : 0xFF; }
uint16_t DvbBinaryLocator::getEventId() const { return present_ && identifierType_ == 1 ? eventId_ : 0; }
uint16_t DvbBinaryLocator::getTvaId() const
{
    return present_ && (identifierType_ == 2 || identifierType_ == 3) ? tvaId_ : 0;
}
uint8_t DvbBinaryLocator::getComponentTag() const { return present_ && identifierType_ == 3 ? componentTag_ : 0; }
uint8_t DvbBinaryLocator::getEarlyStartWindow() const
{
    return present_ && identifierType_ == 0 && scheduledTimeReliability_ == 1 ? earlyStartWindow_ : 0;
}
uint8_t DvbBinaryLocator::getLateEndWindow() const
{
    return present_ && identifierType_ == 0 && scheduledTimeReliability_ == 1 ? lateEndWindow_ : 0;
}

// ---------------------------------------------------------------------------------------------
// Link

int RctLink::readLocator(std::span<const uint8_t> link, size_t p, int r)
{
    DvbBinaryLocator& l = locatorFields_;
    l = DvbBinaryLocator{};
    if (r < 3 || p + static_cast<size_t>(r) > link.size())
        return 0;
    const uint8_t* b = link.data() + p;
    l.present_ = true;
    l.identifierType_ = static_cast<uint8_t>(b[0] >> 6);
    l.scheduledTimeReliability_ = static_cast<uint8_t>(b[0] >> 5 & 1);
    l.inlineService_ = static_cast<uint8_t>(b[0] >> 4 & 1);
    // The date has 9 bits, 3 from the first byte and 6 from the second: bytes 0x51 0x90 give
    // identifier type 1, reliability 0, inline service 1 and date 1 << 6 | 0x24 = 100.
    l.startDate_ = static_cast<uint16_t>((b[0] & 7) << 6 | b[1] >> 2);
    int used = 0;
    if (l.inlineService_ == 0) {
        l.dvbServiceTripletId_ = static_cast<uint16_t>((b[1] & 3) << 8 | b[2]);
        used = 3;
    } else {
        if (r < 8)
            return r;  // the locator does not fit: it takes what is left
        l.transportStreamId_ = static_cast<uint16_t>(b[2] << 8 | b[3]);
        l.originalNetworkId_ = static_cast<uint16_t>(b[4] << 8 | b[5]);
        l.serviceId_ = static_cast<uint16_t>(b[6] << 8 | b[7]);
        used = 8;
    }
    // Start time and duration are taken together or not at all; without them both stay 0 although
    // the locator counts as present.
    if (used + 4 > r)
        return used;
    l.startTime_ = static_cast<uint16_t>(b[used] << 8 | b[used + 1]);
    l.duration_ = static_cast<uint16_t>(b[used + 2] << 8 | b[used + 3]);
    used += 4;
    if (used + 2 <= r) {
        if (l.identifierType_ == 1) {
            l.eventId_ = static_cast<uint16_t>(b[used] << 8 | b[used + 1]);
            used += 2;
        } else if (l.identifierType_ == 2) {
            l.tvaId_ = static_cast<uint16_t>(b[used] << 8 | b[used + 1]);
            used += 2;
        } else if (l.identifierType_ == 3) {
            if (used + 3 <= r) {
                l.tvaId_ = static_cast<uint16_t>(b[used] << 8 | b[used + 1]);
                l.componentTag_ = b[used + 2];
                used += 3;
            }
        } else if (l.scheduledTimeReliability_ == 1) {
            l.earlyStartWindow_ = static_cast<uint8_t>(b[used] >> 5);
            l.lateEndWindow_ = static_cast<uint8_t>(b[used] & 0x1F);
            used += 1;
        }
    }
    return used;
}

std::span<const uint8_t> RctLink::items() const
{
    if (table_ == nullptr)
        return {};
    return std::span<const uint8_t>(table_->linkBuffer_).subspan(linkPosition_ + itemsPosition_, itemsLength_);
}

// The length is set even when the result is null, so test the pointer first. The bytes lie in the
// table's link buffer, carry no terminating zero and last no longer than the table.
const uint8_t* RctLink::getMediaUri(uint16_t& length) const
{
    length = mediaUriLength_;
    if (table_ == nullptr || mediaUriPosition_ < 0)
        return nullptr;
    return table_->linkBuffer_.data() + linkPosition_ + static_cast<uint32_t>(mediaUriPosition_);
}

DvbBinaryLocator* RctLink::getDvbBinaryLocator()
{
    if (table_ == nullptr || (linkType_ != 1 && linkType_ != 2))
        return nullptr;
    // The caller gets a second copy, so the decoded fields stay untouched; each call refills that
    // same copy.
    locator_ = locatorFields_;
    return &locator_;
}

// Steps over 3 language bytes, the length byte and the text: from cursor 0 a 20-byte text leads to
// 24. The result says nothing about further items, so loops must test hasPromotionalText. The
// cursor returns to 0 only when the link is read again.
bool RctLink::nextPromotionalText()
{
    std::span<const uint8_t> all = items();
    if (size_t{cursor_} + 4 <= all.size())
        cursor_ = static_cast<uint16_t>(cursor_ + 4 + all[cursor_ + 3]);
    else
        cursor_ = itemsLength_;
    return false;
}

int RctLink::getPromotionalTextLanguage(char* code) const
{
    std::span<const uint8_t> all = items();
    if (size_t{cursor_} + 3 > all.size())
        return -1;
    // Exactly three characters are written, with no terminating zero; a null code just tests
    // whether an item is there.
    if (code != nullptr)
        std::copy_n(all.begin() + cursor_, 3, code);
    return 0;
}

DvbString* RctLink::getPromotionalText()
{
    std::span<const uint8_t> all = items();
    if (size_t{cursor_} + 4 > all.size())
        return nullptr;
    const size_t length = all[cursor_ + 3];
    if (size_t{cursor_} + 4 + length > all.size())
        return nullptr;
    // table_ needs no check here: without a table items() is empty and the first test has already
    // returned.
    return table_->textDecoder_->decode(all.subspan(cursor_ + 4u, length));
}

DescriptorIterator* RctLink::getDescriptorsByTag(int tag, int extensionTag)
{
    if (table_ == nullptr || descriptorLoopPosition_ < 0 || descriptorLoopLength_ < 2)
        return nullptr;
    // The span starts at the loop's own 2-byte length field, hence the extra 2. The parsing loop
    // belongs to the table and is shared by its links.
    std::span<const uint8_t> field = std::span<const uint8_t>(table_->linkBuffer_)
                                         .subspan(linkPosition_ + static_cast<uint32_t>(descriptorLoopPosition_),
                                                  size_t{descriptorLoopLength_} + 2);
    return RctTable::openDescriptors(iterator_, table_->loop_.get(), field, DescriptorLoop::kKnownSpecifiers, tag,
                                     extensionTag);
}

// ---------------------------------------------------------------------------------------------
// Table

RctTable::RctTable(const StreamTimeHolder* streamTime, const SectionSet& sections, uint16_t programNumber,
                   TableCache* cache)
    : SectionTable(sections.getPid()), cache_(cache), loop_(newDescriptorLoop(newDescriptorParser())),
      textDecoder_(newDvbTextDecoder()), programNumber_(programNumber),
      streamTime_(streamTime != nullptr ? streamTime->get() : 0)
{
    const int expected = sections.getExpectedCount();
    for (int index = 0; index < expected; ++index)
        addSection(sections.getSection(index));
}

// The parser loop and text decoder are created anew, and the link, its iterator and the link loop
// start out blank. Copying link_ would leave its table_ pointing at the other table.
RctTable::RctTable(const RctTable& other)
    : SectionTable(other), EntryReader<RctLink>(), cache_(other.cache_),
      loop_(newDescriptorLoop(newDescriptorParser())), textDecoder_(newDvbTextDecoder()),
      programNumber_(other.programNumber_), streamTime_(other.streamTime_),
      tableIdExtensionFlag_(other.tableIdExtensionFlag_), yearOffset_(other.yearOffset_),
      linkCount_(other.linkCount_), serviceId_(other.serviceId_), linkBuffer_(other.linkBuffer_),
      descriptorLoop_(other.descriptorLoop_)
{
}

std::unique_ptr<RctTable> newRctTable(const StreamTimeHolder* streamTime, const SectionSet& sections,
                                      uint16_t programNumber, TableCache* cache)
{
    return std::make_unique<RctTable>(streamTime, sections, programNumber, cache);
}

std::unique_ptr<TableObject> RctTable::clone() const
{
    return std::make_unique<RctTable>(*this);
}

// Links and descriptors are compared as raw bytes, so the same links in another order count as
// different. The stream time is left out and does not make two tables differ.
bool RctTable::sameContent(const TableObject& other) const
{
    const auto* rct = dynamic_cast<const RctTable*>(&other);
    return rct != nullptr && programNumber_ == rct->programNumber_ &&
           tableIdExtensionFlag_ == rct->tableIdExtensionFlag_ && serviceId_ == rct->serviceId_ &&
           yearOffset_ == rct->yearOffset_ && linkBuffer_ == rct->linkBuffer_ &&
           descriptorLoop_ == rct->descriptorLoop_;
}

// Runs once per section, from the constructor. The flag, service id and year offset are
// overwritten by each accepted section, so the last one decides, while links add up across
// sections. An overrun keeps the links already stored but leaves the section's descriptor loop
// unread.
void RctTable::addSection(std::span<const uint8_t> bytes)
{
    SectionReader section(bytes, overruns());
    if (!take(section))
        return;
    tableIdExtensionFlag_ = section.privateIndicator() ? 1 : 0;
    serviceId_ = section.tableIdExtension();
    BitReader& fields = section.fields();
    yearOffset_ = fields.readU16();
    const unsigned declaredLinks = fields.readU8();
    // Links and the descriptor loop end where the CRC_32 begins; a link that runs past the section
    // ends what is read of it.
    for (unsigned i = 0; i < declaredLinks; ++i) {
        section.setEntry("link", i);
        const std::span<const uint8_t> link = section.loop("link_info_length");
        if (section.overrun())
            return;
        // linkCount_ is 8 bits wide, so 255 links is the limit, and the buffer stays below 8192
        // bytes. A link without room is dropped whole, but it has already been consumed, so the
        // next one is still read from the right place.
        if (linkBuffer_.size() + link.size() + 2 < kBufferSize && linkCount_ < 0xFF) {
            appendLengthLed(linkBuffer_, link);
            ++linkCount_;
        }
    }
    section.setEntry(nullptr);
    const std::span<const uint8_t> descriptors = section.descriptorLoop("descriptor_loop_length");
    // The first non-empty descriptor loop that fits is kept; those of later sections are ignored.
    if (descriptorLoop_.empty() && !descriptors.empty() && descriptors.size() + 2 <= kBufferSize) {
        descriptorLoop_.clear();
        appendLengthLed(descriptorLoop_, descriptors);
    }
}

// Null means no whole link starts at position, which is then left unchanged. Otherwise position
// moves to the next link before the fields are decoded, so a link cut short inside still lets the
// loop go on, with its remaining fields at their defaults.
RctLink* RctTable::readEntryAt(uint32_t& position)
{
    const size_t start = position;
    if (start + 2 > linkBuffer_.size())
        return nullptr;
    const size_t length = read16(linkBuffer_, start) & 0x0FFFu;
    if (start + 2 + length > linkBuffer_.size())
        return nullptr;
    position = static_cast<uint32_t>(start + 2 + length);

    std::span<const uint8_t> b = std::span<const uint8_t>(linkBuffer_).subspan(start, 2 + length);
    RctLink& link = link_;
    // Clears everything the previous link left behind, the text cursor included.
    link = RctLink{};
    link.table_ = this;
    link.linkPosition_ = static_cast<uint32_t>(start);
    link.linkLength_ = static_cast<uint16_t>(length);
    if (b.size() < kLinkHeaderSize)
        return &link;
    // Bytes 0x21 0x40 0x05 0x13 from b[2] on give link type 2, scheme 1 << 4 | 4 = 20, term 5,
    // group 1 and precedence 3.
    link.linkType_ = static_cast<uint8_t>(b[2] >> 4);
    link.howRelatedSchemeId_ = static_cast<uint8_t>((b[2] & 3) << 4 | b[3] >> 4);
    link.termId_ = static_cast<uint16_t>(read16(b, 3) & 0x0FFF);
    link.groupId_ = static_cast<uint8_t>(b[5] >> 4);
    link.precedence_ = static_cast<uint8_t>(b[5] & 0x0F);

    // p: offset in the link (from its length field); r: bytes of the link left from p. Reading
    // stops at the first field that does not fit.
    size_t p = kLinkHeaderSize;
    // The length does not count its own 2 bytes, so 4 of the 6 header bytes come off it. From here
    // on p + r equals b.size(), and each step must change both by the same amount.
    int r = static_cast<int>(length) - 4;
    if ((link.linkType_ == 0 || link.linkType_ == 2) && r > 0) {
        link.mediaUriLength_ = b[p];
        // r still counts the length byte, and the URI is accepted only if at least one byte
        // follows it. With r = 10, a length of 8 passes (9 <= 9) and leaves 1 byte; a length of 20
        // makes r -11 and ends the link.
        if (link.mediaUriLength_ + 1 <= r - 1)
            link.mediaUriPosition_ = static_cast<int32_t>(p + 1);
        p += size_t{link.mediaUriLength_} + 1;
        r -= link.mediaUriLength_ + 1;
    }
    if (r < 0)
        return &link;
    if (link.linkType_ == 1 || link.linkType_ == 2) {
        const int used = link.readLocator(b, p, r);
        p += static_cast<size_t>(used);
        r -= used;
    }
    if (r > 0) {
        link.numberItems_ = static_cast<uint8_t>(b[p] & 0x3F);
        link.itemsPosition_ = static_cast<uint32_t>(p + 1);
        size_t total = 0;
        // One byte of r went to the item count. Only whole items add to total, so the text methods
        // never see a cut one; numberItems_ keeps the declared count and can be larger than the
        // number of items held.
        const size_t room = static_cast<size_t>(r - 1);
        for (unsigned i = 0; i < link.numberItems_; ++i) {
            if (total + 4 > room)
                break;
            const size_t item = 4 + size_t{b[p + 1 + total + 3]};
            if (total + item > room)
                break;
            total += item;
        }
        link.itemsLength_ = static_cast<uint16_t>(total);
        p += 1 + total;
        r -= static_cast<int>(1 + total);
    }
    if (p + 1 <= b.size()) {
        link.defaultIconFlag_ = static_cast<uint8_t>(b[p] >> 7);
        link.iconId_ = static_cast<uint8_t>(b[p] >> 4 & 7);
    }
    // The icon bits and the 12-bit loop length share these two bytes, which is why p has not
    // moved: 0x90 0x0A means flag 1, icon 1 and 10 descriptor bytes.
    if (p + 2 <= b.size()) {
        const size_t loopLength = read16(b, p) & 0x0FFFu;
        if (p + 2 + loopLength <= b.size()) {
            link.descriptorLoopLength_ = static_cast<uint16_t>(loopLength);
            link.descriptorLoopPosition_ = static_cast<int32_t>(p);
            // Has to come after the two assignments above, since the call builds its span from
            // them.
            link.getDescriptorsByTag(-1, -1);
        }
    }
    return &link;
}

// The table has one link iterator and one link object, so two loops over the same table cannot run
// side by side.
EntryIterator<RctLink>* RctTable::getLinkLoop()
{
    return links_.start(this, linkCount_);
}

DescriptorIterator* RctTable::getDescriptorsByTag(int tag, int extensionTag)
{
    return openDescriptors(iterator_, loop_.get(), descriptorLoop_, DescriptorLoop::kKnownSpecifiers, tag,
                           extensionTag);
}

}  // namespace orv
