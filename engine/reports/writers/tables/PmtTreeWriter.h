#pragma once
// The PMT as the "PMT" subtree: its header fields, program_info descriptors and one "ES" per
// elementary stream, whose tree icon says what kind of component the stream carries.

#include <memory>

#include "engine/reports/writers/TreeWriter.h"
#include "engine/si/names/DvbNames.h"

namespace orv {

class PmtStream;
class PmtTable;
class SITreeWriterFactory;

class PmtTreeWriter final : public TreeWriter {
public:
    PmtTreeWriter(PmtTable& table, const SITreeWriterFactory& factory, std::unique_ptr<DvbNames> names)
        : table_(table), factory_(factory), names_(std::move(names)) {}
    int32_t write(TreeDoc* doc) override;

private:
    PmtTable& table_;
    const SITreeWriterFactory& factory_;
    std::unique_ptr<DvbNames> names_;  // null: the "ES" entries are left out
};

// The tree icon of an "ES" element, as the component classifier sees the stream: 3 video, 4
// audio, 5 subtitles, 6 teletext or VBI, 7 data (DSM-CC stream types, related content or
// application signalling), 12 anything else; the first that holds.
int32_t elementaryStreamIcon(PmtStream& stream);

}  // namespace orv
