#pragma once
// The element forms that the descriptor content writers share: flags, three-letter codes, DVB
// texts, byte runs and the frequency texts. Every stream byte that becomes text goes through the
// document sanitiser's rules: codes through printableAscii, byte runs as hex lists or dumps, texts
// as decoded UTF-8.

#include <cstdint>
#include <string>

#include "orvane/TreeDoc.h"

namespace orv {

class DvbString;

// "TRUE" or "FALSE".
const char* contentTrueFalse(bool value);
// A leaf "TRUE"/"FALSE" and a leaf "1"/"0".
void writeTrueFalse(TreeDoc& doc, const char* name, bool value);
void writeOneZero(TreeDoc& doc, const char* name, bool value);
// A leaf with an empty text.
void writeEmpty(TreeDoc& doc, const char* name);

// The text of a three-letter code (language or country) that a getter copied into code[0..2]:
// formatted as three characters it ends at the first NUL (a code the getter left as zeros gives
// an empty text), and any byte outside printable ASCII is written "\xNN".
std::string threeLetterText(const char* code);
// A leaf "%s" of that text.
void writeCode(TreeDoc& doc, const char* name, const char* code);

// A leaf with the whole decoded text; nothing without a text.
void writeText(TreeDoc& doc, const char* name, DvbString* text);
// An element holding "ShortName" (the emphasised characters) and "Name" (the whole text);
// nothing without a text.
void writeNamedText(TreeDoc& doc, const char* element, DvbString* text);

// A byte run as a hex list or as printable characters; an absent run (null) gives an empty leaf.
void writeHexRun(TreeDoc& doc, const char* name, const uint8_t* data, uint16_t length);
void writeDumpRun(TreeDoc& doc, const char* name, const uint8_t* data, uint16_t length);

// A frequency: "0Hz (0xffffffff)" when all 32 bits are set, else format filled with the whole
// units (value / perUnit), the remainder and the value itself, as in "%u.%05u MHz (%u)".
void writeFrequency(TreeDoc& doc, const char* name, uint32_t value, uint32_t perUnit, const char* format);
// A frequency in units of 10 Hz: "<MHz>.<five digits> MHz (<value>)".
void writeFrequency10Hz(TreeDoc& doc, const char* name, uint32_t frequency);

// The leaf "OUI" of a system software update entry: "(NonManufacturerSpecific) 0x%06X" for the
// DVB OUI 0x00015A, else "0x%06X".
void writeOui(TreeDoc& doc, uint32_t oui);

}  // namespace orv
