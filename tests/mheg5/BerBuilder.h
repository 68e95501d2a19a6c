#pragma once
// Builds BER byte fixtures for the MHEG-5 decoder tests: an element is its identifier (class,
// constructed flag, tag number; the high-tag-number form from 31 on), its length (short form up
// to 127, else the long form, or as many length bytes as asked) and its content.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace orv::mheg5::test {

using Bytes = std::vector<uint8_t>;

enum class BerClass : uint8_t { Universal = 0x00, Context = 0x80 };

inline void appendLength(Bytes& out, uint32_t length, int lengthBytes) {
    if (lengthBytes == 0 && length < 0x80) {
        out.push_back(static_cast<uint8_t>(length));
        return;
    }
    int n = lengthBytes;
    if (n == 0) {
        for (uint32_t rest = length; rest != 0; rest >>= 8) ++n;
    }
    out.push_back(static_cast<uint8_t>(0x80 | n));
    for (int i = n - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(i >= 4 ? 0 : length >> (8 * i)));
}

// lengthBytes 0: the shortest form; otherwise the long form with that many length bytes.
inline Bytes element(BerClass cls, uint32_t tag, bool constructed, const Bytes& content, int lengthBytes = 0) {
    Bytes out;
    const uint8_t first = static_cast<uint8_t>(static_cast<uint8_t>(cls) | (constructed ? 0x20 : 0x00));
    if (tag < 31) {
        out.push_back(static_cast<uint8_t>(first | tag));
    } else {
        out.push_back(static_cast<uint8_t>(first | 0x1F));
        int groups = 1;
        for (uint32_t rest = tag >> 7; rest != 0; rest >>= 7) ++groups;
        for (int i = groups - 1; i >= 0; --i) {
            out.push_back(static_cast<uint8_t>(((tag >> (7 * i)) & 0x7F) | (i > 0 ? 0x80 : 0x00)));
        }
    }
    appendLength(out, static_cast<uint32_t>(content.size()), lengthBytes);
    out.insert(out.end(), content.begin(), content.end());
    return out;
}

inline Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// A context-tagged constructed element holding the children one after another.
inline Bytes cons(uint32_t tag, std::initializer_list<Bytes> children = {}) {
    return element(BerClass::Context, tag, true, cat(children));
}
// A context-tagged primitive element.
inline Bytes prim(uint32_t tag, const Bytes& content) { return element(BerClass::Context, tag, false, content); }

// A universal SEQUENCE (tag 16).
inline Bytes seq(std::initializer_list<Bytes> children = {}) {
    return element(BerClass::Universal, 16, true, cat(children));
}

// The shortest two's-complement content of value.
inline Bytes integerContent(int32_t value) {
    Bytes content;
    for (int i = 3; i >= 0; --i) content.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
    while (content.size() > 1 && ((content[0] == 0x00 && (content[1] & 0x80) == 0) ||
                                  (content[0] == 0xFF && (content[1] & 0x80) != 0))) {
        content.erase(content.begin());
    }
    return content;
}

inline Bytes integer(int32_t value) { return element(BerClass::Universal, 2, false, integerContent(value)); }
inline Bytes integer(uint32_t tag, int32_t value) { return prim(tag, integerContent(value)); }
inline Bytes boolean(bool value) { return element(BerClass::Universal, 1, false, {uint8_t(value ? 0xFF : 0x00)}); }
inline Bytes boolean(uint32_t tag, bool value) { return prim(tag, {uint8_t(value ? 0xFF : 0x00)}); }
inline Bytes octets(const std::string& text) {
    return element(BerClass::Universal, 4, false, Bytes(text.begin(), text.end()));
}
inline Bytes octets(uint32_t tag, const std::string& text) { return prim(tag, Bytes(text.begin(), text.end())); }
// An OCTET STRING of raw bytes (zero bytes included).
inline Bytes octets(const Bytes& content) { return element(BerClass::Universal, 4, false, content); }
inline Bytes null() { return element(BerClass::Universal, 5, false, {}); }

// --- MHEG-5 shapes ---

// An internal object reference (an INTEGER).
inline Bytes ref(int32_t objectNumber) { return integer(objectNumber); }
// An external object reference: SEQUENCE { group identifier, object number }.
inline Bytes extRef(const std::string& group, int32_t objectNumber) { return seq({octets(group), integer(objectNumber)}); }
// The indirect form of a generic value: [236] holding an object reference.
inline Bytes indirect(const Bytes& reference) { return cons(236, {reference}); }
// An elementary action: the element of its tag holding its parameters.
inline Bytes action(uint32_t tag, std::initializer_list<Bytes> parameters) { return cons(tag, parameters); }

// The file: an application (tag 0) or a scene (tag 1) holding its attributes.
inline Bytes application(std::initializer_list<Bytes> attributes) { return cons(0, attributes); }
inline Bytes scene(std::initializer_list<Bytes> attributes) { return cons(1, attributes); }

}  // namespace orv::mheg5::test
