/*
 * Joins the elementary stream loops of a PMT's sections into one byte vector and works out from
 * it, once at construction, what the program carries. addSection rebuilds each whole entry in a
 * uniform form, summarise walks the result to set the flags and PIDs, and the stream loop and the
 * component tag search later read the same bytes. One DescriptorLoop serves all of these and is
 * set to a new place for each use, so a walk over it is lost once another begins. The RCT and AIT
 * requests go to the SI cache with the PIDs found by the summary.
 */
#include "engine/si/tables/PmtTable.h"

#include <algorithm>

#include "engine/core/runtime/BitReader.h"
#include "engine/si/descriptors/dvb/DataBroadcastIdDescriptor.h"
#include "engine/si/descriptors/dvb/StreamIdentifierDescriptor.h"
#include "engine/si/tables/TableContent.h"

namespace orv {

namespace {

constexpr size_t kEntryHeaderSize = 5;

constexpr int kTagCa = 0x09;
constexpr int kTagMetadata = 0x26;
constexpr int kTagStreamIdentifier = 0x52;
constexpr int kTagDataBroadcastId = 0x66;
constexpr int kTagApplicationSignalling = 0x6F;
constexpr int kTagRelatedContent = 0x74;

constexpr uint8_t kTableIdRct = 0x76;
constexpr uint8_t kTableIdAit = 0x74;

constexpr uint8_t kStreamTypePrivateSections = 0x05;

bool isDsmccStreamType(uint8_t streamType)
{
    return streamType >= 0x0A && streamType <= 0x0D;
}

bool isInteractiveBroadcastId(uint16_t id)
{
    return id == 0x0106 || id == 0x00F0 || id == 0x0123;
}

// The fixed part of one ES loop entry.
struct EntryHeader {
    uint8_t streamType = 0;
    uint16_t elementaryPid = 0;
    uint16_t esInfoLength = 0;
    bool fits = false;   // the whole entry lies inside the loop
    bool valid = false;  // the fixed part lies inside the loop
};

// Reads 8 + 3 + 13 + 4 + 12 bits, which make the 5 header bytes. For 1B E1 00 F0 06 that gives
// stream type 0x1B, PID 0x100 and length 6, and the entry fits only if 6 more bytes follow.
EntryHeader readEntryHeader(std::span<const uint8_t> loop, uint32_t position)
{
    EntryHeader header;
    BitReader reader(loop);
    reader.skipBytes(position);
    header.streamType = reader.readU8();
    reader.skipBits(3);
    header.elementaryPid = static_cast<uint16_t>(reader.readBits(13));
    reader.skipBits(4);
    header.esInfoLength = static_cast<uint16_t>(reader.readBits(12));
    header.valid = !reader.hasError();
    header.fits = header.valid && reader.bytesLeft() >= header.esInfoLength;
    return header;
}

}  // namespace

uint16_t PmtStream::getProgramNumber() const
{
    return table_ != nullptr ? table_->programNumber_ : 0;
}

DescriptorIterator* PmtStream::getDescriptors()
{
    return findDescriptors(DescriptorLoop::kKnownSpecifiers, -1, -1);
}

DescriptorIterator* PmtStream::getDescriptorsByTag(int tag, int extensionTag)
{
    return findDescriptors(DescriptorLoop::kKnownSpecifiers, tag, extensionTag);
}

// The iterator belongs to the stream, but the descriptor loop is the table's, so the entry depends
// on its table staying alive. Before an entry has been read there is no table and the result is
// null.
DescriptorIterator* PmtStream::findDescriptors(int64_t privateDataSpecifier, int tag, int extensionTag)
{
    if (table_ == nullptr)
        return nullptr;
    return PmtTable::openDescriptors(iterator_, table_->loop_.get(), table_->esInfoAt(esInfoPosition_),
                                     privateDataSpecifier, tag, extensionTag);
}

// The span from esInfoAt runs on to the end of the whole ES loop, so it is cut to this entry's
// length after the 2 length bytes are skipped.
std::span<const uint8_t> PmtStream::getEsInfo() const
{
    if (table_ == nullptr)
        return {};
    const std::span<const uint8_t> at = table_->esInfoAt(esInfoPosition_);
    if (at.size() < 2)
        return {};
    return at.subspan(2, std::min<size_t>(esInfoLength_, at.size() - 2));
}

PmtTable::PmtTable(const SectionSet& sections, TableCache* cache)
    : SectionTable(sections.getPid()), cache_(cache), loop_(newDescriptorLoop(newDescriptorParser()))
{
    int expected = sections.getExpectedCount();
    for (int index = 0; index < expected; ++index)
        addSection(sections.getSection(index));
    summarise();
}

// The copy gets its own descriptor loop, since sharing one would let a walk on either table
// disturb the other. The iterators and stream_ start empty: stream_ holds a pointer to its table,
// which would still name the other one if copied. The summary results are copied, so the sections
// are not needed again.
PmtTable::PmtTable(const PmtTable& other)
    : SectionTable(other), EntryReader<PmtStream>(), cache_(other.cache_),
      loop_(newDescriptorLoop(newDescriptorParser())), programNumber_(other.programNumber_),
      pcrPid_(other.pcrPid_), scrambled_(other.scrambled_), hasRct_(other.hasRct_), rctPid_(other.rctPid_),
      aitPids_(other.aitPids_), interactiveApp_(other.interactiveApp_),
      metadata_(other.metadata_), streamCount_(other.streamCount_),
      programInfoLength_(other.programInfoLength_), programInfo_(other.programInfo_), esLoop_(other.esLoop_)
{
}

std::unique_ptr<PmtTable> newPmtTable(const SectionSet& sections, TableCache* cache)
{
    return std::make_unique<PmtTable>(sections, cache);
}

void PmtTable::addSection(std::span<const uint8_t> bytes)
{
    SectionReader section(bytes, overruns());
    if (!take(section))
        return;
    BitReader& fields = section.fields();
    programNumber_ = section.tableIdExtension();
    fields.skipBits(3);
    pcrPid_ = static_cast<uint16_t>(fields.readBits(13));
    const std::span<const uint8_t> programInfo = section.descriptorLoop("program_info_length");
    // A section without program_info leaves an earlier section's in place, while a later non-empty
    // one replaces it. The program number and PCR PID, by contrast, come from the last section
    // taken.
    if (!programInfo.empty()) {
        programInfo_.clear();
        appendLengthLed(programInfo_, programInfo);
        programInfoLength_ = static_cast<uint16_t>(programInfo.size());
    }
    // Entry by entry, so that what one section's loop leaves over never runs on into the next
    // section's entries: an entry whose ES_info runs past the section ends what is read of it.
    // What is kept of the section is at most what is left of it.
    esLoop_.reserve(esLoop_.size() + fields.bytesLeft());
    while (!fields.atEnd()) {
        section.setEntry(nullptr);
        if (fields.bytesLeft() < kEntryHeaderSize) {
            section.take(fields, "elementary stream entry", kEntryHeaderSize);
            break;
        }
        const uint8_t streamType = fields.readU8();
        fields.skipBits(3);
        const auto pid = static_cast<uint16_t>(fields.readBits(13));
        section.setEntry("PID", pid);
        const std::span<const uint8_t> esInfo = section.descriptorLoop(fields, "ES_info_length");
        // The test stands before the first push_back, so an entry cut short leaves no partial
        // bytes in esLoop_ and later walks stay aligned.
        if (section.overrun())
            break;
        esLoop_.push_back(streamType);
        // The three reserved bits are written as ones whatever the section held, so they cannot
        // make two loops differ. PID 0x0123 becomes E1 23.
        esLoop_.push_back(static_cast<uint8_t>(0xE0 | pid >> 8));
        esLoop_.push_back(static_cast<uint8_t>(pid));
        appendLengthLed(esLoop_, esInfo);
    }
}

// The span starts at the length field and reaches to the end of the joined loop, past this entry,
// so a reader must honour the length field. It is empty when the 2 length bytes are not there; the
// sum is taken in size_t so that it does not wrap at 32 bits.
std::span<const uint8_t> PmtTable::esInfoAt(uint32_t position) const
{
    if (size_t{position} + 2 > esLoop_.size())
        return {};
    return std::span<const uint8_t>(esLoop_).subspan(position);
}

// Sets the shared loop_ to this entry, which ends any walk in progress on it. A loop that cannot
// be set up counts as holding no descriptor.
uint32_t PmtTable::countInEntry(uint32_t position, int tag)
{
    if (loop_->initWith12BitLength(esInfoAt(position)) != 0)
        return 0;
    return loop_->countMatching(DescriptorLoop::kKnownSpecifiers, tag, -1);
}

// Must run after the last section is added and only once: it adds to streamCount_ and only ever
// sets the flags, relying on their initial values.
void PmtTable::summarise()
{
    if (loop_->initWith12BitLength(programInfo_) == 0 &&
        loop_->countMatching(DescriptorLoop::kKnownSpecifiers, kTagCa, -1) > 0)
        scrambled_ = true;

    uint32_t position = 0;
    while (size_t{position} + kEntryHeaderSize <= esLoop_.size()) {
        EntryHeader entry = readEntryHeader(esLoop_, position);
        // One byte of stream type and two with the PID come before the length field, hence 3.
        uint32_t esInfoPosition = position + 3;
        if (entry.fits) {
            // One CA descriptor is enough, so the search stops for the remaining entries once the
            // flag is set.
            if (!scrambled_ && countInEntry(esInfoPosition, kTagCa) > 0)
                scrambled_ = true;
            if (entry.streamType == kStreamTypePrivateSections) {
                if (countInEntry(esInfoPosition, kTagRelatedContent) > 0) {
                    hasRct_ = true;
                    // With several matching streams the last one in the loop gives the RCT PID,
                    // unlike the AIT PIDs, which are all collected.
                    rctPid_ = entry.elementaryPid;
                }
                if (countInEntry(esInfoPosition, kTagApplicationSignalling) > 0 &&
                    std::find(aitPids_.begin(), aitPids_.end(), entry.elementaryPid) == aitPids_.end())
                    aitPids_.push_back(entry.elementaryPid);
            } else if (isDsmccStreamType(entry.streamType)) {
                if (loop_->initWith12BitLength(esInfoAt(esInfoPosition)) == 0) {
                    // This walk runs to its end before countInEntry below sets loop_ anew; calling
                    // countInEntry inside it would lose the place.
                    while (DescriptorAccessor* accessor =
                               loop_->nextParsed(DescriptorLoop::kKnownSpecifiers, kTagDataBroadcastId, -1)) {
                        auto* id = static_cast<DataBroadcastIdDescriptor*>(accessor);
                        if (isInteractiveBroadcastId(id->getDataBroadcastId()))
                            interactiveApp_ = true;
                    }
                }
                if (countInEntry(esInfoPosition, kTagMetadata) > 0)
                    metadata_ = true;
            }
        }
        ++streamCount_;
        // An entry at 0 with 6 bytes of ES_info puts the next one at 11.
        position += static_cast<uint32_t>(kEntryHeaderSize + entry.esInfoLength);
    }
}

// Fills the one stream_ object that the stream loop and findStreamByComponentTag share, so the
// next read through either overwrites an entry handed out before. The component tag is reset
// first, or an entry without the descriptor would show the previous entry's tag.
PmtStream* PmtTable::readEntryAt(uint32_t& position)
{
    EntryHeader entry = readEntryHeader(esLoop_, position);
    if (!entry.fits)
        return nullptr;
    PmtStream& stream = stream_;
    stream.table_ = this;
    stream.streamType_ = entry.streamType;
    stream.elementaryPid_ = entry.elementaryPid;
    stream.esInfoLength_ = entry.esInfoLength;
    stream.esInfoPosition_ = position + 3;
    stream.hasComponentTag_ = false;
    stream.componentTag_ = 0;
    if (loop_->initWith12BitLength(esInfoAt(stream.esInfoPosition_)) == 0) {
        // A nextParsed of 0x52 gives the stream identifier accessor or nothing.
        auto* identifier = static_cast<StreamIdentifierDescriptor*>(
            loop_->nextParsed(DescriptorLoop::kKnownSpecifiers, kTagStreamIdentifier, -1));
        if (identifier != nullptr && identifier->getComponentTag() >= 0) {
            stream.hasComponentTag_ = true;
            stream.componentTag_ = static_cast<uint8_t>(identifier->getComponentTag());
        }
    }
    // Opens the stream's own iterator on the new ES_info. It must follow the assignments above,
    // because it finds the bytes through table_ and esInfoPosition_.
    stream.getDescriptors();
    position += static_cast<uint32_t>(kEntryHeaderSize + entry.esInfoLength);
    return &stream;
}

std::unique_ptr<TableObject> PmtTable::clone() const
{
    return std::make_unique<PmtTable>(*this);
}

// Stricter than sameContent: the section count and the order of the streams count too. A table
// without streams equals nothing, not even its own copy.
bool PmtTable::equals(const TableObject* other) const
{
    const auto* pmt = dynamic_cast<const PmtTable*>(other);
    return pmt != nullptr && programNumber_ == pmt->programNumber_ && pcrPid_ == pmt->pcrPid_ &&
           getSectionCount() == pmt->getSectionCount() && programInfoLength_ == pmt->programInfoLength_ &&
           !esLoop_.empty() && esLoop_.size() == pmt->esLoop_.size() && programInfo_ == pmt->programInfo_ &&
           esLoop_ == pmt->esLoop_;
}

bool PmtTable::sameContent(const TableObject& other) const
{
    const auto* pmt = dynamic_cast<const PmtTable*>(&other);
    if (pmt == nullptr || programNumber_ != pmt->programNumber_ || pcrPid_ != pmt->pcrPid_ ||
        programInfo_ != pmt->programInfo_)
        return false;
    // The streams by elementary_PID, whatever their order.
    TableContent mine(0x02);
    mine.addStreams(esLoop_);
    TableContent theirs(0x02);
    theirs.addStreams(pmt->esLoop_);
    return mine.sameAs(theirs);
}

DescriptorIterator* PmtTable::getProgramDescriptors()
{
    return findProgramDescriptors(DescriptorLoop::kKnownSpecifiers, -1, -1);
}

DescriptorIterator* PmtTable::getProgramDescriptorsByTag(int tag, int extensionTag)
{
    return findProgramDescriptors(DescriptorLoop::kKnownSpecifiers, tag, extensionTag);
}

DescriptorIterator* PmtTable::findProgramDescriptors(int64_t privateDataSpecifier, int tag, int extensionTag)
{
    return openDescriptors(programIterator_, loop_.get(), programInfo_, privateDataSpecifier, tag, extensionTag);
}

EntryIterator<PmtStream>* PmtTable::getStreamLoop()
{
    return streams_.start(this, streamCount_);
}

PmtStream* PmtTable::findStreamByComponentTag(uint8_t componentTag)
{
    uint32_t position = 0;
    while (size_t{position} + kEntryHeaderSize <= esLoop_.size()) {
        EntryHeader entry = readEntryHeader(esLoop_, position);
        // The start is kept because position moves on before the tests, so that the continue below
        // cannot repeat the same entry.
        uint32_t entryPosition = position;
        position += static_cast<uint32_t>(kEntryHeaderSize + entry.esInfoLength);
        if (!entry.fits || loop_->initWith12BitLength(esInfoAt(entryPosition + 3)) != 0)
            continue;
        bool found = false;
        while (DescriptorAccessor* accessor =
                   loop_->nextParsed(DescriptorLoop::kKnownSpecifiers, kTagStreamIdentifier, -1)) {
            if (static_cast<StreamIdentifierDescriptor*>(accessor)->getComponentTag() == componentTag) {
                found = true;
                break;
            }
        }
        // readEntryAt advances only the local entryPosition, which leaves the stream loop's place
        // alone. It also sets loop_ anew, so it is called after the descriptor walk has ended.
        if (found)
            return readEntryAt(entryPosition);
    }
    return nullptr;
}

TableRequest* PmtTable::requestRct(uint16_t mode, TableSink* sink, void* sinkArg)
{
    if (!hasRct_ || cache_ == nullptr)
        return nullptr;
    return cache_->requestTable(kTableIdRct, programNumber_, rctPid_, mode, sink, sinkArg);
}

const RingEntry* PmtTable::getRct(uint16_t mode)
{
    if (!hasRct_ || cache_ == nullptr)
        return nullptr;
    return cache_->getTable(kTableIdRct, programNumber_, rctPid_, mode);
}

TableRequest* PmtTable::requestAit(uint16_t mode, TableSink* sink, void* sinkArg)
{
    return aitPids_.empty() ? nullptr : requestAitOn(aitPids_.front(), mode, sink, sinkArg);
}

TableRequest* PmtTable::requestAitOn(uint16_t aitPid, uint16_t mode, TableSink* sink, void* sinkArg)
{
    // Only PIDs that the summary collected are accepted, so a caller cannot request an AIT on a
    // PID this PMT does not list for one.
    if (cache_ == nullptr || std::find(aitPids_.begin(), aitPids_.end(), aitPid) == aitPids_.end())
        return nullptr;
    return cache_->requestTable(kTableIdAit, -1, aitPid, mode, sink, sinkArg);
}

}  // namespace orv
