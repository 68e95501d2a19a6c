#pragma once

// The text of a section dump file: a header naming the table_id when the file is made, then each
// section with its header fields and a hex dump of all its bytes, 16 to a line.

#include <cstdint>
#include <string>

namespace orv {

class SectionAccessor;

// "Table0x%x.txt" in the folder.
std::string sectionDumpPath(const std::string& folder, uint8_t tableId);
// Appends the file header of a table_id.
void appendDumpHeader(std::string& out, uint8_t tableId);
// Appends the text of one section (the whole section as delivered, CRC included).
void appendSectionText(std::string& out, const SectionAccessor& section);

}  // namespace orv
