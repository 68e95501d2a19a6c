#pragma once
// How the MHEG-5 decoder prints into a tree document: the few element shapes every level uses.
// Elements are opened through a guard that closes them when it goes out of scope, so every
// element a level opens is closed by that level whatever its content holds (an early return
// and an exception included), and the document stays balanced.

#include <cstdint>

#include "engine/mheg5/BerReader.h"

namespace orv {
class TreeDoc;
}

namespace orv::mheg5 {

class MhegOutput {
public:
    // Closes its element on destruction.
    class [[nodiscard]] Element {
    public:
        explicit Element(MhegOutput& out) : out_(&out) {}
        Element(Element&& other) noexcept : out_(other.out_) { other.out_ = nullptr; }
        Element(const Element&) = delete;
        Element& operator=(const Element&) = delete;
        Element& operator=(Element&&) = delete;
        ~Element() {
            if (out_ != nullptr) out_->close();
        }

    private:
        MhegOutput* out_;
    };

    explicit MhegOutput(TreeDoc& document) : document_(document) {}

    // An element with children, closed when the guard ends.
    Element open(const char* name);
    // value X "%d" v
    void value(const char* name, int32_t value);
    // flag X: "TRUE" or "FALSE"
    void flag(const char* name, bool value);
    // name X s: a leaf whose text is s
    void text(const char* name, const char* text);
    // dump X: the bytes as printable characters, others as '.'
    void dump(const char* name, const MhegOctetString& bytes);
    // hex X: the bytes as 0x and two upper-case digits, joined by commas
    void hex(const char* name, const MhegOctetString& bytes);
    // The element "unknown <tag>", opened and closed at once.
    void unknown(uint32_t tag);

    int depth() const { return depth_; }

private:
    void close();

    TreeDoc& document_;
    int depth_ = 0;
};

}  // namespace orv::mheg5
