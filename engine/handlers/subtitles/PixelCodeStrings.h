#pragma once

// The three pixel code strings of EN 300 743 (2-bit, 4-bit and 8-bit per pixel), read through the
// bounded reader. Each hands every run to put (code, count) and stops at its end code, or where
// its bytes run out before one.

#include "engine/core/runtime/BitReader.h"

namespace orv {

template <class Put>
void decode2BitString(BitReader& r, Put&& put)
{
    while (!r.atEnd()) {
        const uint32_t code = r.readBits(2);
        if (r.hasError())
            return;
        if (code != 0) {
            put(uint8_t(code), 1u);
            continue;
        }
        if (r.readBits(1) == 1) {  // switch_1
            const uint32_t length = r.readBits(3);
            const uint32_t value = r.readBits(2);
            if (r.hasError())
                return;
            put(uint8_t(value), length + 3);
        } else if (r.readBits(1) == 1) {  // switch_2
            if (r.hasError())
                return;
            put(uint8_t(0), 1u);
        } else {
            switch (r.readBits(2)) {  // switch_3
            case 0:
                return;  // end of string
            case 1:
                if (r.hasError())
                    return;
                put(uint8_t(0), 2u);
                break;
            case 2: {
                const uint32_t length = r.readBits(4);
                const uint32_t value = r.readBits(2);
                if (r.hasError())
                    return;
                put(uint8_t(value), length + 12);
                break;
            }
            default: {
                const uint32_t length = r.readBits(8);
                const uint32_t value = r.readBits(2);
                if (r.hasError())
                    return;
                put(uint8_t(value), length + 29);
                break;
            }
            }
        }
    }
}

template <class Put>
void decode4BitString(BitReader& r, Put&& put)
{
    while (!r.atEnd()) {
        const uint32_t code = r.readBits(4);
        if (r.hasError())
            return;
        if (code != 0) {
            put(uint8_t(code), 1u);
            continue;
        }
        if (r.readBits(1) == 0) {  // switch_1
            const uint32_t length = r.readBits(3);
            if (length == 0 || r.hasError())
                return;  // end of string
            put(uint8_t(0), length + 2);
        } else if (r.readBits(1) == 0) {  // switch_2
            const uint32_t length = r.readBits(2);
            const uint32_t value = r.readBits(4);
            if (r.hasError())
                return;
            put(uint8_t(value), length + 4);
        } else {
            const uint32_t switch3 = r.readBits(2);
            if (r.hasError())
                return;
            if (switch3 == 0) {
                put(uint8_t(0), 1u);
            } else if (switch3 == 1) {
                put(uint8_t(0), 2u);
            } else {
                const bool longRun = switch3 == 3;
                const uint32_t length = r.readBits(longRun ? 8 : 4);
                const uint32_t value = r.readBits(4);
                if (r.hasError())
                    return;
                put(uint8_t(value), length + (longRun ? 25 : 9));
            }
        }
    }
}

template <class Put>
void decode8BitString(BitReader& r, Put&& put)
{
    while (!r.atEnd()) {
        const uint32_t code = r.readBits(8);
        if (r.hasError())
            return;
        if (code != 0) {
            put(uint8_t(code), 1u);
            continue;
        }
        if (r.readBits(1) == 0) {  // switch_1
            const uint32_t length = r.readBits(7);
            if (length == 0 || r.hasError())
                return;  // end of string
            put(uint8_t(0), length);
        } else {
            const uint32_t length = r.readBits(7);
            const uint32_t value = r.readBits(8);
            if (r.hasError())
                return;
            put(uint8_t(value), length);
        }
    }
}

}  // namespace orv
