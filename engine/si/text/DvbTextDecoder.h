#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace orv {

// Character-set kinds that DvbString::getCharacterSet reports.
enum DvbCharacterSetKind : uint8_t {
    kCharsetReserved = 0,            // no selector this decoder knows (or nothing decoded)
    kCharsetTable00 = 1,             // the default table (ISO/IEC 6937 with the euro sign)
    kCharsetIso8859 = 2,             // an ISO/IEC 8859 part (the part comes with it)
    kCharsetIso10646 = 3,            // ISO/IEC 10646 two-byte (UCS-2, big-endian)
    kCharsetKorean = 4,              // KS X 1001
    kCharsetSimplifiedChinese = 5,   // GB 2312
    kCharsetTraditionalChinese = 6,  // Big5
    kCharsetUtf8 = 7,                // ISO/IEC 10646 UTF-8
    kCharsetCompressed = 8,          // compressed by encoding_type_id
};

// The Huffman code tables of compressed text (selector 0x1F), one per encoding_type_id 1 and 2.
// Each is: 128 big-endian 16-bit offsets (one per previous character 0-127), each leading to a
// tree of byte pairs; see DvbString for how it is walked. An empty table is not available.
struct CompressedTextTables {
    std::vector<uint8_t> encodingType1;
    std::vector<uint8_t> encodingType2;
};

// One decoded DVB text field (EN 300 468 Annex A).
//
// A DvbString returned by DvbTextDecoder::decode lives inside its decoder and stays valid until
// that decoder decodes again; keepers take a clone(). The text getters return UTF-8 that is always
// valid and holds no C0 control but LF; the pointer stays valid until the next getter of the same
// mode (plain or emphasised) on this string, or until the string is decoded over or destroyed.
class DvbString {
public:
    // Most input bytes a field keeps.
    static constexpr size_t kMaxRawLength = 600;
    // Longest text in bytes (without the terminator): three output bytes per kept input byte.
    static constexpr size_t kMaxTextBytes = 3 * kMaxRawLength;

    DvbString();
    ~DvbString();
    DvbString(const DvbString&) = delete;
    DvbString& operator=(const DvbString&) = delete;

    // An owned copy with the same bytes, decoding the same way.
    std::unique_ptr<DvbString> clone() const;

    // The whole text (control codes removed, 0x8A as a line feed).
    const char* getText();
    // Only the characters between emphasis-on and emphasis-off codes.
    const char* getEmphasisedText();
    // The text and its length in bytes counting the terminating 0: output bytes + 1 whenever the
    // field has input (1 for an empty text), 0 for a field without input.
    const char* getTextAndLength(uint16_t& lengthWithTerminator);
    const char* getEmphasisedTextAndLength(uint16_t& lengthWithTerminator);
    // An emphasis-on code was met.
    bool hasEmphasis();

    // Number of input bytes kept.
    uint16_t getRawLength() const { return rawLength_; }
    std::span<const uint8_t> getRawBytes() const { return {raw_.data(), rawLength_}; }

    // The character-set kind (DvbCharacterSetKind), and the ISO/IEC 8859 part in `part`.
    uint8_t getCharacterSet(uint8_t& part);
    uint16_t getIllegalCodeCount();
    uint32_t getMalformedUtf8Count();
    // The selector, the table or the compression is not supported.
    bool hasDecodeError();

    bool isEmpty() const { return rawLength_ == 0; }
    // Same number of kept input bytes and the same bytes.
    bool equals(const DvbString& other) const;
    // Characters processed: one per single-byte code, diacritic pair, two-byte code or multi-byte
    // character; bytes on the UTF-8 path; output bytes + 1 for compressed text.
    uint16_t getTextLength();

private:
    friend class DvbTextDecoder;

    enum class Mode : uint8_t { Plain = 0, Emphasised = 1 };

    struct Result {
        std::string text;
        bool valid = false;
    };

    void assign(std::span<const uint8_t> data);
    void decode(Mode mode);
    Result& ensure(Mode mode);
    void ensureCounters();

    std::array<uint8_t, kMaxRawLength> raw_{};
    uint16_t rawLength_ = 0;
    std::shared_ptr<const CompressedTextTables> compressed_;

    // Results of the last decode; the counters do not depend on the mode.
    bool decoded_ = false;
    uint8_t kind_ = kCharsetReserved;
    uint8_t part_ = 0;
    uint16_t illegal_ = 0;
    uint32_t malformed_ = 0;
    bool undecodable_ = false;
    bool emphasisSeen_ = false;
    uint16_t textLength_ = 0;
    Result plain_;
    Result emphasised_;
};

// Decodes DVB text fields to UTF-8. Holds the one DvbString that decode hands out.
class DvbTextDecoder {
public:
    DvbTextDecoder();
    ~DvbTextDecoder();
    DvbTextDecoder(const DvbTextDecoder&) = delete;
    DvbTextDecoder& operator=(const DvbTextDecoder&) = delete;

    // The field as a DvbString inside this decoder, valid until the next decode. A field of up to
    // 600 bytes is kept whole; a longer one is cut to 599 bytes. Nothing is decoded until a getter
    // asks. A null pointer counts as a field without input.
    DvbString* decode(std::span<const uint8_t> field);
    DvbString* decode(const uint8_t* data, size_t length);

    // Gives this decoder the Huffman code tables of compressed text; without them compressed
    // fields are reported undecodable.
    void setCompressedTextTables(std::shared_ptr<const CompressedTextTables> tables);

private:
    DvbString string_;
};

std::unique_ptr<DvbTextDecoder> newDvbTextDecoder();

}  // namespace orv
