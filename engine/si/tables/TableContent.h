#pragma once

// The content of a table as a receiver reads it, in one normal form: the PAT as its map from
// program_number to PID, the PMT as its streams by elementary PID, the SDT as its services by
// service_id, the NIT and the BAT as their transport streams by (transport_stream_id,
// original_network_id), each beside the table's own fields and descriptors. The order of the
// entries and the sections they came in are no part of it, so the same table sent in another
// layout has the same content. Kinds without such a form (the CAT, the RCT, ...) are read as the
// bytes of their sections after the header, one after another in section_number order.
//
// Used both to tell whether two states of a sub-table are the same table (their digests) and to
// say what changed between them (firstChanges).

#include <cstdint>
#include <span>
#include <vector>

namespace orv {

// What an entry of the normal form is.
enum class ContentEntryKind : uint8_t {
    Own,              // the table's own fields and descriptors (PMT: PCR_PID and program_info; SDT:
                      // original_network_id; NIT, BAT: the first descriptor loop)
    Program,          // PAT: program_number
    Stream,           // PMT: elementary_PID
    Service,          // SDT: service_id
    TransportStream,  // NIT, BAT: transport_stream_id << 16 | original_network_id
    Application,      // AIT: organisation_id << 16 | application_id
    Rest,             // bytes after the last whole entry of a loop
};

struct ContentEntry {
    ContentEntryKind kind = ContentEntryKind::Own;
    uint64_t id = 0;
    uint64_t value = 0;  // a digest of what the entry carries

    auto operator<=>(const ContentEntry&) const = default;
};

// One entry that differs between two contents.
struct ContentChange {
    enum class How : uint8_t { Added, Removed, Changed };
    ContentEntryKind kind = ContentEntryKind::Own;
    uint64_t id = 0;
    How how = How::Changed;

    bool operator==(const ContentChange&) const = default;
};

class TableContent {
public:
    explicit TableContent(uint8_t tableId) : tableId_(tableId) {}

    // Reads one whole section (section_length + 3 bytes) of the table; a section not whole adds
    // nothing. Every length is read as a claim: what runs past its loop ends the loop as a Rest
    // entry.
    void addSection(std::span<const uint8_t> section);

    // The loops as the table objects keep them (their bytes from all sections, one after another).
    void addPrograms(std::span<const uint8_t> programLoop);
    void addStreams(std::span<const uint8_t> esLoop);
    void addServices(std::span<const uint8_t> serviceLoop);
    void addTransportStreams(std::span<const uint8_t> transportStreamLoop);
    void addApplications(std::span<const uint8_t> applicationLoop);
    // The table's own fields and descriptors, as bytes (empty adds nothing).
    void addOwn(std::span<const uint8_t> bytes);
    // A loop of the table's own descriptors that its sections may split among them any way (the
    // NIT's network descriptors, the BAT's bouquet descriptors, the AIT's common descriptors): each
    // descriptor an entry of its own, read with the private_data_specifier in force before it.
    void addOwnDescriptors(std::span<const uint8_t> descriptors);
    void addOwnValue(uint64_t value);

    // The entries, sorted, each once.
    const std::vector<ContentEntry>& entries();
    uint64_t digest();
    bool sameAs(TableContent& other) { return entries() == other.entries(); }

private:
    void add(ContentEntryKind kind, uint64_t id, uint64_t value);

    uint8_t tableId_;
    bool sorted_ = true;
    // The bytes of the sections of a kind without a normal form, folded as they come (FNV-1a).
    uint64_t folded_ = 0;
    bool folding_ = false;
    std::vector<ContentEntry> entries_;
};

// The entries that differ from before to after, in entry order: at most `max`, and how many
// differ in all.
struct ContentDifference {
    std::vector<ContentChange> first;
    uint32_t count = 0;
};
ContentDifference changesBetween(TableContent& before, TableContent& after, size_t max);

}  // namespace orv
