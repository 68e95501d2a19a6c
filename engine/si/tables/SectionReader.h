#pragma once

// The one checked reader of a PSI/SI section that every table reads its sections through: the
// header, the fixed fields of the table and its loops, each length field taken as a claim.
//
// A section is whole when its bytes hold section_length + 3 and its section_length covers the
// fixed fields of its table_id (kSectionSyntaxRows): a shorter one is no section of its table, and
// nothing of it is read. The fields after the header are read through a BitReader that ends where
// the CRC_32 begins. A length field whose bytes run past what the section has left for them is
// noted (the first such of the section, naming the field) and nothing of them is read: the reader
// it was read from is moved to its end, so that no field after it is read either (where the next
// one begins is not known).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/core/runtime/BitReader.h"

namespace orv {

// A length field of a section that claimed more bytes than the section had left for them.
struct LengthOverrun {
    const char* field = "";   // "program_info_length", "ES_info_length", ...
    uint32_t claimed = 0;     // bytes the field claimed
    uint32_t left = 0;        // bytes the section had left for them (up to its CRC_32)
    uint8_t sectionNumber = 0;
    // The entry of a loop the field belongs to, when it belongs to one: "PID" 0x0101 of a PMT's
    // stream, "service_id" 3 of an SDT's service ... (null: the field is the section's own).
    const char* entry = nullptr;
    uint32_t entryValue = 0;
    // The descriptor_tag of a descriptor whose own length ran past the descriptor loop that holds
    // it (-1: the field is no descriptor's); `left` then counts the bytes left in that loop.
    int descriptorTag = -1;
};

// The first descriptor of a descriptor loop whose descriptor_length claims more bytes than the loop
// has left for them ("descriptor_length"), or a lone byte at the loop's end where a descriptor's tag
// and length would be ("descriptor header"); none when every descriptor ends inside the loop. The
// section number and the entry are the caller's to fill.
std::optional<LengthOverrun> descriptorOverrun(std::span<const uint8_t> descriptors);

class SectionReader {
public:
    // overruns: where the first overrun of this section is noted too, when none is there yet (the
    // first of a table's sections).
    explicit SectionReader(std::span<const uint8_t> section, std::optional<LengthOverrun>* overruns = nullptr);
    SectionReader(const SectionReader&) = delete;
    SectionReader& operator=(const SectionReader&) = delete;

    // Whether the bytes hold section_length + 3 and section_length covers the table's fixed fields.
    bool whole() const { return whole_; }
    // Whether the bytes hold section_length + 3, whatever the table needs.
    bool complete() const { return complete_; }
    // The section_length + 3 bytes of a complete section (empty otherwise).
    std::span<const uint8_t> bytes() const { return bytes_; }

    // The header; a field the bytes are too short for reads 0, and so does every field after
    // section_length of a short section (section_syntax_indicator 0), which has none.
    uint8_t tableId() const { return tableId_; }
    bool syntaxIndicator() const { return syntaxIndicator_; }
    bool privateIndicator() const { return privateIndicator_; }
    uint16_t sectionLength() const { return sectionLength_; }
    uint16_t tableIdExtension() const { return tableIdExtension_; }
    uint8_t versionNumber() const { return versionNumber_; }
    uint8_t sectionNumber() const { return sectionNumber_; }
    uint8_t lastSectionNumber() const { return lastSectionNumber_; }

    // The fields after the header (byte 8 of a long section, byte 3 of a short one) up to the
    // CRC_32 (the end of a short section without one); empty when the section is not whole.
    BitReader& fields() { return fields_; }

    // A loop led by 4 reserved bits and a 12-bit length read from `from` (the fields, or a loop
    // taken from them): its bytes when `from` holds them; otherwise none, `from` moved to its end
    // and the overrun noted under `field`.
    std::span<const uint8_t> loop(BitReader& from, const char* field);
    std::span<const uint8_t> loop(const char* field) { return loop(fields_, field); }
    // `claimed` bytes of `from`, whose length field the caller read, under the same rule.
    std::span<const uint8_t> take(BitReader& from, const char* field, size_t claimed);

    // A descriptor loop led by its 12-bit length, read as `loop` reads it; and then each of its
    // descriptors checked against it (checkDescriptors). Its bytes are what the length field
    // claimed, when `from` holds them.
    std::span<const uint8_t> descriptorLoop(BitReader& from, const char* field);
    std::span<const uint8_t> descriptorLoop(const char* field) { return descriptorLoop(fields_, field); }
    // Notes the first descriptor of a descriptor loop that runs past it (descriptorOverrun), under
    // the entry set, and gives the whole descriptors before it: what a table that joins the loops
    // of its sections keeps (a cut descriptor's bytes never run on into the next section's). The
    // loop's own length held, so the fields after it are read on; the descriptor loop walks end
    // before such a descriptor (DescriptorLoop), so none of it is read.
    std::span<const uint8_t> checkDescriptors(std::span<const uint8_t> descriptors);

    // The shape of the entries of a loop whose every entry is `before` bytes (its id, 16 bits, at
    // idAt among them) then 4 bits and a 12-bit length of the bytes that follow: NIT and BAT
    // transport streams, SDT services, AIT applications.
    struct EntryShape {
        size_t before;
        size_t idAt;
        const char* entry;  // "transport_stream_id", ...
        const char* field;  // "transport_descriptors_length", ...
        const char* name;   // of an entry cut short: "transport stream entry", ...
    };
    // The whole entries at the start of a loop: how many, the bytes they take, and whether the
    // loop ends with the last of them.
    struct Entries {
        int64_t count = 0;
        size_t bytes = 0;
        bool addUp = true;
    };
    // Walks the entries of `bytes` (a loop): an entry that runs past it (noted, the entry named by
    // its id), or bytes too few for an entry at its end (noted under the shape's name), ends the
    // walk. The bytes each entry's length leads are its descriptors, checked by checkDescriptors.
    Entries countEntries(std::span<const uint8_t> bytes, const EntryShape& shape);

    // The entry of a loop that the length fields read from now on belong to (named in an overrun),
    // until the next call; null: the section's own fields.
    void setEntry(const char* entry, uint32_t value = 0)
    {
        entry_ = entry;
        entryValue_ = value;
    }

    // The first length field of the section that ran past it (what follows it was not read).
    const std::optional<LengthOverrun>& overrun() const { return overrun_; }
    // The first descriptor of the section that ran past its loop (checkDescriptors).
    const std::optional<LengthOverrun>& descriptorOverrun() const { return descriptorOverrun_; }

private:
    // Keeps `overrun` as the table's first when it has none yet.
    void noteForTable(const LengthOverrun& overrun);

    std::span<const uint8_t> bytes_;
    BitReader fields_;
    std::optional<LengthOverrun> overrun_;
    std::optional<LengthOverrun> descriptorOverrun_;
    std::optional<LengthOverrun>* overruns_ = nullptr;
    uint32_t overrunCount_ = 0;
    const char* entry_ = nullptr;
    uint32_t entryValue_ = 0;
    uint16_t sectionLength_ = 0;
    uint16_t tableIdExtension_ = 0;
    uint8_t tableId_ = 0xFF;
    uint8_t versionNumber_ = 0;
    uint8_t sectionNumber_ = 0;
    uint8_t lastSectionNumber_ = 0;
    bool syntaxIndicator_ = false;
    bool privateIndicator_ = false;
    bool complete_ = false;
    bool whole_ = false;
};

// Appends a 12-bit length (its 4 reserved bits set) and the bytes it leads: a loop a table keeps
// with its length field, as its section carried it.
void appendLengthLed(std::vector<uint8_t>& out, std::span<const uint8_t> bytes);

// Whether a section of `length` bytes (table_id to CRC_32) whose header says these is whole in the
// sense of SectionReader::whole, without reading it.
bool holdsFixedFields(uint8_t tableId, bool syntaxIndicator, uint16_t sectionLength, size_t length);

}  // namespace orv
