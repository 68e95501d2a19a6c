#pragma once
// A short text made in place, for the names and values of the dumps that write many small elements
// per packet (through BufferedXmlWriter): decimal and hexadecimal numbers as printf writes them,
// without a format string parsed per element. What does not fit is left out.

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace orv {

class ShortText {
public:
    static constexpr std::size_t kCapacity = 96;

    ShortText& add(std::string_view text)
    {
        const std::size_t n = std::min(text.size(), kCapacity - size_);
        std::copy_n(text.data(), n, chars_.data() + size_);
        size_ += n;
        return *this;
    }
    // Upper-case hexadecimal, at least width digits (printf's "%0*X").
    ShortText& hex(uint32_t value, int width)
    {
        static constexpr char kDigits[] = "0123456789ABCDEF";
        int digits = 1;
        while (digits < 8 && (value >> (4 * digits)) != 0)
            ++digits;
        for (int i = std::max(digits, width) - 1; i >= 0; --i)
            put(i < 8 ? kDigits[(value >> (4 * i)) & 0xF] : '0');
        return *this;
    }
    // printf's "%d" and "%llu".
    ShortText& decimal(int value) { return number(value); }
    ShortText& decimal(unsigned long long value) { return number(value); }
    std::string_view view() const { return std::string_view(chars_.data(), size_); }

private:
    template <class T>
    ShortText& number(T value)
    {
        const auto result = std::to_chars(chars_.data() + size_, chars_.data() + chars_.size(), value);
        if (result.ec == std::errc())
            size_ = std::size_t(result.ptr - chars_.data());
        return *this;
    }
    void put(char c)
    {
        if (size_ < chars_.size())
            chars_[size_++] = c;
    }

    std::array<char, kCapacity> chars_;
    std::size_t size_ = 0;
};

}  // namespace orv
