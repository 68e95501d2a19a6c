#pragma once

// How the teletext packet dump shows the displayable bytes of a row (ETS 300 706 level 1): the
// spacing attributes 0x00 to 0x1F by name, and the 13 national option positions of the G0 set by a
// fixed replacement, the same for every page whatever national option subset its header names.
// Replacements may hold bytes that are not printable; the dump shows those as full stops.

#include <array>
#include <string_view>

namespace orv::teletext {

inline constexpr std::array<std::string_view, 32> kSpacingAttributeNames = {
    "/AlphaBlack(0/0)",      "/AlphaRed(0/1)",
    "/AlphaGreen(0/2)",      "/AlphaYellow(0/3)",
    "/AlphaBlue(0/4)",       "/AlphaMagenta(0/5)",
    "/AlphaCyan(0/6)",       "/AlphaWhite(0/7)",
    "/Flash(0/8)",           "/Steady(0/9)",
    "/EndBox(0/A)",          "/StartBox(0/B)",
    "/NormalBox(0/C)",       "/DoubleHeight(0/D)",
    "/DoubleWidth(0/E)",     "/DoubleSize(0/F)",
    "/MosiacBlack(1/0)",     "/MosiacRed(1/1)",
    "/MosiacGreen(1/2)",     "/MosiacYellow(1/3)",
    "/MosiacBlue(1/4)",      "/MosiacMagenta(1/5)",
    "/MosiacCyan(1/6)",      "/MosiacWhite(1/7)",
    "/Conceal(1/8)",         "/ContiguousMosaicGraphics(1/9)",
    "/SeparatedMosaicGraphics(1/A)", "/ESC(1/B)",
    "/BlackBackground(1/C)", "/NewBackground(1/D)",
    "/HoldMosaics(1/E)",     "/ReleaseMosaics(1/F)",
};

struct NationalOption {
    unsigned char position;
    std::string_view bytes;
};

inline constexpr std::array<NationalOption, 13> kNationalOptions = {{
    {0x23, std::string_view("\x23", 1)},
    {0x24, std::string_view("\xD0\x81", 2)},
    {0x40, std::string_view("\x43", 1)},
    {0x5B, std::string_view("\x43", 1)},
    {0x5C, std::string_view("\x5A\x00", 2)},
    {0x5D, std::string_view("\x44\x00\x00", 3)},
    {0x5E, std::string_view("\x53\x00\x00", 3)},
    {0x5F, std::string_view("\xC3", 1)},
    {0x60, std::string_view("\x63\x00\x00", 3)},
    {0x7B, std::string_view("\x63\x00\x00", 3)},
    {0x7C, std::string_view("\x7A\x00\x00", 3)},
    {0x7D, std::string_view("\x64\x00\x00", 3)},
    {0x7E, std::string_view("\x73\x00\x00", 3)},
}};

}  // namespace orv::teletext
