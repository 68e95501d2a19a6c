/*
 * Builds an application information table from its sections and serves its applications and
 * descriptors. The constructor feeds the sections in index order to addSection, which gathers
 * common descriptors in common_ and application entries in applicationLoop_, and then counts the
 * entries. Later reads work on those two buffers: readEntryAt decodes one entry at a time into a
 * shared AitApplication, which reads its descriptors from the table's buffer through the table's
 * descriptor loop. An application therefore depends on its table staying alive.
 */
#include "engine/si/tables/AitTable.h"

namespace orv {

namespace {

// Four bytes of organisation id, two of application id, one control code and two that hold the
// descriptors' length.
constexpr size_t kApplicationHeaderSize = 9;

// Reads big-endian and checks no bounds, so the caller must make sure that offset + 1 lies inside
// the bytes.
uint16_t read16(std::span<const uint8_t> bytes, size_t offset)
{
    return static_cast<uint16_t>(bytes[offset] << 8 | bytes[offset + 1]);
}

}  // namespace

DescriptorIterator* AitApplication::getDescriptors()
{
    return getDescriptorsByTag(-1, -1);
}

DescriptorIterator* AitApplication::getDescriptorsByTag(int tag, int extensionTag)
{
    // A descriptor needs at least a tag byte and a length byte, so a shorter loop holds none.
    if (table_ == nullptr || descriptorsLoopLength_ < 2)
        return nullptr;
    // Starts at the entry's two length bytes, not at its first descriptor, and runs to the end of
    // the whole buffer; the length bytes mark where this entry's descriptors stop.
    std::span<const uint8_t> field = std::span<const uint8_t>(table_->applicationLoop_).subspan(loopPosition_);
    return AitTable::openDescriptors(iterator_, table_->loop_.get(), field, DescriptorLoop::kKnownSpecifiers, tag,
                                     extensionTag);
}

AitTable::AitTable(const SectionSet& sections, TableCache* cache)
    : SectionTable(sections.getPid()), cache_(cache), loop_(newDescriptorLoop(newDescriptorContext()))
{
    const int expected = sections.getExpectedCount();
    for (int index = 0; index < expected; ++index)
        addSection(sections.getSection(index));
    // Has to follow the loop, since any section may have added entries.
    countApplications();
}

std::unique_ptr<AitTable> newAitTable(const SectionSet& sections, TableCache* cache)
{
    return std::make_unique<AitTable>(sections, cache);
}

void AitTable::addSection(std::span<const uint8_t> bytes)
{
    SectionReader section(bytes, overruns());
    if (!take(section))
        return;
    // The top bit is the test flag and the other 15 bits are the type: 0x8010 gives flag 1 and
    // type 0x10. A later accepted section overwrites both.
    testApplication_ = static_cast<uint8_t>(section.tableIdExtension() >> 15);
    applicationType_ = static_cast<uint16_t>(section.tableIdExtension() & 0x7FFF);

    const std::span<const uint8_t> common = section.checkDescriptors(section.loop("common_descriptors_length"));
    if (section.overrun())
        return;
    // Common descriptors are gathered until the first application bytes are stored; those of later
    // sections are left out.
    if (applicationLoop_.empty() && !common.empty()) {
        // Leaves out the two length bytes at the front of common_, which the size test adds back
        // as its own 2. A block that does not fit is dropped whole, so no descriptor is cut.
        const size_t kept = common_.empty() ? 0 : common_.size() - 2;
        if (2 + kept + common.size() < kCommonBufferSize) {
            if (common_.empty())
                common_.assign(2, 0);
            common_.insert(common_.end(), common.begin(), common.end());
            const size_t length = common_.size() - 2;
            // Rewrites the prefix after each append so that common_ has the same layout as an
            // entry's descriptor field. For 300 bytes (0x12C) it becomes 0xF1 0x2C.
            common_[0] = static_cast<uint8_t>(0xF0 | (length >> 8));
            common_[1] = static_cast<uint8_t>(length);
        }
    }
    const std::span<const uint8_t> loop = section.loop("application_loop_length");
    if (loop.empty())
        return;
    // The whole applications before one that runs past the loop are kept, never what follows, so
    // that one section's leftovers never run on into the next section's applications.
    const SectionReader::Entries whole =
        section.countEntries(loop, {kApplicationHeaderSize - 2, 4, "application_id",
                                    "application_descriptors_loop_length", "application entry"});
    const std::span<const uint8_t> applications = loop.first(whole.bytes);
    // Adds a section's applications all together or not at all, so the buffer never ends inside an
    // entry.
    if (applicationLoop_.size() + applications.size() < kApplicationBufferSize)
        applicationLoop_.insert(applicationLoop_.end(), applications.begin(), applications.end());
}

void AitTable::countApplications()
{
    size_t position = 0;
    while (position + kApplicationHeaderSize <= applicationLoop_.size()) {
        ++applicationCount_;
        // The mask drops the four bits above the 12-bit length: 0xF00A means 10 bytes, so the next
        // entry starts 19 bytes further on.
        position += kApplicationHeaderSize + (read16(applicationLoop_, position + 7) & 0x0FFFu);
    }
}

// Compares the gathered bytes; the application count follows from them and needs no test.
bool AitTable::sameContent(const TableObject& other) const
{
    const auto* ait = dynamic_cast<const AitTable*>(&other);
    return ait != nullptr && testApplication_ == ait->testApplication_ && applicationType_ == ait->applicationType_ &&
           common_ == ait->common_ && applicationLoop_ == ait->applicationLoop_;
}

// Decodes the entry at position and moves position to the next one. When the header or descriptors
// would pass the end, it returns null and leaves position alone. Each call refills the same
// object, so a caller must copy what it needs before reading on.
AitApplication* AitTable::readEntryAt(uint32_t& position)
{
    const size_t start = position;
    if (start + kApplicationHeaderSize > applicationLoop_.size())
        return nullptr;
    std::span<const uint8_t> entry = std::span<const uint8_t>(applicationLoop_).subspan(start);
    const uint16_t descriptorsLength = static_cast<uint16_t>(read16(entry, 7) & 0x0FFFu);
    if (start + kApplicationHeaderSize + descriptorsLength > applicationLoop_.size())
        return nullptr;
    AitApplication& application = application_;
    application.table_ = this;
    application.organisationId_ = static_cast<uint32_t>(read16(entry, 0)) << 16 | read16(entry, 2);
    application.applicationId_ = read16(entry, 4);
    application.applicationControlCode_ = entry[6];
    application.descriptorsLoopLength_ = descriptorsLength;
    application.loopPosition_ = static_cast<uint32_t>(start + 7);
    application.testApplication_ = testApplication_;
    application.applicationType_ = applicationType_;
    // Must come after the table, loop position and length are set, because it reads all three.
    application.getDescriptors();
    position = static_cast<uint32_t>(start + kApplicationHeaderSize + descriptorsLength);
    return &application;
}

EntryIterator<AitApplication>* AitTable::getApplicationLoop()
{
    return applications_.start(this, applicationCount_);
}

DescriptorIterator* AitTable::getCommonDescriptors()
{
    return getCommonDescriptorsByTag(-1, -1);
}

DescriptorIterator* AitTable::getCommonDescriptorsByTag(int tag, int extensionTag)
{
    return openDescriptors(commonIterator_, loop_.get(), common_, DescriptorLoop::kKnownSpecifiers, tag,
                           extensionTag);
}

}  // namespace orv
