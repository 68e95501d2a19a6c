#pragma once

// "StreamEvents.xml" of one carousel: one "Section" element for each new version of a stream
// descriptor section (table_id 0x3D) on the carousel's PIDs, as the stream descriptor monitor
// picks them: table_id, table_id_extension, the do-it-now event and a count of its descriptors.
//
// Threads: written on the carousel's worker thread; made and closed on the threads that make and
// stop the handler.

#include <string>

#include "engine/handlers/carousel/CarouselHooks.h"
#include "engine/handlers/carousel/StreamDescriptorSection.h"
#include "engine/reports/tree/TreeDocPtr.h"

namespace orv {

class StreamEventsWriter final : public StreamDescriptorWriter {
public:
    static constexpr const char* kFileName = "StreamEvents.xml";

    // Opens the document in folder (made when missing) and starts its root. Without a document
    // the writer still exists and writes nothing.
    explicit StreamEventsWriter(const std::string& folder);
    ~StreamEventsWriter() override { close(); }

    void writeSection(const DsmccSectionView& section) override;
    void close() override;

    bool hasDocument() const { return doc_ != nullptr; }

private:
    TreeDocPtr doc_;
    StreamDescriptorSection parsed_;
};

}  // namespace orv
