#pragma once

// Follows which page each magazine of a teletext stream is sending, from the page headers
// (packet 0) it is shown, and tells whether a data unit carries a packet of one page: its header,
// or a page-related packet (1 to 28) of its magazine sent after that header and before the page's
// transmission ends (ETS 300 706). In serial transmission (C11 1 in the header) a header of any
// magazine ends the page in transmission; in parallel transmission a header ends only the page of
// its own magazine. A header whose page number or control bits cannot be read ends the page of
// its magazine and opens none; packets 29 to 31 belong to no page.
//
// Broadcasters that send subtitle pages in data units 0x02 (non-subtitle) beside their other
// pages make it the only way to tell a subtitle page's units from the rest of the service.

#include <array>
#include <cstdint>

namespace orv {

class TeletextDataUnit;

class TeletextPageFilter {
public:
    // magazine 1 to 8 (0 is taken as 8, as the teletext descriptor codes it); page as the header
    // codes it (tens in the high nibble, units in the low).
    TeletextPageFilter(uint8_t magazine, uint8_t page);

    // Follows the unit (one whose data field is valid; others are no packet) and tells whether it
    // carries a packet of the page.
    bool follow(const TeletextDataUnit& unit);

private:
    uint8_t magazine_;
    uint8_t page_;
    // Per magazine 1 to 8: the page followed is in transmission there.
    std::array<bool, 9> open_{};
};

}  // namespace orv
