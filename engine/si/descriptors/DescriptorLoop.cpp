/*
 * Walks the tag-length-value descriptors of one loop, over bytes the caller keeps, and gives out
 * raw bytes or parsed accessors. An init method aims the walk and rewinds it; after a failed one
 * the walk methods give nothing. next and nextParsed share seek, which cuts off one descriptor,
 * updates the private specifier, then applies visibility and the filter, while
 * findByFormatIdentifier steps the same position by its own rule. countMatching runs seek on local
 * state, and DescriptorIterator uses that count to know how many nextParsed calls to make.
 */
#include "engine/si/descriptors/DescriptorLoop.h"

#include <algorithm>

#include "engine/core/runtime/BitReader.h"
#include "engine/core/common/ReceiverProfile.h"
#include "engine/si/descriptors/DescriptorDispatch.h"

namespace orv {

namespace {

constexpr uint8_t kTagRegistration = 0x05;
constexpr uint8_t kTagPrivateDataIndicator = 0x0F;
constexpr uint8_t kTagPrivateDataSpecifier = 0x5F;
constexpr int kTagExtension = 0x7F;

// The 32-bit value a specifier or registration descriptor carries after its header, when its
// own bytes hold it.
bool leadingWord(std::span<const uint8_t> descriptor, uint32_t& value)
{
    BitReader reader(descriptor);
    reader.skipBits(8);
    uint8_t declared = reader.readU8();
    uint32_t word = reader.readU32();
    // On failure value is left as it was, so a specifier or registration descriptor with fewer
    // than four payload bytes does not change what is in force.
    if (reader.hasError() || declared < 4)
        return false;
    value = word;
    return true;
}

}  // namespace

std::span<const uint8_t> wholeDescriptorAt(std::span<const uint8_t> loop, size_t position)
{
    // position is compared with the size first because the unsigned subtraction would wrap.
    if (position > loop.size() || loop.size() - position < 2)
        return {};
    // A descriptor_length of 5 gives 7 bytes and one of 0 gives 2, so each step of a walk advances
    // by at least 2.
    const size_t whole = size_t{loop[position + 1]} + 2;
    if (whole > loop.size() - position)
        return {};
    return loop.subspan(position, whole);
}

DescriptorLoop::DescriptorLoop(std::unique_ptr<DescriptorParser> parser) : parser_(std::move(parser)) {}

DescriptorLoop::~DescriptorLoop() = default;

std::unique_ptr<DescriptorLoop> newDescriptorLoop(std::unique_ptr<DescriptorParser> parser)
{
    // nextParsed uses the parser unchecked, so no loop is made without one.
    if (!parser)
        return nullptr;
    return std::make_unique<DescriptorLoop>(std::move(parser));
}

int DescriptorLoop::initWith12BitLength(std::span<const uint8_t> buffer)
{
    BitReader reader(buffer);
    reader.skipBits(4);
    // Bytes F0 06 give length 6: the top four bits are not part of it.
    uint32_t length = reader.readBits(12);
    std::span<const uint8_t> loop = reader.readBytes(length);
    valid_ = buffer.data() != nullptr && !reader.hasError();
    loop_ = valid_ ? loop : std::span<const uint8_t>{};
    return valid_ ? rewind() : -1;
}

int DescriptorLoop::initWith8BitLength(std::span<const uint8_t> buffer)
{
    BitReader reader(buffer);
    uint32_t length = reader.readU8();
    std::span<const uint8_t> loop = reader.readBytes(length);
    valid_ = buffer.data() != nullptr && !reader.hasError();
    loop_ = valid_ ? loop : std::span<const uint8_t>{};
    return valid_ ? rewind() : -1;
}

int DescriptorLoop::initRaw(std::span<const uint8_t> loop)
{
    valid_ = loop.data() != nullptr && !loop.empty();
    loop_ = valid_ ? loop : std::span<const uint8_t>{};
    return valid_ ? rewind() : -1;
}

int DescriptorLoop::rewind()
{
    // The specifier and format identifier in force depend on the descriptors already passed, so
    // they go back to 0 together with the position.
    position_ = 0;
    specifierInForce_ = 0;
    formatIdentifierInForce_ = 0;
    return 0;
}

const ReceiverProfile& DescriptorLoop::profile() const
{
    // Fetched on first need and kept; setting a null profile makes the next call fetch the
    // process-wide one again.
    if (profile_ == nullptr)
        profile_ = &getReceiverProfile();
    return *profile_;
}

bool DescriptorLoop::isVisible(uint8_t tag, int64_t privateDataSpecifier, uint32_t specifier) const
{
    if (!isUserPrivateTag(tag))
        return true;
    if (privateDataSpecifier == kKnownSpecifiers)
        return profile().isKnownPrivateDataSpecifier(specifier);
    // Compared in 64 bits, so kNoPrivateDescriptors (-2) equals no 32-bit specifier and hides
    // every user-private descriptor.
    return privateDataSpecifier == static_cast<int64_t>(specifier);
}

std::span<const uint8_t> DescriptorLoop::seek(uint32_t& position, uint32_t& specifier, const Filter& filter) const
{
    const size_t loopLength = loop_.size();
    while (true) {
        std::span<const uint8_t> descriptor = wholeDescriptorAt(loop_, position);
        if (descriptor.empty())
            break;
        position += static_cast<uint32_t>(descriptor.size());

        uint8_t tag = descriptor[0];
        // The specifier is taken up before the filter is applied, so a walk that asks for another
        // tag still tracks it.
        if (tag == kTagPrivateDataSpecifier || tag == kTagPrivateDataIndicator)
            leadingWord(descriptor, specifier);
        if (!isVisible(tag, filter.privateDataSpecifier, specifier))
            continue;
        bool match;
        // next compares the tag alone, so 0x7F there matches any extension descriptor; nextParsed
        // also compares the third byte, where the extension tag stands.
        if (!filter.typedMatch || filter.tag == -1)
            match = filter.tag == -1 || filter.tag == tag;
        else if (filter.tag == kTagExtension)
            match = tag == kTagExtension && descriptor.size() >= 3 && descriptor[2] == filter.extensionTag;
        else
            match = filter.tag == tag;
        if (match)
            return descriptor;
    }
    // A cut descriptor ends the walk until a rewind: if one starts at 17 of a 20-byte loop,
    // position becomes 20 and later calls stop at once.
    position = static_cast<uint32_t>(std::max<size_t>(position, loopLength));
    return {};
}

const uint8_t* DescriptorLoop::next(int tag, uint16_t& length)
{
    length = 0;
    if (!valid_)
        return nullptr;
    std::span<const uint8_t> descriptor =
        seek(position_, specifierInForce_, Filter{kKnownSpecifiers, tag, -1, false});
    if (descriptor.empty())
        return nullptr;
    length = static_cast<uint16_t>(descriptor.size());
    return descriptor.data();
}

DescriptorAccessor* DescriptorLoop::nextParsed(int64_t privateDataSpecifier, int tag, int extensionTag)
{
    if (!valid_ || (tag == kTagExtension && extensionTag == -1))
        return nullptr;
    std::span<const uint8_t> descriptor =
        seek(position_, specifierInForce_, Filter{privateDataSpecifier, tag, extensionTag, true});
    if (descriptor.empty())
        return nullptr;
    DescriptorAccessor* accessor = parser_->parse(descriptor, formatIdentifierInForce_, specifierInForce_);
    // The raw fallback is for unfiltered walks; a filtered caller gets null for a match without a
    // type. raw_ is one object, so the next fallback aims the same accessor elsewhere.
    if (accessor == nullptr && tag == -1 && extensionTag == -1) {
        raw_.aim(descriptor, specifierInForce_);
        accessor = &raw_;
    }
    return accessor;
}

DescriptorAccessor* DescriptorLoop::findByFormatIdentifier(uint32_t formatIdentifier, int tag)
{
    if (!valid_)
        return nullptr;
    while (true) {
        std::span<const uint8_t> descriptor = wholeDescriptorAt(loop_, position_);
        if (descriptor.empty())
            break;
        position_ += static_cast<uint32_t>(descriptor.size());
        // Taken up before the comparison, so a registration descriptor can itself be the match for
        // the identifier it sets.
        if (descriptor[0] == kTagRegistration)
            leadingWord(descriptor, formatIdentifierInForce_);
        if (formatIdentifierInForce_ == formatIdentifier && descriptor[0] == tag)
            return parser_->parse(descriptor, formatIdentifierInForce_, specifierInForce_);
    }
    position_ = static_cast<uint32_t>(std::max<size_t>(position_, loop_.size()));
    return nullptr;
}

uint32_t DescriptorLoop::count() const
{
    return countMatching(kKnownSpecifiers, -1, -1);
}

uint32_t DescriptorLoop::countMatching(int64_t privateDataSpecifier, int tag, int extensionTag) const
{
    // The same guard as in nextParsed, so that the count agrees with what it would stop at.
    if (!valid_ || (tag == kTagExtension && extensionTag == -1))
        return 0;
    uint32_t position = 0;
    uint32_t specifier = 0;
    uint32_t matches = 0;
    Filter filter{privateDataSpecifier, tag, extensionTag, true};
    while (!seek(position, specifier, filter).empty())
        ++matches;
    return matches;
}

int DescriptorIterator::start()
{
    // Cleared first so that a failed init leaves hasNext false.
    position_ = 0;
    count_ = 0;
    if (loop_ == nullptr)
        return -1;
    int status = lengthLed_ ? loop_->initWith12BitLength(bytes_) : loop_->initRaw(bytes_);
    if (status == 0)
        count_ = static_cast<int32_t>(loop_->countMatching(privateDataSpecifier_, tag_, extensionTag_));
    return status;
}

void DescriptorIterator::init(DescriptorLoop* loop, std::span<const uint8_t> buffer, int64_t privateDataSpecifier,
                              int tag, int extensionTag)
{
    loop_ = loop;
    bytes_ = buffer;
    lengthLed_ = true;
    privateDataSpecifier_ = privateDataSpecifier;
    tag_ = tag;
    extensionTag_ = extensionTag;
    start();
}

void DescriptorIterator::initRaw(DescriptorLoop* loop, std::span<const uint8_t> descriptors,
                                 int64_t privateDataSpecifier, int tag, int extensionTag)
{
    loop_ = loop;
    bytes_ = descriptors;
    lengthLed_ = false;
    privateDataSpecifier_ = privateDataSpecifier;
    tag_ = tag;
    extensionTag_ = extensionTag;
    start();
}

DescriptorAccessor* DescriptorIterator::next()
{
    if (position_ >= count_ || loop_ == nullptr)
        return nullptr;
    ++position_;
    return loop_->nextParsed(privateDataSpecifier_, tag_, extensionTag_);
}

void DescriptorIterator::rewind()
{
    // The loop may have been aimed elsewhere since: aim it at this iterator's bytes again.
    start();
}

}  // namespace orv
