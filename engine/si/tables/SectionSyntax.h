#pragma once

// What the standards fix of a section's header by its table_id: whether it has the long syntax
// (section_syntax_indicator 1: table_id_extension, version, section numbers and CRC), the short one
// (indicator 0) or may have either, and the range of its section_length (ISO/IEC 13818-1 2.4.4,
// EN 300 468 5.1, TS 102 809 5.3). Table_id 0xFF is stuffing, not a section.

#include <cstdint>

namespace orv {

enum class SectionSyntax : uint8_t { Long, Short, Either };

struct SectionSyntaxRow {
    uint8_t first;
    uint8_t last;
    SectionSyntax syntax;
    uint16_t minLength;  // section_length
    uint16_t maxLength;
};

// Rows are searched in order; the last holds every other table_id but 0xFF. minLength is the
// section_length of the table's fixed fields: a long section has at least its five header bytes
// after the length and its CRC_32, and a table's fields before its first loop (the PMT's PCR_PID
// and program_info_length, the NIT's and BAT's two loop lengths, ...). A section shorter than that
// is no section of its table.
inline constexpr SectionSyntaxRow kSectionSyntaxRows[] = {
    {0x00, 0x01, SectionSyntax::Long, 9, 1021},    // PAT, CAT
    {0x02, 0x02, SectionSyntax::Long, 13, 1021},   // PMT: PCR_PID, program_info_length
    {0x03, 0x03, SectionSyntax::Long, 9, 1021},    // TSDT
    {0x40, 0x41, SectionSyntax::Long, 13, 1021},   // NIT actual and other: the two loop lengths
    {0x42, 0x42, SectionSyntax::Long, 12, 1021},   // SDT actual: original_network_id, a reserved byte
    {0x46, 0x46, SectionSyntax::Long, 12, 1021},   // SDT other
    {0x4A, 0x4A, SectionSyntax::Long, 13, 1021},   // BAT: the two loop lengths
    {0x4E, 0x6F, SectionSyntax::Long, 15, 4093},   // EIT: the ids, segment_last_section_number, last_table_id
    {0x70, 0x70, SectionSyntax::Short, 5, 5},      // TDT
    {0x71, 0x71, SectionSyntax::Short, 0, 1021},   // RST
    {0x73, 0x73, SectionSyntax::Short, 11, 1021},  // TOT: time, descriptor loop length, CRC
    {0x74, 0x74, SectionSyntax::Long, 13, 1021},   // AIT: the two loop lengths
    {0x76, 0x76, SectionSyntax::Long, 14, 4093},   // RCT: year_offset, link_count, descriptor loop length
    {0x7E, 0x7E, SectionSyntax::Short, 1, 1021},   // DIT
    {0x7F, 0x7F, SectionSyntax::Long, 9, 4093},    // SIT
    {0x00, 0xFE, SectionSyntax::Either, 0, 4093},  // DSM-CC, private and the rest
};

// The row of the table_id; null for 0xFF.
constexpr const SectionSyntaxRow* sectionSyntaxOf(uint8_t tableId)
{
    for (const SectionSyntaxRow& row : kSectionSyntaxRows)
        if (tableId >= row.first && tableId <= row.last)
            return &row;
    return nullptr;
}

// Whether a section header's syntax indicator and length keep to its table's rules.
constexpr bool keepsSectionSyntax(uint8_t tableId, bool syntaxIndicator, uint16_t sectionLength)
{
    const SectionSyntaxRow* row = sectionSyntaxOf(tableId);
    if (row == nullptr || sectionLength < row->minLength || sectionLength > row->maxLength)
        return false;
    return row->syntax == SectionSyntax::Either || syntaxIndicator == (row->syntax == SectionSyntax::Long);
}

// Whether the section carries a CRC_32 at its end: every long section, and the TOT.
constexpr bool hasSectionCrc(uint8_t tableId, bool syntaxIndicator)
{
    return syntaxIndicator || tableId == 0x73;
}

// The section_length that the fixed fields of the table_id need (0 for 0xFF).
constexpr uint16_t fixedSectionLength(uint8_t tableId)
{
    // By value, not through sectionSyntaxOf's pointer: a constant under the sanitizers too.
    for (const SectionSyntaxRow& row : kSectionSyntaxRows)
        if (tableId >= row.first && tableId <= row.last)
            return row.minLength;
    return 0;
}

}  // namespace orv
