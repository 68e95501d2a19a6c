/*
 * Builds network and bouquet tables, which share one layout: a first descriptor loop, then a loop
 * of transport stream entries. TransportStreamTable does the work for both: it gathers the bytes
 * of accepted sections into one buffer per loop, then counts the entries once all sections are in.
 * Entries are decoded one at a time into a single reused object, which finds its descriptors
 * through a position in the table's buffer, so an entry is good only until the next is read.
 * NitTable and BatTable choose the kind and put their own names on the first-loop queries.
 */
#include "engine/si/tables/NitTable.h"

#include <limits>

#include "engine/core/common/StreamTimeHolder.h"
#include "engine/core/runtime/BitReader.h"
#include "engine/si/descriptors/dvb/BouquetNameDescriptor.h"
#include "engine/si/descriptors/dvb/NetworkNameDescriptor.h"
#include "engine/si/tables/EntryLoopCount.h"
#include "engine/si/tables/TableContent.h"

namespace orv {

namespace {

// Two bytes of transport_stream_id, two of original_network_id, then four reserved bits with the
// 12-bit descriptor length.
constexpr size_t kEntryHeaderSize = 6;
constexpr int kTagNetworkName = 0x40;
constexpr int kTagBouquetName = 0x47;
constexpr int64_t kMaxCount = std::numeric_limits<uint16_t>::max();

// The fixed part of one transport stream entry.
struct EntryHeader {
    uint16_t transportStreamId = 0;
    uint16_t originalNetworkId = 0;
    uint16_t descriptorsLength = 0;
    bool fits = false;  // the whole entry lies inside the loop
};

// Errors are checked once, after all the reads, so the other fields may be used only when fits is
// true. An entry claiming 24 descriptor bytes with 20 left in the loop does not fit.
EntryHeader readEntryHeader(std::span<const uint8_t> loop, uint32_t position)
{
    EntryHeader header;
    BitReader reader(loop);
    reader.skipBytes(position);
    header.transportStreamId = reader.readU16();
    header.originalNetworkId = reader.readU16();
    reader.skipBits(4);
    header.descriptorsLength = static_cast<uint16_t>(reader.readBits(12));
    header.fits = !reader.hasError() && reader.bytesLeft() >= header.descriptorsLength;
    return header;
}

}  // namespace

// The result is signed and wider than the 16-bit id, so -1 cannot be mistaken for a real one.
int32_t TransportStreamEntry::getNetworkId() const
{
    if (table_ == nullptr || table_->kind_ != TransportStreamTable::Kind::Network)
        return -1;
    return table_->getTableIdExtension();
}

int32_t TransportStreamEntry::getBouquetId() const
{
    if (table_ == nullptr || table_->kind_ != TransportStreamTable::Kind::Bouquet)
        return -1;
    return table_->getTableIdExtension();
}

DescriptorIterator* TransportStreamEntry::getDescriptors()
{
    return findDescriptors(DescriptorLoop::kKnownSpecifiers, -1, -1);
}

DescriptorIterator* TransportStreamEntry::getDescriptorsByTag(int tag, int extensionTag)
{
    return findDescriptors(DescriptorLoop::kKnownSpecifiers, tag, extensionTag);
}

DescriptorIterator* TransportStreamEntry::findDescriptors(int64_t privateDataSpecifier, int tag, int extensionTag)
{
    if (table_ == nullptr)
        return nullptr;
    // The span starts at the entry's 2-byte length field and runs to the end of the whole buffer,
    // so it is that length field, not the span, that marks where this entry's descriptors end.
    return TransportStreamTable::openDescriptors(iterator_, table_->loop_.get(),
                                                 table_->fieldAt(descriptorFieldPosition_), privateDataSpecifier,
                                                 tag, extensionTag);
}

TransportStreamTable::TransportStreamTable(const SectionSet& sections, TableCache* cache, Kind kind)
    : SectionTable(sections.getPid()), kind_(kind), cache_(cache), loop_(newDescriptorLoop(newDescriptorParser()))
{
    int expected = sections.getExpectedCount();
    for (int index = 0; index < expected; ++index)
        addSection(sections.getSection(index));
    // The count walks the joined buffer, so it must come after the last section.
    countTransportStreams();
}

// The entry object and the iterators are not copied. An entry points to the table that filled it,
// so a copied one would go on reading the other table's buffer.
TransportStreamTable::TransportStreamTable(const TransportStreamTable& other)
    : SectionTable(other), EntryReader<TransportStreamEntry>(), kind_(other.kind_), cache_(other.cache_),
      loop_(newDescriptorLoop(newDescriptorParser())), tableIdExtension_(other.tableIdExtension_),
      transportStreamCount_(other.transportStreamCount_), firstLoop_(other.firstLoop_),
      transportStreamLoop_(other.transportStreamLoop_)
{
}

// First-loop bytes are taken only while no transport stream is kept. A first loop spread over
// sections 0 and 1 is thus joined when section 0 brings no transport streams, and a repeat in a
// section after them is skipped.
void TransportStreamTable::addSection(std::span<const uint8_t> bytes)
{
    SectionReader section(bytes, overruns());
    if (!take(section))
        return;
    tableIdExtension_ = section.tableIdExtension();
    const bool network = kind_ == Kind::Network;
    const char* const field = network ? "network_descriptors_length" : "bouquet_descriptors_length";
    const std::span<const uint8_t> descriptors = section.checkDescriptors(section.loop(field));
    // An overrun noted by now drops both loops of the section, although its table_id_extension has
    // already been stored.
    if (section.overrun())
        return;
    // A later section repeats the first loop of the sub-table: once transport streams are kept,
    // first-loop descriptors are not taken again.
    if (!descriptors.empty() && transportStreamLoop_.empty())
        firstLoop_.insert(firstLoop_.end(), descriptors.begin(), descriptors.end());

    const std::span<const uint8_t> loop = section.loop("transport_stream_loop_length");
    if (loop.empty())
        return;
    // A loop that does not add up cannot be walked entry by entry: the section adds no transport
    // stream. Nor does one whose transport streams would no longer fit the 16-bit count.
    const SectionReader::Entries entries =
        section.countEntries(loop, {kEntryHeaderSize - 2, 0, "transport_stream_id", "transport_descriptors_length",
                                    "transport stream entry"});
    // A section is taken whole or not at all. With 65530 entries kept, a section of 10 would make
    // 65540, above 65535, and adds none; a later one of 5 still fits.
    if (!entries.addUp || keptEntries_ + entries.count > kMaxCount)
        return;
    keptEntries_ += entries.count;
    transportStreamLoop_.insert(transportStreamLoop_.end(), loop.begin(), loop.end());
}

// The 4 is the offset of the length field in the entry header. An entry with 10 descriptor bytes
// takes 16, so a 16-byte loop counts 1, while an 18-byte loop leaves 2 stray bytes, counts -1 and
// is stored as 0.
void TransportStreamTable::countTransportStreams()
{
    // A loop that does not add up cannot be walked entry by entry: no transport stream is handed out.
    int64_t count = countLengthLedEntries(transportStreamLoop_, kEntryHeaderSize, 4);
    transportStreamCount_ = count > 0 && count <= kMaxCount ? static_cast<uint16_t>(count) : 0;
}

// Gives nothing unless both bytes of the length field at position are there.
std::span<const uint8_t> TransportStreamTable::fieldAt(uint32_t position) const
{
    if (size_t{position} + 2 > transportStreamLoop_.size())
        return {};
    return std::span<const uint8_t>(transportStreamLoop_).subspan(position);
}

// Moves position only when the whole entry fits. An entry at 0 with 10 descriptor bytes has its
// length field at 4 and puts the next entry at 16.
TransportStreamEntry* TransportStreamTable::readEntryAt(uint32_t& position)
{
    EntryHeader header = readEntryHeader(transportStreamLoop_, position);
    if (!header.fits)
        return nullptr;
    TransportStreamEntry& entry = entry_;
    entry.table_ = this;
    entry.transportStreamId_ = header.transportStreamId;
    entry.originalNetworkId_ = header.originalNetworkId;
    entry.transportDescriptorsLength_ = header.descriptorsLength;
    entry.descriptorFieldPosition_ = position + 4;
    // Opens the reused iterator on the new entry; the table and field position set above must
    // already be in place.
    entry.getDescriptors();
    position += static_cast<uint32_t>(kEntryHeaderSize + header.descriptorsLength);
    return &entry;
}

// The table has one such iterator, so a new call restarts a walk already under way.
EntryIterator<TransportStreamEntry>* TransportStreamTable::getTransportStreamLoop()
{
    return transportStreams_.start(this, transportStreamCount_);
}

// The first loop must match byte for byte, so reordered network or bouquet descriptors count as a
// difference. The version_number is not compared.
bool TransportStreamTable::sameContent(const TableObject& other) const
{
    const auto* table = dynamic_cast<const TransportStreamTable*>(&other);
    if (table == nullptr || kind_ != table->kind_ || getTableId() != table->getTableId() ||
        tableIdExtension_ != table->tableIdExtension_ || firstLoop_ != table->firstLoop_)
        return false;
    // The transport streams by their ids, whatever their order.
    TableContent mine(getTableId());
    mine.addTransportStreams(transportStreamLoop_);
    TableContent theirs(getTableId());
    theirs.addTransportStreams(table->transportStreamLoop_);
    return mine.sameAs(theirs);
}

// In a network table an originalNetworkId of 0 matches an entry of any original network; in a
// bouquet table 0 matches only 0. The search runs on the table's own iterator and entry, so it
// disturbs a walk in progress, and its result is overwritten by the next entry read.
TransportStreamEntry* TransportStreamTable::findEntry(uint16_t originalNetworkId, uint16_t transportStreamId)
{
    const bool anyNetwork = kind_ == Kind::Network && originalNetworkId == 0;
    EntryIterator<TransportStreamEntry>* walk = getTransportStreamLoop();
    while (walk->hasNext()) {
        TransportStreamEntry* entry = walk->next();
        if (entry != nullptr && entry->getTransportStreamId() == transportStreamId &&
            (anyNetwork || entry->getOriginalNetworkId() == originalNetworkId))
            return entry;
    }
    return nullptr;
}

DescriptorAccessor* TransportStreamTable::firstLoopDescriptor(int tag)
{
    // This sets the table's shared loop_ to the first loop, the same loop_ the descriptor
    // iterators are opened on, so do not count on an unfinished walk across this call.
    if (loop_->initRaw(firstLoop_) != 0)
        return nullptr;
    return loop_->nextParsed(DescriptorLoop::kKnownSpecifiers, tag, -1);
}

DescriptorIterator* TransportStreamTable::findFirstLoopDescriptors(int64_t privateDataSpecifier, int tag,
                                                                   int extensionTag)
{
    return openRawDescriptors(firstLoopIterator_, loop_.get(), firstLoop_, privateDataSpecifier, tag,
                              extensionTag);
}

// The time is read once, here, and the holder is not kept; without a holder it is 0.
NitTable::NitTable(const SectionSet& sections, TableCache* cache, const StreamTimeHolder* streamTime)
    : TransportStreamTable(sections, cache, Kind::Network), streamTime_(streamTime != nullptr ? streamTime->get() : 0)
{
}

std::unique_ptr<TableObject> NitTable::clone() const
{
    return std::make_unique<NitTable>(*this);
}

DvbString* NitTable::getNetworkName()
{
    // The tag and the getter must stay paired: the tag selects the descriptor, and the getter
    // belongs to the class that represents it.
    return firstLoopName(kTagNetworkName, &NetworkNameDescriptor::getNetworkName);
}

DescriptorIterator* NitTable::getNetworkDescriptors()
{
    return findFirstLoopDescriptors(DescriptorLoop::kKnownSpecifiers, -1, -1);
}

DescriptorIterator* NitTable::getNetworkDescriptorsByTag(int tag, int extensionTag)
{
    return findFirstLoopDescriptors(DescriptorLoop::kKnownSpecifiers, tag, extensionTag);
}

// Here the caller chooses the private data specifier, where the two queries above search under the
// known ones.
DescriptorIterator* NitTable::findNetworkDescriptors(int64_t privateDataSpecifier, int tag, int extensionTag)
{
    return findFirstLoopDescriptors(privateDataSpecifier, tag, extensionTag);
}

// The bouquet kind makes entries answer getBouquetId and give -1 for getNetworkId, and it turns
// off the match on any network in findEntry.
BatTable::BatTable(const SectionSet& sections, TableCache* cache)
    : TransportStreamTable(sections, cache, Kind::Bouquet)
{
}

std::unique_ptr<TableObject> BatTable::clone() const
{
    return std::make_unique<BatTable>(*this);
}

DvbString* BatTable::getBouquetName()
{
    return firstLoopName(kTagBouquetName, &BouquetNameDescriptor::getBouquetName);
}

// Opens the same first-loop iterator as the query by tag, so the two walks cannot be interleaved.
DescriptorIterator* BatTable::getBouquetDescriptors()
{
    return findFirstLoopDescriptors(DescriptorLoop::kKnownSpecifiers, -1, -1);
}

DescriptorIterator* BatTable::getBouquetDescriptorsByTag(int tag, int extensionTag)
{
    return findFirstLoopDescriptors(DescriptorLoop::kKnownSpecifiers, tag, extensionTag);
}

std::unique_ptr<NitTable> newNitTable(const SectionSet& sections, TableCache* cache,
                                      const StreamTimeHolder* streamTime)
{
    return std::make_unique<NitTable>(sections, cache, streamTime);
}

std::unique_ptr<BatTable> newBatTable(const SectionSet& sections, TableCache* cache)
{
    return std::make_unique<BatTable>(sections, cache);
}

}  // namespace orv
