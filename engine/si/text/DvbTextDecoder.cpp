/*
 * Keeps the raw bytes of a text field and turns them into UTF-8 only when a getter asks. Assigning
 * a field invalidates the cached results; a getter then goes through ensure or ensureCounters to
 * decode, which picks the character set from the first byte and sends the rest through a
 * converter. Plain and emphasised text are cached separately, while the counters and the
 * character-set kind are shared by both modes. Getters therefore change the object, and threads
 * sharing one string need their own locking.
 */
#include "engine/si/text/DvbTextDecoder.h"

#include <algorithm>

#include "engine/si/text/CharacterTables.h"
#include "engine/si/text/CompressedText.h"
#include "engine/si/text/Utf8Text.h"

namespace orv {

namespace {

// Selector bytes of EN 300 468 Annex A.
constexpr uint8_t kSelectorIso8859Dynamic = 0x10;
constexpr uint8_t kSelectorUcs2 = 0x11;
constexpr uint8_t kSelectorKsX1001 = 0x12;
constexpr uint8_t kSelectorGb2312 = 0x13;
constexpr uint8_t kSelectorBig5 = 0x14;
constexpr uint8_t kSelectorUtf8 = 0x15;
constexpr uint8_t kSelectorCompressed = 0x1F;

// ISO/IEC 8859 part of the one-byte selectors 0x01-0x0B (0x08 selects no part).
constexpr uint8_t kIso8859PartOfSelector[12] = {0, 5, 6, 7, 8, 9, 10, 11, 0, 13, 14, 15};

// Single-byte control codes, and their two-byte forms 0xE080-0xE09F.
constexpr uint8_t kEmphasisOn = 0x86;
constexpr uint8_t kEmphasisOff = 0x87;
constexpr uint8_t kLineFeed = 0x8A;

// Fields longer than the longest kept field are cut to one byte less than it.
constexpr size_t kCutLength = DvbString::kMaxRawLength - 1;

// Compressed text stops growing at this many output bytes.
constexpr size_t kMaxCompressedOutput = 600;

// One decode run: the output of one mode and the counters.
class Run {
public:
    // Writes straight into the given string, which must outlive the run.
    Run(std::string& out, bool emphasisedOnly) : out_(out), emphasisedOnly_(emphasisedOnly) {}

    std::string& out() { return out_; }
    uint32_t illegal = 0;
    bool emphasisSeen = false;
    uint32_t steps = 0;

    // Every character or code is one step; in the emphasised mode a step keeps its output only
    // while emphasis is on after it.
    void beginStep() { stepStart_ = out_.size(); }
    // For the bytes 41 86 42 87 the emphasised output is just "B": the first step is cut back
    // because emphasis is still off, and the two control codes write nothing. All four steps count
    // in either mode, which keeps the counters independent of the mode.
    void endStep()
    {
        ++steps;
        if (emphasisedOnly_ && !emphasisOn_)
            out_.resize(stepStart_);
    }

    // A DVB control code 0x80-0x9F (or the low byte of 0xE080-0xE09F); `counted` tells whether
    // the codes that mean nothing in DVB text count as illegal.
    void control(uint8_t code, bool counted)
    {
        switch (code) {
        case kEmphasisOn:
            emphasisOn_ = true;
            emphasisSeen = true;
            break;
        case kEmphasisOff:
            emphasisOn_ = false;
            break;
        case kLineFeed:
            out_ += '\n';
            break;
        default:
            // Covers 0x80-0x85, 0x88 and 0x89; codes from 0x8B up are dropped without being
            // counted.
            if (counted && code <= 0x89)
                ++illegal;
            break;
        }
    }

    // A character from a table: 0 is an undefined code.
    void character(char32_t cp)
    {
        if (cp == 0)
            ++illegal;
        else if (cp != CharacterTable::kNoCharacter)
            appendUtf8(out_, cp);
    }

    // A code 0x00-0x7F of a single-byte or multi-byte set.
    void ascii(uint8_t c)
    {
        // A plain 0x0A is counted as illegal too; in these sets a line break comes from the DVB
        // line feed code.
        if (c < 0x20 || c == 0x7F)
            ++illegal;
        else
            out_ += static_cast<char>(c);
    }

private:
    std::string& out_;
    bool emphasisedOnly_;
    bool emphasisOn_ = false;
    size_t stepStart_ = 0;
};

// Each pass takes one byte, or two for a diacritic with its letter, and makes exactly one step of
// it.
void decodeSingleByte(std::span<const uint8_t> in, const CharacterTable& table, Run& run)
{
    size_t i = 0;
    while (i < in.size()) {
        run.beginStep();
        const uint8_t c = in[i++];
        if (c < 0x80) {
            run.ascii(c);
        } else if (c < 0xA0) {
            run.control(c, true);
        } else if (!table.isDiacriticPrefix(c)) {
            run.character(table.lookup(c));
        } else if (i < in.size()) {
            // Both bytes are consumed even when the pair has no composed character, which then
            // counts as one illegal code.
            run.character(table.combine(c, in[i++]));
        } else {
            ++run.illegal;  // a diacritic without its letter
        }
        run.endStep();
    }
}

// Works on separate 16-bit units and does not add to the illegal count.
void decodeUcs2(std::span<const uint8_t> in, Run& run)
{
    for (size_t i = 0; i < in.size(); i += 2) {
        run.beginStep();
        // A lone last byte is taken with a 0 byte after it.
        const char32_t u = (char32_t(in[i]) << 8) | (i + 1 < in.size() ? in[i + 1] : 0);
        if (u >= 0xE080 && u <= 0xE09F) {
            // The low byte is the single-byte control code, so 0xE08A acts as 0x8A and gives a
            // line feed.
            run.control(static_cast<uint8_t>(u & 0xFF), false);
        } else if (u < 0x20) {
            if (u == '\n')
                run.out() += '\n';  // other C0 controls give nothing
        } else if ((u >= 0xD800 && u <= 0xDFFF) || u == 0xFFFE) {
            // Surrogates are not paired up: each half becomes its own replacement character.
            appendUtf8(run.out(), kReplacementCharacter);
        } else if (u != 0xFFFF) {
            appendUtf8(run.out(), u);
        }
        run.endStep();
    }
}

// Mixes one-byte ASCII with two-byte codes, so the position advances by one or two per step.
void decodeTwoByteSet(std::span<const uint8_t> in, const TwoByteTable& table, Run& run)
{
    size_t i = 0;
    while (i < in.size()) {
        run.beginStep();
        const uint8_t c = in[i++];
        if (c < 0x80) {
            // Tested ahead of the trail check. No set built here accepts 0x80-0x9F as a trail
            // byte, so this takes no character away from them.
            run.ascii(c);
        } else if (c == 0xE0 && i < in.size() && in[i] >= 0x80 && in[i] <= 0x9F) {
            run.control(in[i++], false);
        } else if (i < in.size() && table.isTrail(in[i])) {
            run.character(table.lookup(c, in[i++]));
        } else {
            // Only the lead is consumed and the next byte is decoded afresh: in KS X 1001, B0 41
            // gives one illegal code and then "A".
            ++run.illegal;  // a lead byte without its trail byte
        }
        run.endStep();
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// DvbString

DvbString::DvbString() = default;
DvbString::~DvbString() = default;

// Copies the bytes, so the caller's buffer is not needed afterwards. A field of 600 bytes is kept
// whole, while one of 601 keeps 599. The code tables stay in place.
void DvbString::assign(std::span<const uint8_t> data)
{
    const size_t kept = data.size() <= kMaxRawLength ? data.size() : kCutLength;
    std::copy_n(data.begin(), kept, raw_.begin());
    rawLength_ = static_cast<uint16_t>(kept);
    // The old counters may remain in their fields, because clearing this flag makes the next
    // getter recompute them.
    decoded_ = false;
    plain_.valid = false;
    emphasised_.valid = false;
}

// Copies the input rather than the results, so the clone decodes again on demand. The kept bytes
// never exceed the limit, so assign does not cut them a second time; the code tables are shared,
// not duplicated.
std::unique_ptr<DvbString> DvbString::clone() const
{
    auto copy = std::make_unique<DvbString>();
    copy->assign(getRawBytes());
    copy->compressed_ = compressed_;
    return copy;
}

// Compares input bytes, not decoded text: the same words in two character sets are unequal.
bool DvbString::equals(const DvbString& other) const
{
    return rawLength_ == other.rawLength_ && std::equal(raw_.begin(), raw_.begin() + rawLength_, other.raw_.begin());
}

// Decoding one mode leaves the other mode's text untouched, so pointers already handed out for
// that other mode remain usable.
DvbString::Result& DvbString::ensure(Mode mode)
{
    Result& result = mode == Mode::Plain ? plain_ : emphasised_;
    if (!result.valid)
        decode(mode);
    return result;
}

// A decode in either mode will do, since both produce the same counters; plain is just the mode
// run when there has been none.
void DvbString::ensureCounters()
{
    if (!decoded_)
        decode(Mode::Plain);
}

// Clears the shared state, chooses a converter by the first byte, then collects the run's
// counters. Single-byte sets only set a table and a start position here and are converted together
// near the end.
void DvbString::decode(Mode mode)
{
    Result& result = mode == Mode::Plain ? plain_ : emphasised_;
    result.text.clear();
    // Set before the early return, so an empty field is also cached; it reports the reserved kind
    // and no error.
    result.valid = true;
    decoded_ = true;
    kind_ = kCharsetReserved;
    part_ = 0;
    illegal_ = 0;
    malformed_ = 0;
    undecodable_ = false;
    emphasisSeen_ = false;
    textLength_ = 0;
    if (rawLength_ == 0)
        return;

    const std::span<const uint8_t> raw = getRawBytes();
    Run run(result.text, mode == Mode::Emphasised);
    const uint8_t selector = raw[0];
    const CharacterTable* singleByte = nullptr;
    size_t first = 0;  // first character byte

    // UTF-8 and expanded compressed text: checked, counted, and never emphasised (neither has
    // emphasis codes here).
    auto takeUtf8 = [&](std::span<const uint8_t> bytes, uint32_t steps) {
        // Runs in the emphasised mode too, because the fault counters come from this check; the
        // text is thrown away afterwards.
        const Utf8Faults faults = copyValidUtf8(bytes, result.text);
        illegal_ = static_cast<uint16_t>(std::min<uint32_t>(faults.illegal, UINT16_MAX));
        malformed_ = faults.malformed;
        run.steps = steps;
        if (mode == Mode::Emphasised)
            result.text.clear();
    };

    // There is no selector byte in this case: the first byte is already text, so first stays 0.
    if (selector >= 0x20) {
        kind_ = kCharsetTable00;
        singleByte = &defaultCharacterTable();
    } else if (selector >= 0x01 && selector <= 0x0B) {
        kind_ = kCharsetIso8859;
        // Selector 0x05 gives part 9. Selector 0x08 gives part 0, for which iso8859Table returns
        // null, and the field is marked undecodable.
        part_ = kIso8859PartOfSelector[selector];
        singleByte = iso8859Table(part_);
        first = 1;
        undecodable_ = singleByte == nullptr;
    } else if (selector == kSelectorIso8859Dynamic) {
        kind_ = kCharsetIso8859;
        // The bytes 10 00 02 select part 2. A short header or a part number of 16 or more leaves
        // part 0, which ends as undecodable.
        if (raw.size() >= 3 && raw[1] == 0 && raw[2] < 16)
            part_ = raw[2];
        singleByte = iso8859Table(part_);
        first = 3;
        undecodable_ = singleByte == nullptr;
    } else if (selector == kSelectorUcs2) {
        kind_ = kCharsetIso10646;
        decodeUcs2(raw.subspan(1), run);
    } else if (selector >= kSelectorKsX1001 && selector <= kSelectorBig5) {
        static constexpr TwoByteCharset kSets[] = {TwoByteCharset::KsX1001, TwoByteCharset::Gb2312,
                                                   TwoByteCharset::Big5};
        // Relies on the three kinds being numbered in selector order: 0x13 gives 4 + 1 = 5,
        // simplified Chinese. kSets must follow the same order.
        kind_ = static_cast<uint8_t>(kCharsetKorean + (selector - kSelectorKsX1001));
        const TwoByteTable* table = twoByteTable(kSets[selector - kSelectorKsX1001]);
        if (table != nullptr)
            decodeTwoByteSet(raw.subspan(1), *table, run);
        else
            undecodable_ = true;
    } else if (selector == kSelectorUtf8) {
        kind_ = kCharsetUtf8;
        takeUtf8(raw.subspan(1), static_cast<uint32_t>(raw.size() - 1));
    } else if (selector == kSelectorCompressed) {
        // A missing type byte reads as 0, which matches no table and leaves the kind reserved.
        const uint8_t encodingTypeId = raw.size() >= 2 ? raw[1] : 0;
        const std::vector<uint8_t>* table = nullptr;
        if (encodingTypeId == 1 || encodingTypeId == 2) {
            kind_ = kCharsetCompressed;
            if (compressed_)
                table = encodingTypeId == 1 ? &compressed_->encodingType1 : &compressed_->encodingType2;
        }
        if (table == nullptr || table->empty()) {
            undecodable_ = true;
        } else if (raw.size() >= 3) {
            // A field with a known type but no data bytes gives empty text without an error.
            std::string expanded;
            expandCompressedText(*table, raw.subspan(2), kMaxCompressedOutput, expanded);
            // The extra one means that even an empty expansion counts as one step.
            takeUtf8({reinterpret_cast<const uint8_t*>(expanded.data()), expanded.size()},
                     static_cast<uint32_t>(expanded.size() + 1));
        }
    } else {
        undecodable_ = true;  // reserved selector
    }

    // A field that ends with its selector bytes has nothing to convert; the size test also keeps
    // subspan within range.
    if (singleByte != nullptr && first < raw.size())
        decodeSingleByte(raw.subspan(first), *singleByte, run);

    // Adds the UTF-8 faults to the run's count, in 32 bits, so the sum is capped instead of
    // wrapping.
    illegal_ = static_cast<uint16_t>(std::min<uint32_t>(illegal_ + run.illegal, UINT16_MAX));
    emphasisSeen_ = run.emphasisSeen;
    // Fits easily: at most 600 input bytes, or 600 expanded bytes plus one, are counted.
    textLength_ = static_cast<uint16_t>(run.steps);
}

const char* DvbString::getText()
{
    return ensure(Mode::Plain).text.c_str();
}

const char* DvbString::getEmphasisedText()
{
    return ensure(Mode::Emphasised).text.c_str();
}

const char* DvbString::getTextAndLength(uint16_t& lengthWithTerminator)
{
    const Result& result = ensure(Mode::Plain);
    // Lets callers tell a field without input (0) from one whose text came out empty (1).
    lengthWithTerminator = rawLength_ == 0 ? 0 : static_cast<uint16_t>(result.text.size() + 1);
    return result.text.c_str();
}

const char* DvbString::getEmphasisedTextAndLength(uint16_t& lengthWithTerminator)
{
    const Result& result = ensure(Mode::Emphasised);
    lengthWithTerminator = rawLength_ == 0 ? 0 : static_cast<uint16_t>(result.text.size() + 1);
    return result.text.c_str();
}

// Decodes in the emphasised mode, so a following getEmphasisedText finds its result ready.
bool DvbString::hasEmphasis()
{
    ensure(Mode::Emphasised);
    return emphasisSeen_;
}

// Writes part in every case, with 0 when no ISO/IEC 8859 part was selected.
uint8_t DvbString::getCharacterSet(uint8_t& part)
{
    ensureCounters();
    part = part_;
    return kind_;
}

uint16_t DvbString::getIllegalCodeCount()
{
    ensureCounters();
    return illegal_;
}

uint32_t DvbString::getMalformedUtf8Count()
{
    ensureCounters();
    return malformed_;
}

bool DvbString::hasDecodeError()
{
    ensureCounters();
    return undecodable_;
}

uint16_t DvbString::getTextLength()
{
    ensure(Mode::Plain);
    return textLength_;
}

// ---------------------------------------------------------------------------------------------
// DvbTextDecoder

DvbTextDecoder::DvbTextDecoder() = default;
DvbTextDecoder::~DvbTextDecoder() = default;

// Returns the same object on each call, overwriting the previous field.
DvbString* DvbTextDecoder::decode(std::span<const uint8_t> field)
{
    string_.assign(field);
    return &string_;
}

DvbString* DvbTextDecoder::decode(const uint8_t* data, size_t length)
{
    // With a null pointer the length is ignored.
    return decode(data != nullptr ? std::span<const uint8_t>(data, length) : std::span<const uint8_t>());
}

// Set the tables before decoding a field: they are read when the text is decoded, and results
// already cached are not recomputed. Clones taken earlier keep the tables they had.
void DvbTextDecoder::setCompressedTextTables(std::shared_ptr<const CompressedTextTables> tables)
{
    string_.compressed_ = std::move(tables);
}

std::unique_ptr<DvbTextDecoder> newDvbTextDecoder()
{
    return std::make_unique<DvbTextDecoder>();
}

}  // namespace orv
