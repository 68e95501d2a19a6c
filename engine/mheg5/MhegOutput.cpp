/*
 * Turns the decoder's few element shapes into TreeDoc calls. Elements with children go through
 * open(), whose guard calls close() later, so the depth count follows the nesting; leaves are
 * written in one call and leave it unchanged.
 */
#include "engine/mheg5/MhegOutput.h"

#include <algorithm>
#include <cstdio>

#include "orvane/TreeDoc.h"

namespace orv::mheg5 {

namespace {

// The tree documents take byte ranges as int; no element of a file reaches that far.
int32_t endOf(const MhegOctetString& bytes) {
    // Clamps before the cast, as a length above INT32_MAX would turn negative.
    return static_cast<int32_t>(std::min<uint32_t>(bytes.length(), INT32_MAX));
}

}  // namespace

MhegOutput::Element MhegOutput::open(const char* name) {
    document_.startElement(0, 0, name);
    ++depth_;
    return Element(*this);
}

void MhegOutput::close() {
    document_.endElement();
    --depth_;
}

void MhegOutput::value(const char* name, int32_t value) { document_.writeFormattedElement(name, "%d", value); }

void MhegOutput::flag(const char* name, bool value) {
    document_.writeFormattedElement(name, "%s", value ? "TRUE" : "FALSE");
}

void MhegOutput::text(const char* name, const char* text) { document_.writeFormattedElement(name, "%s", text); }

void MhegOutput::dump(const char* name, const MhegOctetString& bytes) {
    document_.writeHexDump(name, bytes.data(), 0, endOf(bytes));
}

void MhegOutput::hex(const char* name, const MhegOctetString& bytes) {
    document_.writeHex(name, bytes.data(), 0, endOf(bytes));
}

void MhegOutput::unknown(uint32_t tag) {
    char name[24];
    // The longest result, "unknown -2147483648", takes 19 characters and the terminator, so 24
    // bytes hold it.
    std::snprintf(name, sizeof name, "unknown %d", static_cast<int>(tag));
    const Element element = open(name);
}

}  // namespace orv::mheg5
