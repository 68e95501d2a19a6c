#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "engine/si/descriptors/DescriptorAccessor.h"
#include "engine/si/descriptors/DescriptorParser.h"

namespace orv {

class ReceiverProfile;

// Walks one descriptor loop and hands out the raw bytes of each descriptor or the typed accessor
// its parser makes of it. While it walks it tracks the private_data_specifier in force (set by
// tags 0x5F and 0x0F) and hides user-private descriptors (0x80 to 0xFE) whose specifier the caller
// did not ask for or the receiver profile does not know.
//
// Positions and lengths are 32-bit, so a walk always ends. A descriptor whose descriptor_length
// runs past the end of the loop is none: every walk (next, nextParsed, findByFormatIdentifier,
// countMatching) ends before it, so no accessor reads a descriptor cut short. The table that holds
// the loop names it (SectionReader::descriptorLoop).
class DescriptorLoop {
public:
    // privateDataSpecifier arguments: one 32-bit value accepts user-private descriptors under
    // exactly that specifier; these two accept every specifier the receiver profile knows, or none.
    static constexpr int64_t kKnownSpecifiers = -1;
    static constexpr int64_t kNoPrivateDescriptors = -2;

    explicit DescriptorLoop(std::unique_ptr<DescriptorParser> parser);
    ~DescriptorLoop();
    DescriptorLoop(const DescriptorLoop&) = delete;
    DescriptorLoop& operator=(const DescriptorLoop&) = delete;

    // A loop led by a 16-bit field whose low 12 bits are its length. -1 (loop invalid) when the
    // buffer is shorter than 2 bytes or than the length field says; the descriptors start after
    // the field.
    int initWith12BitLength(std::span<const uint8_t> buffer);
    // A loop led by one length byte; -1 when the buffer is empty or shorter than the byte says.
    int initWith8BitLength(std::span<const uint8_t> buffer);
    // The bytes are the loop; -1 only when there are none.
    int initRaw(std::span<const uint8_t> loop);
    // Back to the first descriptor, no specifier or format identifier in force.
    int rewind();

    // The next visible descriptor whose tag equals `tag` (any tag for -1); null at the end.
    // length gets its whole length (descriptor_length + 2).
    const uint8_t* next(int tag, uint16_t& length);
    // The accessor of the next visible descriptor matching tag and, with tag 0x7F, extensionTag
    // (-1, -1 matches every descriptor and gives the raw accessor for one without a type). Null
    // when nothing matches, or when the match has no accessor (the walk still moves past it).
    // Tag 0x7F with extension -1 gives null at once.
    DescriptorAccessor* nextParsed(int64_t privateDataSpecifier, int tag, int extensionTag);
    // The accessor of the next descriptor with `tag` that stands where the registration
    // format_identifier in force (set by tag 0x05) equals formatIdentifier. Neither tracks the
    // private_data_specifier nor hides user-private descriptors.
    DescriptorAccessor* findByFormatIdentifier(uint32_t formatIdentifier, int tag);
    // countMatching(kKnownSpecifiers, -1, -1).
    uint32_t count() const;
    // How many descriptors of the whole loop nextParsed with these arguments would stop at. Does
    // not move the walk, nor change the specifier in force.
    uint32_t countMatching(int64_t privateDataSpecifier, int tag, int extensionTag) const;

    bool isValid() const { return valid_; }
    DescriptorParser& parser() { return *parser_; }
    // The profile that decides which specifiers are known; the process-wide one unless set.
    void setReceiverProfile(const ReceiverProfile* profile) { profile_ = profile; }

private:
    struct Filter {
        int64_t privateDataSpecifier;  // kKnownSpecifiers, kNoPrivateDescriptors or a value
        int tag;
        int extensionTag;
        bool typedMatch;  // matching of nextParsed (extension tags) rather than of next
    };

    // The next visible descriptor from `position` that passes the filter, with the specifier in
    // force tracked in `specifier`; both move past it. Empty at the end of the loop.
    std::span<const uint8_t> seek(uint32_t& position, uint32_t& specifier, const Filter& filter) const;
    bool isVisible(uint8_t tag, int64_t privateDataSpecifier, uint32_t specifier) const;
    const ReceiverProfile& profile() const;

    std::unique_ptr<DescriptorParser> parser_;
    RawDescriptorAccessor raw_;
    std::span<const uint8_t> loop_{};
    uint32_t position_ = 0;
    uint32_t specifierInForce_ = 0;
    uint32_t formatIdentifierInForce_ = 0;
    bool valid_ = false;
    mutable const ReceiverProfile* profile_ = nullptr;
};

// The descriptor that starts at `position` of a descriptor loop, when its tag and length bytes and
// the bytes its descriptor_length claims lie inside the loop; empty at the end of the loop, and for
// a descriptor that runs past it, which is not read (what its bytes would be is not known).
std::span<const uint8_t> wholeDescriptorAt(std::span<const uint8_t> loop, size_t position);

// A loop that owns `parser`; null without one.
std::unique_ptr<DescriptorLoop> newDescriptorLoop(std::unique_ptr<DescriptorParser> parser);

// Filtered view over one descriptor loop of a table: the descriptors that match a tag, an
// extension tag and a private_data_specifier. Built in place inside its owner (a table object),
// which also owns the loop; valid until the owner's next operation that reads descriptors.
class DescriptorIterator {
public:
    bool hasNext() const { return position_ < count_; }
    // Null when none is left; otherwise the loop's nextParsed, and the position goes up by one
    // even when that gives null (a matching descriptor without an accessor).
    DescriptorAccessor* next();
    // Starts the walk over again.
    void rewind();
    int32_t remaining() const { return position_ < count_ ? count_ - position_ : 0; }

    // Over a loop led by its 12-bit length field. On failure the count is 0.
    void init(DescriptorLoop* loop, std::span<const uint8_t> buffer, int64_t privateDataSpecifier, int tag,
              int extensionTag);
    // Over descriptor bytes without a length field.
    void initRaw(DescriptorLoop* loop, std::span<const uint8_t> descriptors, int64_t privateDataSpecifier,
                 int tag, int extensionTag);

private:
    int start();

    DescriptorLoop* loop_ = nullptr;
    std::span<const uint8_t> bytes_{};
    bool lengthLed_ = false;
    int64_t privateDataSpecifier_ = DescriptorLoop::kKnownSpecifiers;
    int tag_ = -1;
    int extensionTag_ = -1;
    int32_t count_ = 0;
    int32_t position_ = 0;
};

}  // namespace orv
