/*
 * Formats sections as readable text and names the file they go into, without opening or writing
 * anything itself. The functions append to a string the caller owns, so one buffer can gather a
 * whole section. Fixed-format lines go through appendf(), while the hex dump appends its digits
 * one by one and uses it just for the offset.
 */
#include "engine/handlers/sections/SectionDumpText.h"

#include <cstdio>

#include "engine/core/filters/SectionAccessor.h"

namespace orv {

namespace {

constexpr const char* kShortRule = "-----------------------------------------\n";  // 41
constexpr const char* kLongRule = "----------------------------------------------------------\n";  // 58
constexpr uint32_t kBytesPerLine = 16;

// Appends one formatted line; the values are numbers only (no stream text reaches a format).
template <class... Args>
void appendf(std::string& out, const char* format, Args... args)
{
    char line[128];
    // snprintf returns the length the full line would have had, so a line of 128 characters or
    // more is cut to the 127 that fit.
    const int n = std::snprintf(line, sizeof line, format, args...);
    if (n > 0)
        out.append(line, static_cast<size_t>(n) < sizeof line ? static_cast<size_t>(n) : sizeof line - 1);
}

char hexDigit(uint8_t value)
{
    // The mask keeps the low four bits, so a caller passes byte >> 4 and then byte: 0xA7 gives 'a'
    // and '7'.
    return "0123456789abcdef"[value & 0x0F];
}

bool printable(uint8_t byte)
{
    return byte >= 0x20 && byte <= 0x7E;
}

void appendHexDump(std::string& out, const uint8_t* bytes, uint32_t length)
{
    for (uint32_t offset = 0; offset < length; offset += kBytesPerLine) {
        appendf(out, "%06x: ", offset);
        // With 20 bytes the second line starts at 000010 and has a count of 4; the other 12
        // columns become three blanks each, which keeps the character column aligned.
        const uint32_t count = length - offset < kBytesPerLine ? length - offset : kBytesPerLine;
        for (uint32_t column = 0; column < kBytesPerLine; ++column) {
            if (column < count) {
                const uint8_t byte = bytes[offset + column];
                out += hexDigit(byte >> 4);
                out += hexDigit(byte);
                out += ' ';
            } else {
                out += "   ";
            }
        }
        out += ' ';
        for (uint32_t column = 0; column < count; ++column) {
            const uint8_t byte = bytes[offset + column];
            out += printable(byte) ? static_cast<char>(byte) : '.';
        }
        out += '\n';
    }
}

}  // namespace

std::string sectionDumpPath(const std::string& folder, uint8_t tableId)
{
    char name[32];
    // The id is not zero-padded: 0x02 gives Table0x2.txt.
    std::snprintf(name, sizeof name, "/Table0x%x.txt", tableId);
    return folder + name;
}

void appendDumpHeader(std::string& out, uint8_t tableId)
{
    out += kShortRule;
    appendf(out, "Table 0x%x\n", tableId);
    out += kShortRule;
    out += '\n';
}

void appendSectionText(std::string& out, const SectionAccessor& section)
{
    uint32_t length = 0;
    const uint8_t* bytes = section.getBytes(length);
    // Without bytes the header lines are still written, with a length of 0, and the hex dump is
    // left out.
    if (bytes == nullptr)
        length = 0;
    const uint8_t tableId = section.getTableId();
    const uint8_t syntax = section.getSectionSyntaxIndicator();
    out += '\n';
    out += kLongRule;
    appendf(out, "Section Delivered : 0x%x    PID = 0x%X,    Length = %d\n", tableId, section.getPid(),
            static_cast<int>(length));
    out += kLongRule;
    appendf(out, "Table-id : 0x%02X\n", tableId);
    appendf(out, "SSI : %s (%d)\n", syntax != 0 ? "CommonSyntax" : "PrivateSyntax", syntax);
    appendf(out, "private_indicator : %d\n", section.getPrivateIndicator());
    // The three bytes up to the end of the length field are not counted: a section of 20 bytes
    // prints 17.
    appendf(out, "private_section_length : %d\n", static_cast<int>(length) - 3);
    if (syntax != 0) {
        appendf(out, "table_id_extension : 0x%04X\n", section.getTableIdExtension());
        appendf(out, "version_number = %d\n", section.getVersionNumber());
        appendf(out, "current_next_indicator = %d\n", section.getCurrentNextIndicator());
        appendf(out, "section_number = 0x%02X\n", section.getSectionNumber());
        appendf(out, "last_section_number = 0x%02X\n", section.getLastSectionNumber());
    }
    if (bytes != nullptr)
        appendHexDump(out, bytes, length);
}

}  // namespace orv
