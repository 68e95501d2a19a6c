#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "engine/si/descriptors/DescriptorLoop.h"
#include "engine/si/tables/SectionReader.h"

namespace orv {

inline constexpr uint32_t kTableMarker = 0x12345678;

// The parsed form of one complete PSI/SI sub-table. The searcher owns the tables the SI cache
// delivers and releases each after its listeners have seen it; a listener that keeps one keeps a
// clone, which owns everything it reads (it stays valid after the original is released).
//
// A table is immutable after construction except for what it hands out from inside itself: its
// entry iterator and entry accessor (valid until the next entry step or find of the same table)
// and its descriptor iterators (valid until the next operation of the same table that reads
// descriptors). Tables have no lock: one thread at a time.
class TableObject {
public:
    virtual ~TableObject() = default;
    TableObject& operator=(const TableObject&) = delete;

    // Frees the table and what it owns. The table must not be used afterwards.
    virtual int release();
    // A new table with the same content that belongs to the caller; null for classes without a
    // clone.
    virtual std::unique_ptr<TableObject> clone() const = 0;
    // Content comparison; only classes that compare content answer true.
    virtual bool equals(const TableObject* other) const = 0;
    // Whether other is the same table as this one however many sections each came in: the same
    // identifiers, fixed fields and loops, read over all its sections (the version_number and the
    // section count aside), the entries of the PAT, PMT, SDT, NIT and BAT in any order
    // (TableContent). The rules ask it of the table their sub-table had before; classes that
    // cannot tell answer false.
    virtual bool sameContent(const TableObject& other) const
    {
        (void)other;
        return false;
    }

    // 0x12345678 for every table.
    uint32_t getMarker() const { return marker_; }

    // The first length field of the table's sections that claimed more than its section had left
    // (nothing after it in that section was read); none when every length kept to its section.
    const std::optional<LengthOverrun>& lengthOverrun() const { return lengthOverrun_; }

protected:
    TableObject() = default;
    TableObject(const TableObject&) = default;

    // Where the readers of the table's sections note their overruns.
    std::optional<LengthOverrun>* overruns() { return &lengthOverrun_; }
    // For a table whose sections were cut into loops before it was built (the EIT's events).
    bool lengthOverrunNoted() const { return lengthOverrun_.has_value(); }
    void noteOverrun(const LengthOverrun& overrun) { lengthOverrun_ = overrun; }

private:
    uint32_t marker_ = kTableMarker;
    std::optional<LengthOverrun> lengthOverrun_;
};

// The frame of the tables built from a section set (PAT, CAT, PMT, NIT, SDT, BAT, AIT, RCT): the
// common getters and the taking of each section's header.
class SectionTable : public TableObject {
public:
    // The PID the sections came from.
    uint16_t getPid() const { return pid_; }
    // table_id, section_syntax_indicator and version_number of the last section parsed.
    uint8_t getTableId() const { return tableId_; }
    uint8_t getSectionSyntaxIndicator() const { return sectionSyntaxIndicator_; }
    // True for every existing table.
    bool isValid() const { return true; }
    uint8_t getVersionNumber() const { return versionNumber_; }
    // Number of sections parsed into the table (up to 256).
    uint16_t getSectionCount() const { return sectionCount_; }
    // last_section_number + 1 of the last section parsed (up to 256).
    uint16_t getExpectedSectionCount() const { return expectedSectionCount_; }
    // Sum of section_length + 3 over the sections parsed.
    uint32_t getTotalBytes() const { return totalBytes_; }
    // Where in the stream the section that completed the table was (bytes, 188 a packet routed), as
    // the SI cache hands it on; none where nobody placed it. A clone keeps it.
    std::optional<uint64_t> streamPosition() const { return streamPosition_; }
    void placeAt(uint64_t position) { streamPosition_ = position; }

protected:
    explicit SectionTable(uint16_t pid) : pid_(pid) {}
    SectionTable(const SectionTable&) = default;

    // Takes the header of a whole section (SectionReader::whole): table_id,
    // section_syntax_indicator, version_number and the expected section count are overwritten, the
    // section count goes up by one and section_length + 3 is added to the total bytes. False, and
    // nothing taken, for a section that is not whole (shorter than the table's fixed fields).
    bool take(const SectionReader& section);

    // In place: the table's descriptor iterator over a 12-bit-length-led loop (`buffer` starts at
    // the length field), or over plain descriptor bytes. Null when there are fewer than 2
    // descriptor bytes, or for tag 0x7F without an extension tag.
    static DescriptorIterator* openDescriptors(DescriptorIterator& iterator, DescriptorLoop* loop,
                                               std::span<const uint8_t> buffer, int64_t privateDataSpecifier,
                                               int tag, int extensionTag);
    static DescriptorIterator* openRawDescriptors(DescriptorIterator& iterator, DescriptorLoop* loop,
                                                  std::span<const uint8_t> descriptors, int64_t privateDataSpecifier,
                                                  int tag, int extensionTag);

private:
    uint16_t pid_ = 0;
    std::optional<uint64_t> streamPosition_;
    uint8_t tableId_ = 0;
    uint8_t sectionSyntaxIndicator_ = 0;
    uint8_t versionNumber_ = 0;
    uint16_t sectionCount_ = 0;
    uint16_t expectedSectionCount_ = 0;
    uint32_t totalBytes_ = 0;
};

// Reads the entry at a byte position of a table's entry loop for an EntryIterator.
template <class Entry>
class EntryReader {
public:
    virtual ~EntryReader() = default;
    // The entry accessor filled from the entry at `position`, with position moved past it; null
    // when the entry does not fit in the loop.
    virtual Entry* readEntryAt(uint32_t& position) = 0;
};

// The iterator over a table's entry loop (PAT programs, PMT streams, ...), kept inside the table.
template <class Entry>
class EntryIterator {
public:
    bool hasNext() const { return index_ < count_; }
    // The next entry accessor; null when none is left, or (the index still moving on) when the
    // entry runs past the end of the loop.
    Entry* next()
    {
        if (reader_ == nullptr || index_ >= count_)
            return nullptr;
        ++index_;
        return reader_->readEntryAt(position_);
    }
    int32_t remaining() const { return index_ < count_ ? count_ - index_ : 0; }

    // Back to the first entry of `count`.
    EntryIterator* start(EntryReader<Entry>* reader, int32_t count)
    {
        reader_ = reader;
        count_ = count;
        index_ = 0;
        position_ = 0;
        return this;
    }

private:
    EntryReader<Entry>* reader_ = nullptr;
    int32_t count_ = 0;
    int32_t index_ = 0;
    uint32_t position_ = 0;
};

}  // namespace orv
