#pragma once

// "StreamEvents.xml" of one carousel: one "Section" element for each new version of a stream
// descriptor section (table_id 0x3D) on the carousel's PIDs, as the stream descriptor monitor
// picks them: table_id, table_id_extension, the do-it-now event and a count of its descriptors.
// Each section is one entry of the document, taken from the byte budget of the scan's carousel
// documents (CarouselDocument); a section the budget has no room for is not written, and counted.
//
// Threads: written on the carousel's worker thread; made and closed on the threads that make and
// stop the handler.

#include <atomic>
#include <cstdint>
#include <string>

#include "engine/handlers/carousel/CarouselHooks.h"
#include "engine/handlers/carousel/StreamDescriptorSection.h"
#include "engine/handlers/carousel/CarouselDocument.h"

namespace orv {

class StreamEventsWriter final : public StreamDescriptorWriter {
public:
    static constexpr const char* kFileName = "StreamEvents.xml";

    // Opens the document in folder (made when missing) and starts its root. Without a document
    // the writer still exists and writes nothing. bytes: the byte budget of the scan's carousel
    // documents (none: no limit).
    explicit StreamEventsWriter(const std::string& folder, OutputBudget* bytes = nullptr);
    ~StreamEventsWriter() override { close(); }

    void writeSection(const DsmccSectionView& section) override;
    void close() override;
    uint32_t sectionsNotWritten() const override { return notWritten_.load(std::memory_order_relaxed); }

    bool hasDocument() const { return doc_ != nullptr; }

private:
    CarouselDocumentPtr doc_;
    StreamDescriptorSection parsed_;
    std::atomic<uint32_t> notWritten_{0};
};

}  // namespace orv
