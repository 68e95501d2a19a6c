#include "engine/reports/tree/ServiceXmlDocFactory.h"

#include <string>

#include "engine/core/engine/BoundedText.h"
#include "engine/core/engine/OutputFolders.h"
#include "engine/reports/tree/XmlTreeDoc.h"

namespace orv {

TreeDoc* ServiceXmlDocFactory::newDoc(const char* streamName, uint16_t originalNetworkId,
                                      uint16_t transportStreamId, uint16_t serviceId) const {
    if (streamName == nullptr) return nullptr;
    const std::string folder = folders_.eitPath(streamName, originalNetworkId, transportStreamId);
    if (folder.empty()) return nullptr;
    const std::string path = folder + "/Service" + std::to_string(serviceId) + ".xml";
    // The folder comes back cut at 511 characters; one that reaches the limit may have lost its
    // end, and the document's own path must fit the limit as well.
    if (folder.size() >= kMaxPathChars || path.size() > kMaxPathChars) {
        reportPathTooLong(path);
        return nullptr;
    }
    return newXmlTreeDoc(path.c_str());
}

std::unique_ptr<ServiceXmlDocFactory> newServiceXmlDocFactory(const OutputFolders* folders) {
    if (folders == nullptr) return nullptr;
    return std::make_unique<ServiceXmlDocFactory>(*folders);
}

}  // namespace orv
