#pragma once

// The three pixel code strings of EN 300 743 (2-bit, 4-bit and 8-bit per pixel), read through the
// bounded reader. Each hands every run to put (code, count) and stops at its end code, or where
// its bytes run out before one.

#include "engine/core/runtime/BitReader.h"

namespace orv {

namespace pixel_strings {

// The loop all three strings share: a code of codeBits that is not 0 is one pixel of that code; a
// 0 code is followed by the string's own escape, which hands on its run and returns false at the
// end of the string.
template <class Put, class Escape>
void decodeString(BitReader& r, unsigned codeBits, Put& put, Escape&& escape)
{
    while (!r.atEnd()) {
        const uint32_t code = r.readBits(codeBits);
        if (r.hasError())
            return;
        if (code != 0) {
            put(uint8_t(code), 1u);
            continue;
        }
        if (!escape() || r.hasError())
            return;
    }
}

// Hands on a run read as (length field, code field) when both were there; false otherwise.
template <class Put>
bool run(BitReader& r, Put& put, unsigned lengthBits, unsigned codeBits, unsigned lengthBase)
{
    const uint32_t length = r.readBits(lengthBits);
    const uint32_t value = r.readBits(codeBits);
    if (r.hasError())
        return false;
    put(uint8_t(value), length + lengthBase);
    return true;
}

}  // namespace pixel_strings

template <class Put>
void decode2BitString(BitReader& r, Put&& put)
{
    pixel_strings::decodeString(r, 2, put, [&r, &put] {
        if (r.readBits(1) == 1)  // switch_1
            return pixel_strings::run(r, put, 3, 2, 3);
        if (r.readBits(1) == 1) {  // switch_2
            put(uint8_t(0), 1u);
            return true;
        }
        switch (r.readBits(2)) {  // switch_3
        case 0:
            return false;  // end of string
        case 1:
            put(uint8_t(0), 2u);
            return true;
        case 2:
            return pixel_strings::run(r, put, 4, 2, 12);
        default:
            return pixel_strings::run(r, put, 8, 2, 29);
        }
    });
}

template <class Put>
void decode4BitString(BitReader& r, Put&& put)
{
    pixel_strings::decodeString(r, 4, put, [&r, &put] {
        if (r.readBits(1) == 0) {  // switch_1
            const uint32_t length = r.readBits(3);
            if (length == 0 || r.hasError())
                return false;  // end of string
            put(uint8_t(0), length + 2);
            return true;
        }
        if (r.readBits(1) == 0)  // switch_2
            return pixel_strings::run(r, put, 2, 4, 4);
        const uint32_t switch3 = r.readBits(2);
        if (r.hasError())
            return false;
        switch (switch3) {
        case 0:
            put(uint8_t(0), 1u);
            return true;
        case 1:
            put(uint8_t(0), 2u);
            return true;
        case 2:
            return pixel_strings::run(r, put, 4, 4, 9);
        default:
            return pixel_strings::run(r, put, 8, 4, 25);
        }
    });
}

template <class Put>
void decode8BitString(BitReader& r, Put&& put)
{
    pixel_strings::decodeString(r, 8, put, [&r, &put] {
        if (r.readBits(1) == 0) {  // switch_1
            const uint32_t length = r.readBits(7);
            if (length == 0 || r.hasError())
                return false;  // end of string
            put(uint8_t(0), length);
            return true;
        }
        return pixel_strings::run(r, put, 7, 8, 0);
    });
}

}  // namespace orv
