#include "engine/reports/tree/ServiceXmlDocFactory.h"

#include <string>

#include "engine/core/common/BoundedText.h"
#include "engine/core/common/OutputFolders.h"
#include "engine/core/common/PathHelpers.h"

namespace orv {

XmlTreeDoc* ServiceXmlDocFactory::newDoc(const char* streamName, uint16_t originalNetworkId,
                                         uint16_t transportStreamId, uint16_t serviceId) const {
    if (streamName == nullptr || *streamName == '\0') return nullptr;
    const std::string file = "Service" + std::to_string(serviceId) + ".xml";
    const std::string folder = folders_.eitPath(streamName, originalNetworkId, transportStreamId);
    // The folders give no path rather than a cut one when it does not fit the engine's limit;
    // the document's own path must fit as well.
    const std::string path = folder + "/" + file;
    if (folder.empty() || path.size() > kMaxPathChars) {
        reportPathTooLong(folder.empty() ? std::string(inputBaseName(streamName)) + "/EIT/.../" + file : path);
        return nullptr;
    }
    return newXmlTreeDoc(path.c_str());
}

std::unique_ptr<ServiceXmlDocFactory> newServiceXmlDocFactory(const OutputFolders* folders) {
    if (folders == nullptr) return nullptr;
    return std::make_unique<ServiceXmlDocFactory>(*folders);
}

}  // namespace orv
