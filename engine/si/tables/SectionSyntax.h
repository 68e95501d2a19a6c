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

// Rows are searched in order; the last holds every other table_id but 0xFF. A long section has at
// least its five header bytes after the length and its CRC.
inline constexpr SectionSyntaxRow kSectionSyntaxRows[] = {
    {0x00, 0x03, SectionSyntax::Long, 9, 1021},    // PAT, CAT, PMT, TSDT
    {0x40, 0x42, SectionSyntax::Long, 9, 1021},    // NIT actual and other, SDT actual
    {0x46, 0x46, SectionSyntax::Long, 9, 1021},    // SDT other
    {0x4A, 0x4A, SectionSyntax::Long, 9, 1021},    // BAT
    {0x4E, 0x6F, SectionSyntax::Long, 9, 4093},    // EIT
    {0x70, 0x70, SectionSyntax::Short, 5, 5},      // TDT
    {0x71, 0x71, SectionSyntax::Short, 0, 1021},   // RST
    {0x73, 0x73, SectionSyntax::Short, 11, 1021},  // TOT: time, descriptor loop length, CRC
    {0x74, 0x74, SectionSyntax::Long, 9, 1021},    // AIT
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

}  // namespace orv
