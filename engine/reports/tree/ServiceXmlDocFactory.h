#pragma once
// Opens the EIT schedule document of one service:
// "<demultiplexed folder>/<input file name>/EIT/0x<onid>/0x<tsid>/Service<service_id>.xml".

#include <cstdint>
#include <memory>

#include "engine/reports/tree/XmlTreeDoc.h"

namespace orv {

class OutputFolders;

class ServiceXmlDocFactory {
public:
    explicit ServiceXmlDocFactory(const OutputFolders& folders) : folders_(folders) {}

    // The document, or null: no stream name, a path too long for the engine's 511-character
    // paths (said on the console), or a file that cannot be created. The folders of the path
    // are created first.
    XmlTreeDoc* newDoc(const char* streamName, uint16_t originalNetworkId, uint16_t transportStreamId,
                       uint16_t serviceId) const;

private:
    const OutputFolders& folders_;
};

// Null without folders.
std::unique_ptr<ServiceXmlDocFactory> newServiceXmlDocFactory(const OutputFolders* folders);

}  // namespace orv
