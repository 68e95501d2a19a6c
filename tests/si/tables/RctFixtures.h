/*
 * Builds related content table sections byte by byte, so that tests can choose the links,
 * descriptors and header fields. Results of promotionalItem go into linkInfo, and those of
 * linkInfo into rct, which frames the whole as a long section. Callers must keep each size within
 * its field, as it is not checked here.
 */
#pragma once

// Sections of the related content table (TS 102 323) for the table and model tests.

#include <cstdint>
#include <string>
#include <vector>

#include "support/SectionBuilder.h"

namespace orv::test {

inline Bytes promotionalItem(const char* language, const std::string& text)
{
    Bytes item(language, language + 3);
    // The length is one byte: 255 is the longest text, and 256 would be written as 0.
    item.push_back(static_cast<uint8_t>(text.size()));
    item.insert(item.end(), text.begin(), text.end());
    return item;
}

// link_info without its length field.
inline Bytes linkInfo(uint8_t linkType, const Bytes& uri, const Bytes& locator, const std::vector<Bytes>& items,
                      uint8_t iconId = 0, const Bytes& descriptors = {})
{
    Bytes link;
    put8(link, static_cast<uint32_t>(linkType << 4 | 0x01));  // scheme id high bits 01
    put16(link, 0x2123);                                      // scheme low nibble 2, term_id 0x123
    put8(link, 0x45);                                         // group 4, precedence 5
    // Type 0 carries a URI, type 1 a locator and type 2 both, URI first; other types ignore both
    // arguments.
    if (linkType == 0 || linkType == 2) {
        put8(link, static_cast<uint32_t>(uri.size()));
        putBytes(link, uri);
    }
    if (linkType == 1 || linkType == 2)
        putBytes(link, locator);
    put8(link, static_cast<uint32_t>(items.size()));
    for (const Bytes& item : items)
        putBytes(link, item);
    // The icon id takes bits 12 to 14 and the descriptor length the lower 12: icon 3 with 5
    // descriptor bytes gives 0xB005.
    put16(link, static_cast<uint32_t>(iconId << 12 | 0x8000 | descriptors.size()));
    putBytes(link, descriptors);
    return link;
}

inline Bytes rct(uint16_t serviceId, const std::vector<Bytes>& links, const Bytes& descriptors,
                 bool privateIndicator = false, uint8_t version = 1)
{
    Bytes body;
    put16(body, 0x07D0);  // year_offset 2000
    put8(body, static_cast<uint32_t>(links.size()));
    for (const Bytes& link : links)
        putLoop(body, link);
    putLoop(body, descriptors);
    SectionHeader header;
    header.tableId = 0x76;
    header.tableIdExtension = serviceId;
    header.version = version;
    header.privateIndicator = privateIndicator;
    return longSection(header, body);
}

}  // namespace orv::test
