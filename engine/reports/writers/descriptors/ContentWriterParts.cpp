/*
 * Turns single descriptor values into leaves of the tree, so that content writers show flags,
 * codes, texts, byte runs and frequencies in one common form. The functions keep no state and
 * write to the document in call order, inside whatever element the caller has open. Results of the
 * document calls are not passed back.
 */
#include "engine/reports/writers/descriptors/ContentWriterParts.h"

#include <cstring>
#include <span>

#include "engine/reports/tree/TextSanitiser.h"
#include "engine/si/text/DvbTextDecoder.h"

namespace orv {

namespace {

constexpr uint32_t kAllBitsSet = 0xFFFFFFFF;
// A value in units of 10 Hz reaches 1 MHz at 100000, which also fixes the remainder at five
// digits.
constexpr uint32_t kTenHzPerMHz = 100000;
constexpr uint32_t kDvbOui = 0x00015A;

}  // namespace

const char* contentTrueFalse(bool value) { return value ? "TRUE" : "FALSE"; }

void writeTrueFalse(TreeDoc& doc, const char* name, bool value) {
    doc.writeFormattedElement(name, "%s", contentTrueFalse(value));
}

void writeOneZero(TreeDoc& doc, const char* name, bool value) { doc.writeFormattedElement(name, "%s", value ? "1" : "0"); }

void writeEmpty(TreeDoc& doc, const char* name) { doc.writeFormattedElement(name, "%s", ""); }

// Reading stops after three characters even when no NUL follows, so the code may be an
// unterminated array of three. For 'd', 'e', NUL the length is 2 and the text is "de".
std::string threeLetterText(const char* code) {
    if (code == nullptr) return {};
    std::size_t length = 0;
    while (length < 3 && code[length] != '\0') ++length;
    return printableAscii(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(code), length));
}

// The temporary string lives until the end of the full statement, so the pointer stays valid
// during the call.
void writeCode(TreeDoc& doc, const char* name, const char* code) {
    doc.writeFormattedElement(name, "%s", threeLetterText(code).c_str());
}

void writeText(TreeDoc& doc, const char* name, DvbString* text) {
    if (text == nullptr) return;
    uint16_t length = 0;
    const char* utf8 = text->getTextAndLength(length);
    doc.writeStringUtf8Element(name, utf8, length);
}

// The null test comes before startElement, so no empty element is left behind. Past that point the
// start and end calls must stay paired, or later leaves would land inside this element.
void writeNamedText(TreeDoc& doc, const char* element, DvbString* text) {
    if (text == nullptr) return;
    doc.startElement(0, 0, element);
    uint16_t length = 0;
    // One length variable serves both texts, so this text has to be written before the next getter
    // overwrites the length.
    const char* emphasised = text->getEmphasisedTextAndLength(length);
    doc.writeStringUtf8Element("ShortName", emphasised, length);
    const char* whole = text->getTextAndLength(length);
    doc.writeStringUtf8Element("Name", whole, length);
    doc.endElement();
}

// An absent run gets an end of 0 whatever length says, so a null pointer is never paired with a
// non-empty range.
void writeHexRun(TreeDoc& doc, const char* name, const uint8_t* data, uint16_t length) {
    doc.writeHex(name, data, 0, data != nullptr ? length : 0);
}

void writeDumpRun(TreeDoc& doc, const char* name, const uint8_t* data, uint16_t length) {
    doc.writeHexDump(name, data, 0, data != nullptr ? length : 0);
}

// The format must take exactly three unsigned values in this order: whole units, remainder, raw
// value. perUnit must not be 0, because it is the divisor.
void writeFrequency(TreeDoc& doc, const char* name, uint32_t value, uint32_t perUnit, const char* format) {
    if (value == kAllBitsSet) {
        doc.writeFormattedElement(name, "0Hz (0xffffffff)");
        return;
    }
    doc.writeFormattedElement(name, format, value / perUnit, value % perUnit, value);
}

// For 47416667 the quotient is 474 and the remainder 16667, giving "474.16667 MHz (47416667)". The
// zero padding matters for small remainders: 47400005 must read 474.00005, not 474.5.
void writeFrequency10Hz(TreeDoc& doc, const char* name, uint32_t frequency) {
    writeFrequency(doc, name, frequency, kTenHzPerMHz, "%u.%05u MHz (%u)");
}

// Six hex digits match the 24 bits of an OUI, so leading zeros stay visible.
void writeOui(TreeDoc& doc, uint32_t oui) {
    if (oui == kDvbOui) {
        doc.writeFormattedElement("OUI", "(NonManufacturerSpecific) 0x%06X", oui);
    } else {
        doc.writeFormattedElement("OUI", "0x%06X", oui);
    }
}

}  // namespace orv
